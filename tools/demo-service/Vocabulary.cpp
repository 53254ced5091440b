/*
 * Turns two bundled JSON resources into a filled Vocabulary and answers lookups by discipline and
 * by finishing place. Loading runs in a fixed order: people first, then disciplines, then the
 * annual races and series, whose categories are checked against the disciplines already read.
 * Malformed JSON, a missing key or a wrong type ends as std::runtime_error, so the caller gets
 * either a complete value or an exception.
 */
#include "Vocabulary.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using nlohmann::json;

// One of the data files compiled in from data/ (see CMakeLists.txt).
json readData(const char *name)
{
    QFile file(QStringLiteral(":/demo-data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("demo data ") + name + " is missing");
    const QByteArray bytes = file.readAll();
    try {
        // The explicit end pointer bounds the parse by the byte count rather than by a terminating
        // zero.
        return json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const json::exception &e) {
        // Rethrown here because the file name is known only here; load() catches json::exception
        // alone, so this error passes through it unchanged.
        throw std::runtime_error(std::string("demo data ") + name + ": " + e.what());
    }
}

// The generator picks from these lists at random and indexes the distances
// of a discipline by number: an empty list or a short one would read past
// its end, so a data file that has one is refused.
void require(bool condition, const std::string &what)
{
    if (!condition)
        throw std::runtime_error("demo data: " + what);
}

std::vector<std::string> words(const json &data, const char *key)
{
    // A missing key or an element that is not a string throws json::exception, which load()
    // translates.
    auto list = data.at(key).get<std::vector<std::string>>();
    require(!list.empty(), std::string(key) + " is empty");
    return list;
}

// An optional text: absent when the race has none.
std::string text(const json &item, const char *key)
{
    // Only an absent key gives the empty string; a key present with null still throws a type
    // error.
    return item.contains(key) ? item[key].get<std::string>() : std::string();
}

} // namespace

Vocabulary Vocabulary::load()
{
    Vocabulary v;
    try {
        const json people = readData("people.json");
        v.maleFirstNames = words(people, "maleFirstNames");
        v.femaleFirstNames = words(people, "femaleFirstNames");
        v.surnames = words(people, "surnames");
        v.malePatronymics = words(people, "malePatronymics");
        v.femalePatronymics = words(people, "femalePatronymics");
        v.teams = words(people, "teams");
        v.cities = words(people, "cities");
        v.bioOpenings = words(people, "bioOpenings");
        v.bioFacts = words(people, "bioFacts");
        require(v.bioFacts.size() >= v.bioOpenings.size(), "fewer bioFacts than bioOpenings");
        const json &rider = people.at("demoRider");
        // Filled by position, so the order must match the fields of Rider; swapping two strings
        // would still compile.
        v.demoRider = {rider.at("name").get<std::string>(), rider.at("patronymic").get<std::string>(),
                       rider.at("female").get<bool>(),      rider.at("birthYear").get<int>(),
                       rider.at("team").get<std::string>(), rider.at("city").get<std::string>(),
                       rider.at("pace").get<double>()};

        const json races = readData("races.json");
        for (const json &d : races.at("disciplines")) {
            Discipline discipline{d.at("category").get<std::string>(), d.at("label").get<std::string>(), {},
                                  d.at("equipment").get<std::vector<std::string>>()};
            for (const json &distance : d.at("distances"))
                discipline.distances.push_back(
                    {distance.at("name").get<std::string>(), distance.at("baseSeconds").get<int>()});
            // Exactly three, not at least three: a discipline with two or four distances stops the
            // load.
            require(discipline.distances.size() == 3, "discipline " + discipline.category + " needs three distances");
            v.disciplines.push_back(std::move(discipline));
        }
        for (const json &r : races.at("annualRaces")) {
            v.annualRaces.push_back({r.at("title").get<std::string>(), r.at("category").get<std::string>(),
                                     text(r, "location"), text(r, "organizer"), r.at("about").get<std::string>()});
            // Called only for its exception: a category that matches no discipline is refused at
            // start instead of failing at a later lookup.
            v.discipline(v.annualRaces.back().category);
        }
        for (const json &s : races.at("series")) {
            v.series.push_back({s.at("slug").get<std::string>(), s.at("title").get<std::string>(),
                                s.at("category").get<std::string>(), s.at("organizer").get<std::string>(),
                                s.at("region").get<std::string>(), words(s, "stageTowns")});
            v.discipline(v.series.back().category);
        }
        require(!v.series.empty(), "no series");
        v.startTimes = words(races, "startTimes");
        const json &points = races.at("stagePoints");
        // May be empty, unlike the word lists; every place then earns pointsBeyondTable.
        v.stagePoints = points.at("byPlace").get<std::vector<int>>();
        v.pointsBeyondTable = points.at("beyond").get<int>();
    } catch (const json::exception &e) {
        throw std::runtime_error(std::string("demo data: ") + e.what());
    }
    return v;
}

// The reference points into the disciplines vector, so it lasts only while that vector is neither
// changed nor destroyed. If a category occurs twice, the first entry wins.
const Vocabulary::Discipline &Vocabulary::discipline(const std::string &category) const
{
    for (const Discipline &d : disciplines) {
        if (d.category == category)
            return d;
    }
    throw std::runtime_error("demo data: unknown discipline " + category);
}

// Places count from 1. With a table of {10, 6, 4}, place 3 reads index 2 and earns 4, while place
// 4 gets pointsBeyondTable.
int Vocabulary::stagePointsFor(int place) const
{
    return place <= int(stagePoints.size()) ? stagePoints[size_t(place - 1)] : pointsBeyondTable;
}
