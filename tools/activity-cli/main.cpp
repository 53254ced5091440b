// kestrowan-activity: reads activity files the way the files screen does and
// prints what it found, one JSON line per file, for riders and support.
//
//   kestrowan-activity FILE...            the summary and figures of each file
//   kestrowan-activity --bench N FILE...  the median parse time of each file
//   kestrowan-activity --help             prints the usage
//   kestrowan-activity --version          prints the version
//
// As with the app, "--" ends the options, and an unknown option is a usage
// error, told on the standard error with where to find the usage. Exit
// status 0 when every file was read (and after --help and --version), 1
// otherwise, 2 on wrong usage.

#include "FormatError.h"
#include "LargeMemory.h"
#include "ParseActivity.h"
#include "RideFigures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;
using kestrowan::ActivitySummary;

// A file's bytes, or the failure line to print instead.
struct FileBytes {
    // Test this optional and not the string inside it: an empty file reads successfully and holds
    // an empty string, while every failure leaves the optional unset.
    std::optional<std::string> bytes;
    std::string error;
    // Picks the errorKind of the failure line: true prints "format", false prints "other".
    bool formatError = false;
};

// Reads a file as the files screen does: its size is tested first, so an
// oversized file is refused before any of it is read.
FileBytes readFile(const std::filesystem::path &path, const std::string &arg)
{
    // Three exits share this result: the size query, the open and the short read. It quotes the
    // argument as typed, while the JSON name holds just the file name.
    const FileBytes unreadable{std::nullopt, "cannot read " + arg, false};
    std::error_code error;
    // The error_code overload reports a missing file through error instead of throwing. main calls
    // readFile outside any try block, so an exception here would end the run before the remaining
    // files were read.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return unreadable;
    // The comparison is strict, so a file of exactly the limit is still read. The refusal counts
    // as a format error, unlike an unreadable file.
    if (size > kestrowan::maxActivityFileSize)
        return {std::nullopt, "Выберите файл не больше 32 МБ.", true};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return unreadable;
    // The buffer is sized from the earlier query, which the limit above has already bounded.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // If the file shrank after its size was taken, the read comes up short and the file is refused
    // rather than parsed with trailing zero bytes. An empty file asks for 0 bytes, gets 0 and
    // passes.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return unreadable;
    return {std::move(bytes), {}, false};
}

// Gives one end of the track as [latitude, longitude, segment]. An empty track gives null, tested
// first because front() and back() need at least one element.
ordered_json pointJson(const std::vector<kestrowan::TrackPoint> &points, bool first)
{
    if (points.empty())
        return nullptr;
    const kestrowan::TrackPoint &p = first ? points.front() : points.back();
    return ordered_json::array({p.latitude, p.longitude, p.segment});
}

// Keeps an unknown figure as null, so the key is still printed and a reader can tell "not known"
// from a real 0.
ordered_json number(std::optional<double> value)
{
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// The pair is present or missing as a whole: either an object with both values or null.
ordered_json avgMax(const std::optional<kestrowan::AvgMax> &value)
{
    if (!value)
        return nullptr;
    return ordered_json{{"avg", value->avg}, {"max", value->max}};
}

// Serves both the totals of the whole ride and those of each session, so the two have the same
// keys in the same order. Unknown totals go through number() and print as null.
ordered_json deviceJson(const kestrowan::DeviceTotals &d)
{
    return ordered_json{
        {"timerSeconds", number(d.timerSeconds)},     {"elapsedSeconds", number(d.elapsedSeconds)},
        {"movingSeconds", number(d.movingSeconds)},   {"distanceMeters", number(d.distanceMeters)},
        {"ascentMeters", number(d.ascentMeters)},     {"descentMeters", number(d.descentMeters)},
        {"calories", number(d.calories)},             {"avgPower", number(d.avgPower)},
        {"maxPower", number(d.maxPower)},             {"normalizedPower", number(d.normalizedPower)},
        {"avgHeartRate", number(d.avgHeartRate)},     {"maxHeartRate", number(d.maxHeartRate)},
        {"avgCadence", number(d.avgCadence)},         {"maxCadence", number(d.maxCadence)},
        {"avgSpeed", number(d.avgSpeed)},             {"maxSpeed", number(d.maxSpeed)},
        {"avgTemperature", number(d.avgTemperature)}, {"minTemperature", number(d.minTemperature)},
        {"maxTemperature", number(d.maxTemperature)}, {"workJoules", number(d.workJoules)},
    };
}

// The figures after the summary's own keys, which stay as they were.
void addFigures(ordered_json &line, const kestrowan::Ride &ride, const kestrowan::RideFigures &f)
{
    // Values are added in print order, because ordered_json keeps keys as they were inserted.
    line["movingSeconds"] = number(f.movingSeconds);
    line["ascentMeters"] = number(f.ascentMeters);
    line["descentMeters"] = number(f.descentMeters);
    line["maxPower"] = number(f.maxPower);
    line["weightedPower"] = number(f.weightedPower);
    line["workKilojoules"] = number(f.workKilojoules);
    line["averagePowerMoving"] = number(f.avgPowerMoving);
    line["heartRate"] = avgMax(f.heartRate);
    line["cadence"] = avgMax(f.cadence);
    line["speed"] = avgMax(f.speed);
    // Temperature carries a minimum as well, so it cannot go through avgMax, but it follows the
    // same rule of null when absent.
    line["temperature"] = f.temperature ? ordered_json{{"avg", f.temperature->avg},
                                                       {"min", f.temperature->min},
                                                       {"max", f.temperature->max}}
                                        : ordered_json(nullptr);
    // Starting from array() matters: a default JSON value is null, so a ride without efforts would
    // print null instead of []. The laps below do the same.
    ordered_json efforts = ordered_json::array();
    for (const kestrowan::BestEffort &e : f.bestEfforts)
        efforts.push_back({{"seconds", e.seconds}, {"watts", e.watts}, {"startSeconds", e.startSeconds}});
    line["bestEfforts"] = efforts;
    ordered_json laps = ordered_json::array();
    for (const kestrowan::LapFigures &lap : f.laps)
        laps.push_back({{"startSeconds", lap.startSeconds},
                        {"timerSeconds", number(lap.timerSeconds)},
                        {"distanceMeters", number(lap.distanceMeters)},
                        {"avgPower", number(lap.avgPower)},
                        {"maxPower", number(lap.maxPower)},
                        {"avgHeartRate", number(lap.avgHeartRate)},
                        {"avgCadence", number(lap.avgCadence)},
                        {"ascentMeters", number(lap.ascentMeters)}});
    line["laps"] = laps;
    line["device"] = f.device ? deviceJson(*f.device) : ordered_json(nullptr);
    // The key appears only when there are two or more sessions. With a single one it is left out
    // altogether, not set to null, so readers must test for the key.
    if (ride.sessions.size() > 1) {
        ordered_json sessions = ordered_json::array();
        for (const kestrowan::RideSession &session : ride.sessions) {
            // Each session is its device totals with the sport appended as the last key.
            ordered_json one = deviceJson(session.device);
            one["sport"] = session.sport;
            sessions.push_back(one);
        }
        line["sessions"] = sessions;
    }
}

ordered_json summaryJson(const std::string &name, const ActivitySummary &s)
{
    ordered_json line;
    line["name"] = name;
    line["ok"] = true;
    // Only the counts are printed, not the series. Both pointers are followed without a test, so a
    // summary passed here must carry them even when the series are empty.
    line["points"] = s.points->size();
    line["powers"] = s.powers->size();
    // duration_cast drops the fraction: 90.9 seconds are printed as 90.
    line["elapsedSeconds"] = s.elapsed ? ordered_json(std::chrono::duration_cast<std::chrono::seconds>(*s.elapsed).count())
                                       : ordered_json(nullptr);
    line["distanceKm"] = s.distanceKm ? ordered_json(*s.distanceKm) : ordered_json(nullptr);
    const std::optional<double> average = s.averagePower();
    line["averagePower"] = average ? ordered_json(*average) : ordered_json(nullptr);
    line["firstPoint"] = pointJson(*s.points, true);
    line["lastPoint"] = pointJson(*s.points, false);
    // Without both the ride and its figures, the line ends after lastPoint and the figure keys are
    // absent rather than null.
    if (s.ride && s.figures)
        addFigures(line, *s.ride, *s.figures);
    return line;
}

// Begins with the same name and ok keys as summaryJson, so a reader can branch on ok before
// looking at anything else.
ordered_json failureJson(const std::string &name, const std::string &message, bool format)
{
    ordered_json line;
    line["name"] = name;
    line["ok"] = false;
    line["error"] = message;
    line["errorKind"] = format ? "format" : "other";
    return line;
}

// Parses once and gives the summary line, or the failure line.
ordered_json readOnce(const std::string &name, const std::string &bytes, bool &ok)
{
    // Handlers are tried in order, so the one for FormatError has to stand before the general one,
    // or format errors could be reported as "other".
    try {
        ActivitySummary summary = kestrowan::parseActivity(name, bytes);
        // This is the library's function and not the local addFigures, which only writes JSON. It
        // runs before summaryJson, which looks at the summary's figures.
        kestrowan::addFigures(summary);
        ok = true;
        return summaryJson(name, summary);
    } catch (const kestrowan::FormatError &e) {
        ok = false;
        return failureJson(name, e.what(), true);
    } catch (const std::exception &e) {
        ok = false;
        return failureJson(name, e.what(), false);
    }
}

// Times parseActivity alone, without the figures or the JSON. It has no handler of its own, so
// main calls it only after readOnce has parsed the same bytes. The number of runs must be at least
// 1, or the median would index an empty list.
ordered_json benchmark(const std::string &name, const std::string &bytes, int runs)
{
    std::vector<double> milliseconds;
    milliseconds.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        // The summary lives until the end of the iteration, so freeing it happens after the second
        // clock reading and is not timed.
        const auto start = std::chrono::steady_clock::now();
        const ActivitySummary summary = kestrowan::parseActivity(name, bytes);
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    // An odd count takes the middle value and an even one the mean of the middle two: 5, 7, 30
    // give 7, and 5, 7, 9, 30 give 8. One slow run therefore hardly moves the result.
    const double median = n % 2 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2;
    ordered_json line;
    line["name"] = name;
    // The rate below divides by this median in seconds: 2,097,152 bytes at 50 ms give 2 / 0.05 =
    // 40.
    line["medianMs"] = median;
    // MB as in the 32 MB file limit: 1,048,576 bytes.
    line["mbPerSecond"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0) / (median / 1000.0);
    return line;
}

const char usageText[] =
    "Использование: kestrowan-activity ФАЙЛ...\n"
    "       kestrowan-activity --bench N ФАЙЛ...\n"
    "Читает файлы тренировок (FIT, GPX, TCX, также сжатые gzip) так же, как экран «МОИ ФАЙЛЫ»,\n"
    "и печатает по строке JSON на файл; с --bench — медиану N разборов каждого файла.\n"
    "\n"
    "  --help     показать эту справку и выйти\n"
    "  --version  показать версию и выйти\n"
    "  --         дальше только имена файлов, даже если они начинаются с «-»\n";

// Returns the exit status, so that main can return the call directly. The message goes to the
// standard error, which leaves the standard output to JSON lines.
int usageError(const std::string &what)
{
    std::cerr << "kestrowan-activity: " << what << "\nСправка: kestrowan-activity --help\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // It reads file after file, as the app does (LargeMemory.h).
    kestrowan::keepLargeBlocksOutOfHeap();
    std::vector<std::string> args;
    // Unset means summaries are printed. Once set, it is at least 1, as benchmark needs.
    std::optional<int> benchRuns;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The first "--" is consumed. A second one finds options already off and is taken as a
        // file name.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            // Returns at once, so arguments to the right are not looked at, while a mistake
            // further left has already been reported.
            std::cout << usageText;
            return 0;
        } else if (options && argument == "--version") {
            std::cout << "kestrowan-activity " << KESTROWAN_VERSION << '\n';
            return 0;
        } else if (options && argument == "--bench" && args.empty() && !benchRuns) {
            // The option is recognised once, and only before the first file. A later or repeated
            // --bench falls through to the unknown-option branch below.
            if (i + 1 >= argc)
                return usageError("после --bench нужно число повторов");
            // Stepping i here consumes the number, so the loop does not take it for a file.
            const std::string text = argv[++i];
            int runs = 0;
            // The whole text must be a number: "10x" stops before the end, an empty text or one
            // too large for int sets error, and "0" or "-3" fails the last test.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
            if (error != std::errc() || end != text.data() + text.size() || runs < 1)
                return usageError("число повторов «" + text + "» должно быть целым и больше нуля");
            benchRuns = runs;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            // A lone "-" is one character long, so it misses this branch and counts as a file
            // name.
            return usageError("неизвестный параметр «" + argument + "»");
        } else {
            args.push_back(argument);
        }
    }
    if (args.empty())
        return usageError("не указан файл");

    // One failure makes the exit status 1 but does not stop the loop, so each argument still gets
    // its line.
    bool allRead = true;
    for (const std::string &arg : args) {
        const std::filesystem::path path(arg);
        const std::string name = path.filename().string();
        const FileBytes file = readFile(path, arg);
        bool ok = false;
        ordered_json line;
        if (!file.bytes) {
            line = failureJson(name, file.error, file.formatError);
        } else {
            // Benchmark mode goes through this parse too: a file that fails here keeps its failure
            // line and is not timed.
            line = readOnce(name, *file.bytes, ok);
            if (ok && benchRuns)
                line = benchmark(name, *file.bytes, *benchRuns);
        }
        allRead = allRead && ok;
        // An indent of -1 keeps the object on one line, and the false leaves Cyrillic text
        // unescaped. The replace handler matters for file names that are not valid UTF-8: by
        // default dump would throw on them.
        std::cout << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    }
    std::cout.flush();
    return allRead ? 0 : 1;
}
