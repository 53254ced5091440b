#include "GpxReader.h"

#include "DateTime.h"
#include "DecimalText.h"
#include "FormatError.h"
#include "GrowingList.h"
#include "RideRecordsBuilder.h"
#include "XmlDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <string_view>

namespace kestrowan {

namespace {

// The text collected below one outermost "time" or "power" is kept up to this
// size; beyond it the values in it are skipped, since collecting it whole
// would let entity expansion fill memory.
constexpr std::size_t maxValueText = 64 * 1024;
// A value itself (a time, or a power without the white space around it) is
// read only up to this length. Nested values share their text, so without a
// bound each of N nested values would read up to the whole of it again.
constexpr std::size_t maxValueLength = 256;

enum ElementFlag : std::uint8_t {
    Container = 1,
    AcceptedPoint = 2,
    Collector = 4,
};

enum class ValueKind : std::uint8_t { Time, Power, Elevation, HeartRate, Cadence, Temperature, Speed };

// The values read below a point, by their local names: "ele", and those of
// the track point extensions (Garmin's TrackPointExtension v1 and v2: "hr",
// "cad", "atemp", "speed"; the gpxdata form: "hr", "cadence", "temp").
std::optional<ValueKind> valueKindOf(std::string_view local)
{
    if (local == "time")
        return ValueKind::Time;
    if (local == "power")
        return ValueKind::Power;
    if (local == "ele")
        return ValueKind::Elevation;
    if (local == "hr")
        return ValueKind::HeartRate;
    if (local == "cad" || local == "cadence")
        return ValueKind::Cadence;
    if (local == "atemp" || local == "temp")
        return ValueKind::Temperature;
    if (local == "speed")
        return ValueKind::Speed;
    return std::nullopt;
}

RideRecordsBuilder::Channel channelOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Elevation: return RideRecordsBuilder::Altitude;
    case ValueKind::HeartRate: return RideRecordsBuilder::HeartRate;
    case ValueKind::Cadence: return RideRecordsBuilder::Cadence;
    case ValueKind::Temperature: return RideRecordsBuilder::Temperature;
    case ValueKind::Speed: return RideRecordsBuilder::Speed;
    case ValueKind::Time:
    case ValueKind::Power: break;
    }
    return RideRecordsBuilder::Power;
}

constexpr std::size_t noPosition = static_cast<std::size_t>(-1);

struct OpenCollector {
    ValueKind kind;
    std::int64_t container;  // of the innermost accepted point it lies below
    std::size_t record;      // of that point
    std::size_t textStart;   // where its inner text begins in the shared buffer
    std::size_t firstSolid;  // first character of that text that is not white space, once seen
};

// A value text as its start and end in the shared buffer, with what it read.
struct ReadValue {
    std::size_t begin = noPosition;
    std::size_t end = noPosition;
    std::optional<Instant> instant;
    std::optional<double> number;
};

class GpxHandler : public XmlHandler<GpxHandler> {
public:
    explicit GpxHandler(XML_Parser parser) : XmlHandler(parser) {}

    bool rootIsGpx() const { return _rootIsGpx; }

    GpxTrack finish()
    {
        // Points and powers come out container by container, in the order of
        // the containers' start tags. Without nested containers that is the
        // document order they were collected in; otherwise a stable sort by
        // container restores it.
        if (_pointsOutOfOrder) {
            std::vector<std::size_t> order(_track.points.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return _track.points[a].segment < _track.points[b].segment;
            });
            std::vector<TrackPoint> sorted;
            sorted.reserve(order.size());
            for (std::size_t i : order)
                sorted.push_back(_track.points[i]);
            _track.points = std::move(sorted);
            _records.reorder(order);
        }
        _track.ride.records = _records.finish(_track.points);
        if (_powersOutOfOrder) {
            std::vector<std::size_t> order(_track.powers.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return _powerContainers[a] < _powerContainers[b]; });
            std::vector<double> sorted;
            sorted.reserve(order.size());
            for (std::size_t i : order)
                sorted.push_back(_track.powers[i]);
            _track.powers = std::move(sorted);
        }
        return std::move(_track);
    }

private:
    friend XmlHandler<GpxHandler>;

    void start(const XML_Char *name, const XML_Char **attributes)
    {
        const std::string_view local = xmlLocalName(name);
        if (depth() == 1)
            _rootIsGpx = local == "gpx";

        const bool parentIsContainer = !_open.empty() && (_open.back() & Container);
        std::uint8_t flags = 0;
        if (local == "trkseg" || local == "rte") {
            flags |= Container;
            _containers.push_back(_nextContainer++);
        }
        if (parentIsContainer && (local == "trkpt" || local == "rtept") && acceptPoint(attributes))
            flags |= AcceptedPoint;
        const std::optional<ValueKind> kind = _acceptedPoints.empty() ? std::nullopt : valueKindOf(local);
        if (kind) {
            flags |= Collector;
            if (_collectors.empty()) {
                _text.clear();
                _textOverflow = false;
                _lastSolidEnd = 0;
                _lastRead = {};
                readText(true);
            }
            _collectors.push_back({*kind, _acceptedPoints.back(), _acceptedRecords.back(), _text.size(), noPosition});
        }
        _open.push_back(flags);
    }

    bool acceptPoint(const XML_Char **attributes)
    {
        std::string_view latText, lonText;
        for (const XML_Char **a = attributes; *a; a += 2) {
            if (std::strcmp(a[0], "lat") == 0)
                latText = a[1];
            else if (std::strcmp(a[0], "lon") == 0)
                lonText = a[1];
        }
        const std::optional<double> lat = parseDecimal(latText);
        const std::optional<double> lon = parseDecimal(lonText);
        if (!validPosition(lat, lon))
            return false;
        const std::int64_t container = _containers.back();
        if (!_track.points.empty() && container < _track.points.back().segment)
            _pointsOutOfOrder = true;
        appendTo(_track.points, TrackPoint{*lat, *lon, container});
        _acceptedPoints.push_back(container);
        _acceptedRecords.push_back(_records.open(static_cast<std::int32_t>(_track.points.size() - 1)));
        return true;
    }

    void end()
    {
        const std::uint8_t flags = _open.back();
        _open.pop_back();
        if (flags & Collector)
            closeCollector();
        if (flags & AcceptedPoint) {
            _acceptedPoints.pop_back();
            _acceptedRecords.pop_back();
        }
        if (flags & Container)
            _containers.pop_back();
    }

    // A value counts once, for the innermost accepted point it lies below.
    // Its text is read once: nested values with the same text (nothing but
    // tags between them) share one reading, and a value longer than
    // maxValueLength is not read at all, so the work stays linear however
    // deep the values nest.
    void closeCollector()
    {
        const OpenCollector collector = _collectors.back();
        _collectors.pop_back();
        _unsolidFrom = std::min(_unsolidFrom, _collectors.size());
        if (!_textOverflow) {
            const bool isTime = collector.kind == ValueKind::Time;
            // A time is read as it stands; a number without the white space
            // around it.
            std::size_t begin = collector.textStart, end = _text.size();
            if (!isTime) {
                begin = collector.firstSolid == noPosition ? end : collector.firstSolid;
                end = std::max(begin, _lastSolidEnd);
            }
            ReadValue &read = _lastRead[isTime ? 0 : 1];
            if (read.begin != begin || read.end != end) {
                read = {begin, end, std::nullopt, std::nullopt};
                if (end - begin <= maxValueLength) {
                    const std::string_view value = std::string_view(_text).substr(begin, end - begin);
                    if (isTime)
                        read.instant = _dates.read(value);
                    else
                        read.number = parseDecimal(value);
                }
            }
            if (read.instant) {
                _track.timestamps.add(*read.instant);
                _records.setTime(collector.record, *read.instant);
            } else if (read.number && collector.kind != ValueKind::Power) {
                _records.set(collector.record, channelOf(collector.kind), *read.number);
            } else if (read.number && validPower(*read.number)) {
                _records.set(collector.record, RideRecordsBuilder::Power, *read.number);
                if (!_powerContainers.empty() && collector.container < _powerContainers.back())
                    _powersOutOfOrder = true;
                appendTo(_track.powers, *read.number);
                _powerContainers.push_back(collector.container);
            }
        }
        if (_collectors.empty())
            readText(false);
    }

    void text(const XML_Char *text, std::size_t length)
    {
        if (_textOverflow)
            return;
        if (_text.size() + length > maxValueText) {
            _textOverflow = true;
            return;
        }
        // Expat hands over whole characters. Note where the white space
        // around a number ends, for every open value at once: each value is
        // given its first other character once.
        const std::string_view piece(text, length);
        for (std::size_t i = 0; i < length;) {
            const std::size_t space = unicodeWhitespaceAt(piece, i);
            if (space != 0) {
                i += space;
                continue;
            }
            const std::size_t at = _text.size() + i;
            for (std::size_t k = _unsolidFrom; k < _collectors.size(); ++k)
                _collectors[k].firstSolid = at;
            _unsolidFrom = _collectors.size();
            std::size_t next = i + 1;
            while (next < length && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            _lastSolidEnd = _text.size() + next;
            i = next;
        }
        _text.append(text, length);
    }

    bool _rootIsGpx = false;
    std::vector<std::uint8_t> _open;           // flags of every open element
    std::vector<std::int64_t> _containers;     // numbers of the open containers
    std::int64_t _nextContainer = 0;
    std::vector<std::int64_t> _acceptedPoints; // containers of the open accepted points
    std::vector<std::size_t> _acceptedRecords; // and their records
    RideRecordsBuilder _records{0};
    std::vector<OpenCollector> _collectors;
    std::size_t _unsolidFrom = 0;   // open values from this one on have seen only white space
    std::string _text;
    bool _textOverflow = false;
    std::size_t _lastSolidEnd = 0;  // end of the last character of _text that is not white space
    std::array<ReadValue, 2> _lastRead; // the last time and the last number read
    DateTimeReader _dates;
    GpxTrack _track;
    std::vector<std::int64_t> _powerContainers;
    bool _pointsOutOfOrder = false;
    bool _powersOutOfOrder = false;
};

} // namespace

GpxTrack readGpx(std::span<const std::byte> bytes)
{
    const XmlParser owner = openXmlDocument(bytes);
    XML_Parser parser = owner.get();
    GpxHandler handler(parser);
    const bool ok = feedXml(parser, bytes);
    handler.rethrowFailure();
    if (!ok)
        throwXmlError(parser, handler.tooDeep());
    if (!handler.rootIsGpx())
        throw FormatError("Это не GPX-файл.");
    GpxTrack track = handler.finish();
    if (track.points.empty())
        throw FormatError("В GPX нет корректных точек маршрута.");
    return track;
}

} // namespace kestrowan
