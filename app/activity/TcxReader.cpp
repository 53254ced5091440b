/*
 * Reads a TCX document in one pass over the parser's events. The handler keeps a stack of open
 * elements; the parent's kind decides whether a new element is a value to read, a container or
 * neither. Text is gathered while a value is open and stored when it closes, in the innermost open
 * trackpoint or lap. Positions become points only when their trackpoint ends. Once parsing has
 * succeeded, finish closes the records first, because lap starts are measured from the ride's
 * start, and then sums the laps of each activity into a session.
 */
#include "TcxReader.h"

#include "DateTime.h"
#include "DecimalText.h"
#include "FormatError.h"
#include "GrowingList.h"
#include "RideFigures.h"
#include "RideRecordsBuilder.h"
#include "XmlDocument.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kestrowan {

namespace {

// A value is read only up to this length (a number or a time is far shorter).
constexpr std::size_t maxValueLength = 256;

// The elements whose children matter.
enum class Element : std::uint8_t {
    Other,
    Activity,
    Lap,
    Track,
    Trackpoint,
    Position,
    HeartRate,        // HeartRateBpm of a trackpoint
    LapAverageHeartRate,
    LapMaximumHeartRate,
    Extension,        // TPX of a trackpoint
    Value,            // an element whose text is read
};

enum class Field : std::uint8_t {
    Time,
    Latitude,
    Longitude,
    Altitude,
    Distance,
    HeartRate,
    Cadence,
    Watts,
    Speed,
    // From here on the fields belong to a lap: read() tells them by comparing with this one, so
    // trackpoint fields must stay above it and lap fields below.
    LapTotalTime,
    LapDistance,
    LapCalories,
    LapAverageHeartRate,
    LapMaximumHeartRate,
    LapCadence,
    LapMaximumSpeed,
};

// The parent is needed because names repeat: "Value" is one of three heart rates, and "Cadence"
// and "DistanceMeters" occur in both laps and trackpoints.
std::optional<Field> fieldOf(Element parent, std::string_view local)
{
    switch (parent) {
    case Element::Trackpoint:
        if (local == "Time") return Field::Time;
        if (local == "AltitudeMeters") return Field::Altitude;
        if (local == "DistanceMeters") return Field::Distance;
        if (local == "Cadence") return Field::Cadence;
        break;
    case Element::Position:
        if (local == "LatitudeDegrees") return Field::Latitude;
        if (local == "LongitudeDegrees") return Field::Longitude;
        break;
    case Element::HeartRate:
        if (local == "Value") return Field::HeartRate;
        break;
    case Element::Extension:
        if (local == "Watts") return Field::Watts;
        if (local == "Speed") return Field::Speed;
        break;
    case Element::Lap:
        if (local == "TotalTimeSeconds") return Field::LapTotalTime;
        if (local == "DistanceMeters") return Field::LapDistance;
        if (local == "Calories") return Field::LapCalories;
        if (local == "Cadence") return Field::LapCadence;
        if (local == "MaximumSpeed") return Field::LapMaximumSpeed;
        break;
    case Element::LapAverageHeartRate:
        if (local == "Value") return Field::LapAverageHeartRate;
        break;
    case Element::LapMaximumHeartRate:
        if (local == "Value") return Field::LapMaximumHeartRate;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Consulted only for elements that do not start a value. Position and the heart rate elements
// count only directly under their proper parent, the others wherever they occur.
Element containerOf(Element parent, std::string_view local)
{
    if (local == "Activity")
        return Element::Activity;
    if (local == "Lap")
        return Element::Lap;
    if (local == "Track")
        return Element::Track;
    if (local == "Trackpoint")
        return Element::Trackpoint;
    if (parent == Element::Trackpoint && local == "Position")
        return Element::Position;
    if (parent == Element::Trackpoint && local == "HeartRateBpm")
        return Element::HeartRate;
    if (parent == Element::Lap && local == "AverageHeartRateBpm")
        return Element::LapAverageHeartRate;
    if (parent == Element::Lap && local == "MaximumHeartRateBpm")
        return Element::LapMaximumHeartRate;
    // Accepted under any parent, since wrapper elements around it are Other on the stack and hide
    // the trackpoint.
    if (local == "TPX")
        return Element::Extension;
    return Element::Other;
}

std::string sportName(std::string_view sport)
{
    if (sport == "Biking")
        return "cycling";
    if (sport == "Running")
        return "running";
    if (sport == "Other")
        return "generic";
    return std::string(sport);
}

// Holds latitude and longitude until the trackpoint ends, as they arrive separately and only a
// valid pair makes a point.
struct OpenTrackpoint {
    std::size_t record;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// The start is kept as an instant, because the ride's start, which startSeconds is measured from,
// is known only in finish().
struct OpenLap {
    DeviceTotals totals;
    std::optional<Instant> start;
};

class TcxHandler : public XmlHandler<TcxHandler> {
public:
    explicit TcxHandler(XML_Parser parser) : XmlHandler(parser) {}

    bool rootIsTcx() const { return _rootIsTcx; }
    std::size_t trackpoints() const { return _records.size(); }

    TcxActivity finish()
    {
        // Must come first: it fixes the ride's start and may sum the distance along the points,
        // which are complete by now.
        _activity.ride.records = _records.finish(_activity.points);
        const std::optional<Instant> start = _activity.ride.records.start;
        for (OpenLap &lap : _laps) {
            // Without a start of its own, or in a ride without any time, the lap keeps the default
            // startSeconds.
            if (lap.start && start)
                lap.totals.startSeconds = secondsBetween(*start, *lap.start);
            _activity.ride.laps.push_back(lap.totals);
        }
        // Each activity is a session whose totals are those of its laps.
        std::size_t first = 0;
        // Activities of two laps and one lap have _lapEnds {2, 3}, so the first takes laps 0 and 1
        // and the second lap 2. An activity without laps gives no session.
        for (std::size_t a = 0; a < _sports.size(); ++a) {
            std::vector<RideSession> laps;
            // Each lap is wrapped as a session without a sport, the form combinedSessions takes.
            for (std::size_t k = first; k < _lapEnds[a]; ++k)
                laps.push_back({_activity.ride.laps[k], {}});
            if (!laps.empty())
                _activity.ride.sessions.push_back({combinedSessions(laps), sportName(_sports[a])});
            first = _lapEnds[a];
        }
        return std::move(_activity);
    }

private:
    friend XmlHandler<TcxHandler>;

    void start(const XML_Char *name, const XML_Char **attributes)
    {
        const std::string_view local = xmlLocalName(name);
        if (depth() == 1)
            _rootIsTcx = local == "TrainingCenterDatabase";
        const Element parent = _open.empty() ? Element::Other : _open.back();
        // While a value is being read, no element inside it can start another, so the outer one
        // keeps its text and depth.
        if (const std::optional<Field> field = fieldOf(parent, local); field && !_field) {
            _field = field;
            _fieldDepth = depth();
            _text.clear();
            readText(true);
            _open.push_back(Element::Value);
            return;
        }
        const Element element = containerOf(parent, local);
        switch (element) {
        case Element::Activity:
            _sports.emplace_back(attribute(attributes, "Sport"));
            // A first mark, moved to the real end when the activity closes.
            _lapEnds.push_back(_laps.size());
            break;
        case Element::Lap:
            _laps.push_back({});
            _laps.back().start = _dates.read(attribute(attributes, "StartTime"));
            // An index rather than a pointer, as _laps may reallocate when it grows.
            _openLaps.push_back(_laps.size() - 1);
            break;
        case Element::Track:
            ++_track;
            break;
        case Element::Trackpoint:
            // Opened without a point, so a trackpoint that has no position still counts as a
            // record.
            _trackpoints.push_back({_records.open(-1), std::nullopt, std::nullopt});
            break;
        default:
            break;
        }
        // Pushed for Other as well, so that each end() pops the entry of its own element.
        _open.push_back(element);
    }

    // Expat passes names and values in turn, ended by a null. The view points into the parser's
    // memory, so callers parse or copy it at once; a missing attribute gives an empty view.
    static std::string_view attribute(const XML_Char **attributes, const char *name)
    {
        for (const XML_Char **a = attributes; *a; a += 2)
            if (std::strcmp(a[0], name) == 0)
                return a[1];
        return {};
    }

    void end()
    {
        const Element element = _open.back();
        _open.pop_back();
        // The depth has already dropped when end() runs, hence the + 1.
        if (element == Element::Value && _field && _fieldDepth == depth() + 1) {
            read(*_field);
            _field.reset();
            readText(false);
        } else if (element == Element::Trackpoint) {
            const OpenTrackpoint &point = _trackpoints.back();
            if (validPosition(point.latitude, point.longitude)) {
                // The size before the append is the index the new point gets.
                _records.setPoint(point.record, static_cast<std::int32_t>(_activity.points.size()));
                appendTo(_activity.points, TrackPoint{*point.latitude, *point.longitude, _track});
            }
            _trackpoints.pop_back();
        } else if (element == Element::Lap) {
            _openLaps.pop_back();
        } else if (element == Element::Activity && !_lapEnds.empty()) {
            _lapEnds.back() = _laps.size();
        }
    }

    void text(const XML_Char *text, std::size_t length)
    {
        // Only the value's own text, not that of elements inside it.
        if (depth() != _fieldDepth || _text.size() > maxValueLength)
            return;
        // Expat may deliver one text in several calls, hence the append. Up to 257 bytes are kept,
        // one over the limit, so that read() can tell a value that is too long from one of exactly
        // 256: a piece of 300 bytes leaves 257 and is refused.
        _text.append(text, std::min(length, maxValueLength + 1 - _text.size()));
    }

    void read(Field field)
    {
        if (_text.size() > maxValueLength)
            return;
        if (field == Field::Time) {
            if (_trackpoints.empty())
                return;
            if (const std::optional<Instant> instant = _dates.read(_text)) {
                _activity.timestamps.add(*instant);
                _records.setTime(_trackpoints.back().record, *instant);
            }
            return;
        }
        const std::optional<double> value = parseDecimal(_text);
        if (!value || !std::isfinite(*value))
            return;
        if (field >= Field::LapTotalTime) {
            if (_openLaps.empty())
                return;
            DeviceTotals &lap = _laps[_openLaps.back()].totals;
            // A pointer to the member lets all lap fields share one rule below: the first value
            // read stays, and repeated ones are ignored.
            std::optional<double> DeviceTotals::*member = nullptr;
            switch (field) {
            case Field::LapTotalTime: member = &DeviceTotals::timerSeconds; break;
            case Field::LapDistance: member = &DeviceTotals::distanceMeters; break;
            case Field::LapCalories: member = &DeviceTotals::calories; break;
            case Field::LapAverageHeartRate: member = &DeviceTotals::avgHeartRate; break;
            case Field::LapMaximumHeartRate: member = &DeviceTotals::maxHeartRate; break;
            case Field::LapCadence: member = &DeviceTotals::avgCadence; break;
            case Field::LapMaximumSpeed: member = &DeviceTotals::maxSpeed; break;
            default: return;
            }
            if (!(lap.*member))
                lap.*member = *value;
            return;
        }
        // Trackpoint values that turn up outside a trackpoint, such as a TPX elsewhere, have no
        // record to go to.
        if (_trackpoints.empty())
            return;
        OpenTrackpoint &point = _trackpoints.back();
        switch (field) {
        case Field::Latitude:
            if (!point.latitude)
                point.latitude = value;
            break;
        case Field::Longitude:
            if (!point.longitude)
                point.longitude = value;
            break;
        case Field::Altitude: _records.set(point.record, RideRecordsBuilder::Altitude, *value); break;
        case Field::Distance:
            _records.set(point.record, RideRecordsBuilder::Distance, *value);
            // Trackpoint distances are in metres and the largest one is kept: 1500 gives 1.5 km. A
            // negative one is left out here as it is in the record.
            if (*value >= 0)
                _activity.distanceKm = std::max(_activity.distanceKm.value_or(0.0), *value / 1000);
            break;
        case Field::HeartRate: _records.set(point.record, RideRecordsBuilder::HeartRate, *value); break;
        case Field::Cadence: _records.set(point.record, RideRecordsBuilder::Cadence, *value); break;
        case Field::Speed: _records.set(point.record, RideRecordsBuilder::Speed, *value); break;
        case Field::Watts:
            if (*value >= 0) {
                // The list takes each reading that is not negative, while the record takes only
                // its first one that validPower accepts, so the two can differ.
                appendTo(_activity.powers, *value);
                _records.set(point.record, RideRecordsBuilder::Power, *value);
            }
            break;
        default: break;
        }
    }

    bool _rootIsTcx = false;
    std::vector<Element> _open;
    std::optional<Field> _field; // the value being read
    int _fieldDepth = 0;
    std::string _text;
    // Starts at -1 so that the first Track is segment 0.
    std::int64_t _track = -1; // the number of the current Track
    // Used as a stack: values go to the last entry.
    std::vector<OpenTrackpoint> _trackpoints;
    std::vector<OpenLap> _laps;
    // Indices into _laps, the innermost open lap last.
    std::vector<std::size_t> _openLaps;
    std::vector<std::string> _sports;    // of each activity
    // Runs parallel to _sports, one entry for each activity.
    std::vector<std::size_t> _lapEnds;   // the laps of each activity end here
    DateTimeReader _dates;
    // No record count is known in advance, so nothing is warmed and the columns grow as records
    // come.
    RideRecordsBuilder _records{0};
    TcxActivity _activity;
};

} // namespace

TcxActivity readTcx(std::span<const std::byte> bytes)
{
    const XmlParser owner = openXmlDocument(bytes);
    XML_Parser parser = owner.get();
    TcxHandler handler(parser);
    const bool ok = feedXml(parser, bytes);
    // Before the test of the parse result, so that an exception raised in the handler reaches the
    // caller as itself and not as an XML error.
    handler.rethrowFailure();
    if (!ok)
        throwXmlError(parser, handler.tooDeep());
    // Checked after the whole document has been parsed, so a malformed file is reported as an XML
    // error whatever its root.
    if (!handler.rootIsTcx())
        throw FormatError("Это не TCX-файл.");
    // Counts records, not points: a file whose trackpoints all lack a position is still accepted.
    if (handler.trackpoints() == 0)
        throw FormatError("В TCX нет точек трека.");
    return handler.finish();
}

} // namespace kestrowan
