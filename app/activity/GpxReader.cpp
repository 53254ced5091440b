#include "GpxReader.h"

#include "DateTime.h"
#include "DecimalText.h"
#include "FormatError.h"
#include "GrowingList.h"

// The system's expat is built with DTD support (and so with its protection
// against entity-expansion bombs), but its header declares the functions that
// tune that protection only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <string_view>

namespace kestrowan {

namespace {

// Expat keeps a record per open element, so nesting beyond this many levels
// is refused before it can eat memory; real files nest a dozen levels.
constexpr int maxDepth = 100'000;
// The text collected below one outermost "time" or "power" is kept up to this
// size; beyond it the values in it are skipped, since collecting it whole
// would let entity expansion fill memory.
constexpr std::size_t maxValueText = 64 * 1024;
// A value itself (a time, or a power without the white space around it) is
// read only up to this length. Nested values share their text, so without a
// bound each of N nested values would read up to the whole of it again.
constexpr std::size_t maxValueLength = 256;
// Expat refuses entity expansion beyond these (its default amplification of
// 100 from 8 MiB on would let a 32 MB file expand to gigabytes).
constexpr float maxEntityAmplification = 10.0f;
constexpr unsigned long long entityAmplificationThreshold = 1024 * 1024;

constexpr std::size_t chunkSize = 1024 * 1024;

std::string positionText(unsigned long long line, unsigned long long column)
{
    return "в строке " + std::to_string(line) + ", столбце " + std::to_string(column);
}

// Checks the whole text as strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequences) and reports the first fault with
// its line and column, counted as the XML parser counts them.
void checkUtf8(const unsigned char *data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        // Plain ASCII eight bytes at a time.
        if (size - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = data[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        bool valid = length != 0 && size - i >= length;
        if (valid) {
            valid = data[i + 1] >= low && data[i + 1] <= high;
            for (std::size_t k = 2; valid && k < length; ++k)
                valid = (data[i + k] & 0xC0) == 0x80;
        }
        if (!valid) {
            unsigned long long line = 1, column = 1;
            for (std::size_t k = 0; k < i; ++k) {
                const unsigned char c = data[k];
                if (c == '\n' || (c == '\r' && !(k + 1 < i && data[k + 1] == '\n'))) {
                    ++line;
                    column = 1;
                } else if (c == '\r') {
                    // the \n that follows ends the line
                } else if ((c & 0xC0) != 0x80) {
                    ++column;
                }
            }
            char byteText[8];
            std::snprintf(byteText, sizeof byteText, "0x%02X", b);
            throw FormatError("Ошибка кодировки UTF-8 " + positionText(line, column)
                              + ": недопустимая последовательность байтов (" + byteText + ").");
        }
        i += length;
    }
}

std::string xmlErrorText(XML_Error code)
{
    switch (code) {
    case XML_ERROR_SYNTAX: return "синтаксическая ошибка";
    case XML_ERROR_NO_ELEMENTS: return "документ оборвался: корневой элемент отсутствует или не закрыт";
    case XML_ERROR_INVALID_TOKEN: return "недопустимый символ или нарушена разметка";
    case XML_ERROR_UNCLOSED_TOKEN: return "документ оборвался внутри разметки";
    case XML_ERROR_PARTIAL_CHAR: return "документ оборвался посреди символа";
    case XML_ERROR_TAG_MISMATCH: return "закрывающий тег не соответствует открывающему";
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return "атрибут указан дважды";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "после корневого элемента есть лишнее содержимое";
    case XML_ERROR_PARAM_ENTITY_REF: return "недопустимая ссылка на параметрическую сущность";
    case XML_ERROR_UNDEFINED_ENTITY: return "ссылка на неопределённую сущность";
    case XML_ERROR_RECURSIVE_ENTITY_REF: return "сущность ссылается сама на себя";
    case XML_ERROR_ASYNC_ENTITY: return "сущность нарушает вложенность элементов";
    case XML_ERROR_BAD_CHAR_REF: return "ссылка на недопустимый символ";
    case XML_ERROR_BINARY_ENTITY_REF: return "ссылка на двоичную сущность";
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF: return "ссылка на внешнюю сущность в значении атрибута";
    case XML_ERROR_MISPLACED_XML_PI: return "объявление XML стоит не в начале документа";
    case XML_ERROR_UNKNOWN_ENCODING: return "неизвестная кодировка";
    case XML_ERROR_INCORRECT_ENCODING: return "кодировка не соответствует содержимому";
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return "секция CDATA не закрыта";
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING: return "ошибка во внешней сущности";
    case XML_ERROR_NOT_STANDALONE: return "документ требует внешних объявлений";
    case XML_ERROR_ENTITY_DECLARED_IN_PE: return "сущность объявлена внутри параметрической сущности";
    case XML_ERROR_INCOMPLETE_PE: return "параметрическая сущность не завершена";
    case XML_ERROR_XML_DECL: return "ошибка в объявлении XML";
    case XML_ERROR_TEXT_DECL: return "ошибка в текстовом объявлении";
    case XML_ERROR_PUBLICID: return "недопустимый символ в публичном идентификаторе";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return "сущности раскрываются в слишком большой объём текста";
    default: return "документ не является корректным XML (код " + std::to_string(static_cast<int>(code)) + ")";
    }
}

// The part of a name after its namespace prefix; namespaces themselves are
// never examined.
std::string_view localName(const XML_Char *name)
{
    std::string_view full(name);
    const std::size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

enum ElementFlag : std::uint8_t {
    Container = 1,
    AcceptedPoint = 2,
    Collector = 4,
};

enum class ValueKind : std::uint8_t { Time, Power };

constexpr std::size_t noPosition = static_cast<std::size_t>(-1);

struct OpenCollector {
    ValueKind kind;
    std::int64_t container;  // of the innermost accepted point it lies below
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

class GpxHandler {
public:
    explicit GpxHandler(XML_Parser parser) : _parser(parser) {}

    // Exceptions (memory running out) must not unwind through expat's C
    // frames: they stop the parser and are thrown again once it has returned.
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        static_cast<GpxHandler *>(self)->guarded([&](GpxHandler &h) { h.start(name, attributes); });
    }
    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        static_cast<GpxHandler *>(self)->guarded([](GpxHandler &h) { h.end(); });
    }
    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        static_cast<GpxHandler *>(self)->guarded(
            [&](GpxHandler &h) { h.text(text, static_cast<std::size_t>(length)); });
    }

    void rethrowFailure() const
    {
        if (_failure)
            std::rethrow_exception(_failure);
    }
    bool tooDeep() const { return _tooDeep; }
    bool rootIsGpx() const { return _rootIsGpx; }

    GpxTrack finish()
    {
        // Points and powers come out container by container, in the order of
        // the containers' start tags. Without nested containers that is the
        // document order they were collected in; otherwise a stable sort by
        // container restores it.
        if (_pointsOutOfOrder)
            std::stable_sort(_track.points.begin(), _track.points.end(),
                             [](const TrackPoint &a, const TrackPoint &b) { return a.segment < b.segment; });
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
    template <typename F>
    void guarded(F &&f)
    {
        if (_failure)
            return;
        try {
            f(*this);
        } catch (...) {
            _failure = std::current_exception();
            XML_StopParser(_parser, XML_FALSE);
        }
    }

    void start(const XML_Char *name, const XML_Char **attributes)
    {
        if (++_depth > maxDepth) {
            _tooDeep = true;
            XML_StopParser(_parser, XML_FALSE);
            return;
        }
        const std::string_view local = localName(name);
        if (_depth == 1)
            _rootIsGpx = local == "gpx";

        const bool parentIsContainer = !_open.empty() && (_open.back() & Container);
        std::uint8_t flags = 0;
        if (local == "trkseg" || local == "rte") {
            flags |= Container;
            _containers.push_back(_nextContainer++);
        }
        if (parentIsContainer && (local == "trkpt" || local == "rtept") && acceptPoint(attributes))
            flags |= AcceptedPoint;
        if (!_acceptedPoints.empty() && (local == "time" || local == "power")) {
            flags |= Collector;
            if (_collectors.empty()) {
                _text.clear();
                _textOverflow = false;
                _lastSolidEnd = 0;
                _lastRead = {};
                XML_SetCharacterDataHandler(_parser, &GpxHandler::onText);
            }
            _collectors.push_back({local == "time" ? ValueKind::Time : ValueKind::Power, _acceptedPoints.back(),
                                   _text.size(), noPosition});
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
        return true;
    }

    void end()
    {
        --_depth;
        const std::uint8_t flags = _open.back();
        _open.pop_back();
        if (flags & Collector)
            closeCollector();
        if (flags & AcceptedPoint)
            _acceptedPoints.pop_back();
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
            } else if (read.number && validPower(*read.number)) {
                if (!_powerContainers.empty() && collector.container < _powerContainers.back())
                    _powersOutOfOrder = true;
                appendTo(_track.powers, *read.number);
                _powerContainers.push_back(collector.container);
            }
        }
        if (_collectors.empty())
            XML_SetCharacterDataHandler(_parser, nullptr);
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

    XML_Parser _parser;
    std::exception_ptr _failure;
    int _depth = 0;
    bool _tooDeep = false;
    bool _rootIsGpx = false;
    std::vector<std::uint8_t> _open;           // flags of every open element
    std::vector<std::int64_t> _containers;     // numbers of the open containers
    std::int64_t _nextContainer = 0;
    std::vector<std::int64_t> _acceptedPoints; // containers of the open accepted points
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

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

GpxTrack readGpx(std::span<const std::byte> bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    checkUtf8(data, bytes.size());

    // The bytes are UTF-8 whatever the XML declaration says.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> owner(XML_ParserCreate("UTF-8"));
    if (!owner)
        throw std::bad_alloc();
    XML_Parser parser = owner.get();
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, maxEntityAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, entityAmplificationThreshold);

    GpxHandler handler(parser);
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(parser, &GpxHandler::onStart, &GpxHandler::onEnd);

    // In pieces: expat copies its input into a buffer of its own, and one
    // 32 MB copy would cost more than the parse itself on a fresh allocation.
    // Expat parses a token again from its start whenever more of it arrives,
    // so while one huge token (a megabyte-long attribute) is pending the
    // pieces double, keeping the work linear.
    std::size_t offset = 0;
    std::size_t piece = chunkSize;
    bool ok = true;
    do {
        const std::size_t length = std::min(piece, bytes.size() - offset);
        const bool last = offset + length == bytes.size();
        ok = XML_Parse(parser, reinterpret_cast<const char *>(data + offset), static_cast<int>(length),
                       last ? XML_TRUE : XML_FALSE)
            == XML_STATUS_OK;
        offset += length;
        const XML_Index parsed = XML_GetCurrentByteIndex(parser);
        if (parsed >= 0 && offset - static_cast<std::size_t>(parsed) > piece / 2)
            piece *= 2;
    } while (ok && offset < bytes.size());

    handler.rethrowFailure();
    if (!ok) {
        const std::string where = positionText(XML_GetCurrentLineNumber(parser),
                                               XML_GetCurrentColumnNumber(parser) + 1);
        // Memory running out is no fault of the document.
        if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
            throw std::bad_alloc();
        if (handler.tooDeep())
            throw FormatError("Ошибка XML " + where + ": элементы вложены глубже " + std::to_string(maxDepth)
                              + " уровней.");
        throw FormatError("Ошибка XML " + where + ": " + xmlErrorText(XML_GetErrorCode(parser)) + ".");
    }
    if (!handler.rootIsGpx())
        throw FormatError("Это не GPX-файл.");
    GpxTrack track = handler.finish();
    if (track.points.empty())
        throw FormatError("В GPX нет корректных точек маршрута.");
    return track;
}

} // namespace kestrowan
