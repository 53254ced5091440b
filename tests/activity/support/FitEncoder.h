#pragma once

// A tiny FIT encoder for tests, fuzz seeds and the benchmark's generator: it
// writes definition and data messages field by field, in either byte order,
// with normal or compressed-timestamp headers, and wraps them in a file with
// a 12- or 14-byte header and the CRCs. Header-only and free of Qt so that
// every one of those can use it.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrowan::fit {

enum BaseType : std::uint8_t {
    Enum = 0x00,
    Sint8 = 0x01,
    Uint8 = 0x02,
    Sint16 = 0x83,
    Uint16 = 0x84,
    Sint32 = 0x85,
    Uint32 = 0x86,
    String = 0x07,
    Float32 = 0x88,
    Float64 = 0x89,
    Uint8z = 0x0A,
    Uint16z = 0x8B,
    Uint32z = 0x8C,
    Byte = 0x0D,
    Sint64 = 0x8E,
    Uint64 = 0x8F,
    Uint64z = 0x90,
};

inline std::uint8_t elementSize(std::uint8_t baseType)
{
    switch (baseType & 0x1F) {
    case 3: case 4: case 11: return 2;
    case 5: case 6: case 8: case 12: return 4;
    case 9: case 14: case 15: case 16: return 8;
    default: return 1;
    }
}

// The bit pattern that means "no value" for a base type.
inline std::uint64_t invalidValue(std::uint8_t baseType)
{
    switch (baseType & 0x1F) {
    case 1: return 0x7F;
    case 3: return 0x7FFF;
    case 5: return 0x7FFFFFFF;
    case 14: return 0x7FFFFFFFFFFFFFFFULL;
    case 10: case 11: case 12: case 16: case 7: return 0;
    default: return ~0ULL;
    }
}

inline std::uint64_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}

inline std::uint64_t semicircles(double degrees)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::llround(degrees * 2147483648.0 / 180.0)));
}

// FIT seconds (since 1989-12-31 00:00 UTC) of a Unix time in seconds.
inline std::uint32_t fitTime(std::int64_t unixSeconds)
{
    return static_cast<std::uint32_t>(unixSeconds - 631065600);
}

inline std::uint16_t crc16(const std::uint8_t *data, std::size_t size, std::uint16_t crc = 0)
{
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

struct Field {
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t baseType;
};

struct DeveloperFieldDef {
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t developerIndex;
};

// One field's value: its elements' bit patterns, or nothing for the invalid
// value. Elements the field has room for beyond those given are invalid.
struct Value {
    Value() = default;
    Value(std::uint64_t bits) : elements{bits} {}
    Value(std::int64_t bits) : elements{static_cast<std::uint64_t>(bits)} {}
    Value(int bits) : elements{static_cast<std::uint64_t>(static_cast<std::int64_t>(bits))} {}
    Value(unsigned bits) : elements{bits} {}
    Value(std::initializer_list<std::uint64_t> list) : elements(list) {}
    template <typename T>
    Value(std::optional<T> value) : Value(value ? Value(*value) : Value())
    {
    }
    std::vector<std::uint64_t> elements;
};

class FitWriter {
public:
    // Defines a local message type; later data messages of it use this layout.
    void define(std::uint8_t local, std::uint16_t global, std::vector<Field> fields,
                std::vector<DeveloperFieldDef> developerFields = {}, bool bigEndian = false)
    {
        const bool developer = !developerFields.empty();
        _bytes.push_back(static_cast<std::uint8_t>(0x40 | (developer ? 0x20 : 0) | (local & 0x0F)));
        _bytes.push_back(0);
        _bytes.push_back(bigEndian ? 1 : 0);
        putInteger(global, 2, bigEndian);
        _bytes.push_back(static_cast<std::uint8_t>(fields.size()));
        for (const Field &f : fields) {
            _bytes.push_back(f.number);
            _bytes.push_back(f.size);
            _bytes.push_back(f.baseType);
        }
        if (developer) {
            _bytes.push_back(static_cast<std::uint8_t>(developerFields.size()));
            for (const DeveloperFieldDef &f : developerFields) {
                _bytes.push_back(f.number);
                _bytes.push_back(f.size);
                _bytes.push_back(f.developerIndex);
            }
        }
        _layouts[local & 0x0F] = {std::move(fields), std::move(developerFields), bigEndian};
    }

    // A data message with a normal header. Developer fields are given their
    // own base types, since the definition only carries their sizes.
    void data(std::uint8_t local, std::vector<Value> values,
              std::vector<std::pair<std::uint8_t, Value>> developerValues = {})
    {
        _bytes.push_back(local & 0x0F);
        putValues(local, values, developerValues);
    }

    // A data message with a compressed-timestamp header (local types 0 to 3).
    void compressed(std::uint8_t local, std::uint8_t timeOffset, std::vector<Value> values)
    {
        _bytes.push_back(static_cast<std::uint8_t>(0x80 | ((local & 0x03) << 5) | (timeOffset & 0x1F)));
        putValues(local, values, {});
    }

    void raw(std::initializer_list<std::uint8_t> bytes) { _bytes.insert(_bytes.end(), bytes); }

    const std::vector<std::uint8_t> &records() const { return _bytes; }

    // Pads the records to exactly `size` bytes (at least 10 more than now)
    // with manufacturer-specific messages that the reader skips, so that a
    // file can be made of an exact size.
    void padTo(std::size_t size)
    {
        std::size_t remaining = size - _bytes.size();
        while (remaining > 0) {
            const std::size_t chunk = remaining > 265 ? 210 : remaining;
            const auto fieldSize = static_cast<std::uint8_t>(chunk - 10); // 9 for the definition, 1 for the header
            define(3, 0xFF00, {{0, fieldSize, Byte}});
            data(3, {});
            remaining -= chunk;
        }
    }

    // The whole file: header (12 or 14 bytes, the header CRC written unless
    // told otherwise), the records and the file CRC.
    std::vector<std::uint8_t> file(std::uint8_t headerSize = 14, bool headerCrc = true) const
    {
        std::vector<std::uint8_t> out;
        out.reserve(headerSize + _bytes.size() + 2);
        out.push_back(headerSize);
        out.push_back(0x20);
        out.push_back(0x54);
        out.push_back(0x08); // profile 21.32
        const auto size = static_cast<std::uint32_t>(_bytes.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        for (char c : std::string(".FIT"))
            out.push_back(static_cast<std::uint8_t>(c));
        if (headerSize == 14) {
            const std::uint16_t crc = headerCrc ? crc16(out.data(), 12) : 0;
            out.push_back(static_cast<std::uint8_t>(crc));
            out.push_back(static_cast<std::uint8_t>(crc >> 8));
        }
        out.insert(out.end(), _bytes.begin(), _bytes.end());
        const std::uint16_t crc = crc16(out.data(), out.size());
        out.push_back(static_cast<std::uint8_t>(crc));
        out.push_back(static_cast<std::uint8_t>(crc >> 8));
        return out;
    }

private:
    struct Layout {
        std::vector<Field> fields;
        std::vector<DeveloperFieldDef> developerFields;
        bool bigEndian = false;
    };

    void putInteger(std::uint64_t value, std::size_t size, bool bigEndian)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
            _bytes.push_back(static_cast<std::uint8_t>(shift < 64 ? value >> shift : 0));
        }
    }

    void putField(std::uint8_t size, std::uint8_t baseType, const Value &value, bool bigEndian)
    {
        const std::uint8_t element = elementSize(baseType);
        std::size_t written = 0;
        for (std::size_t i = 0; written + element <= size; ++i, written += element)
            putInteger(i < value.elements.size() ? value.elements[i] : invalidValue(baseType), element, bigEndian);
        for (; written < size; ++written)
            _bytes.push_back(0xFF);
    }

    void putValues(std::uint8_t local, const std::vector<Value> &values,
                   const std::vector<std::pair<std::uint8_t, Value>> &developerValues)
    {
        const Layout &layout = _layouts[local & 0x0F];
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const Field &f = layout.fields[i];
            putField(f.size, f.baseType, i < values.size() ? values[i] : Value(), layout.bigEndian);
        }
        for (std::size_t i = 0; i < layout.developerFields.size(); ++i) {
            const DeveloperFieldDef &f = layout.developerFields[i];
            if (i < developerValues.size())
                putField(f.size, developerValues[i].first, developerValues[i].second, layout.bigEndian);
            else
                putField(f.size, Byte, Value(), layout.bigEndian);
        }
    }

    std::vector<std::uint8_t> _bytes;
    Layout _layouts[16];
};

// Messages and fields of the profile that the tests speak of.
namespace msg {
inline constexpr std::uint16_t fileId = 0;
inline constexpr std::uint16_t record = 20;
inline constexpr std::uint16_t developerDataId = 207;
inline constexpr std::uint16_t fieldDescription = 206;
} // namespace msg

// The usual record layout: timestamp, position, distance, power.
inline void defineRecord(FitWriter &w, std::uint8_t local = 0, bool bigEndian = false)
{
    w.define(local, msg::record,
             {{253, 4, Uint32}, {0, 4, Sint32}, {1, 4, Sint32}, {5, 4, Uint32}, {7, 2, Uint16}}, {}, bigEndian);
}

struct RecordValues {
    std::optional<std::uint32_t> timestamp;
    std::optional<double> latitude, longitude;
    std::optional<double> distanceMetres;
    std::optional<std::uint16_t> power;
};

inline void writeRecord(FitWriter &w, const RecordValues &r, std::uint8_t local = 0)
{
    w.data(local, {Value(r.timestamp),
                   r.latitude ? Value(semicircles(*r.latitude)) : Value(),
                   r.longitude ? Value(semicircles(*r.longitude)) : Value(),
                   r.distanceMetres ? Value(static_cast<std::uint64_t>(std::llround(*r.distanceMetres * 100))) : Value(),
                   r.power ? Value(static_cast<std::uint64_t>(*r.power)) : Value()});
}

} // namespace kestrowan::fit
