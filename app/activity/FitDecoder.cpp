#include "FitDecoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace kestrowan {

namespace {

// Slicing-by-8 tables for the reflected CRC-16: eight bytes per step instead
// of one, several times faster than the byte-at-a-time table over 32 MB.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeCrcTables()
{
    std::array<std::array<std::uint16_t, 256>, 8> tables{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint16_t crc = static_cast<std::uint16_t>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        tables[0][b] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            const std::uint16_t previous = tables[k - 1][b];
            tables[k][b] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    return tables;
}

constexpr auto crcTables = makeCrcTables();

std::uint16_t crcUpdate(std::uint16_t crc, const unsigned char *p, std::size_t n)
{
    const auto &t = crcTables;
    while (n >= 8) {
        const unsigned x = crc ^ (p[0] | (p[1] << 8));
        crc = static_cast<std::uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][p[2]] ^ t[4][p[3]]
                                         ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        n -= 8;
    }
    while (n--)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

constexpr std::uint16_t recordMessage = 20;
constexpr std::uint16_t fieldDescriptionMessage = 206;
constexpr std::uint8_t timestampField = 253;
constexpr std::uint8_t nativePowerField = 7;

// Base types by their number (the low five bits of the base-type byte).
enum class Kind : std::uint8_t { None, Unsigned, Signed, Float };
struct BaseType {
    Kind kind;
    std::uint8_t size;
    bool zeroInvalid; // the "z" types: 0 is invalid, not all ones
};
constexpr std::array<BaseType, 17> baseTypes{{
    {Kind::Unsigned, 1, false}, // 0x00 enum
    {Kind::Signed, 1, false},   // 0x01 sint8
    {Kind::Unsigned, 1, false}, // 0x02 uint8
    {Kind::Signed, 2, false},   // 0x83 sint16
    {Kind::Unsigned, 2, false}, // 0x84 uint16
    {Kind::Signed, 4, false},   // 0x85 sint32
    {Kind::Unsigned, 4, false}, // 0x86 uint32
    {Kind::None, 1, false},     // 0x07 string
    {Kind::Float, 4, false},    // 0x88 float32
    {Kind::Float, 8, false},    // 0x89 float64
    {Kind::Unsigned, 1, true},  // 0x0A uint8z
    {Kind::Unsigned, 2, true},  // 0x8B uint16z
    {Kind::Unsigned, 4, true},  // 0x8C uint32z
    {Kind::None, 1, false},     // 0x0D byte
    {Kind::Signed, 8, false},   // 0x8E sint64
    {Kind::Unsigned, 8, false}, // 0x8F uint64
    {Kind::Unsigned, 8, true},  // 0x90 uint64z
}};

// Where one field of interest sits in a data message, resolved once per
// definition so that data messages are read without looking anything up.
struct FieldSlot {
    std::uint32_t offset = 0;
    std::uint8_t size = 0; // 0: absent, or without a numeric value
    Kind kind = Kind::None;
    std::uint64_t invalid = 0; // the bit pattern that means "no value"
};

FieldSlot slotFor(std::uint32_t offset, std::uint8_t fieldSize, std::uint8_t baseTypeByte)
{
    FieldSlot slot;
    const unsigned number = baseTypeByte & 0x1F;
    if (number >= baseTypes.size())
        return slot;
    const BaseType &type = baseTypes[number];
    if (type.kind == Kind::None || fieldSize < type.size || fieldSize % type.size != 0)
        return slot;
    const unsigned bits = type.size * 8u;
    const std::uint64_t allOnes = bits == 64 ? ~0ULL : ((1ULL << bits) - 1);
    slot.offset = offset;
    slot.size = type.size;
    slot.kind = type.kind;
    slot.invalid = type.zeroInvalid ? 0 : type.kind == Kind::Signed ? allOnes >> 1 : allOnes;
    return slot;
}

inline std::uint16_t swapBytes(std::uint16_t v) { return __builtin_bswap16(v); }
inline std::uint32_t swapBytes(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t swapBytes(std::uint64_t v) { return __builtin_bswap64(v); }

template <typename T>
T load(const unsigned char *p, bool bigEndian)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    if (bigEndian != (std::endian::native == std::endian::big))
        value = swapBytes(value);
    return value;
}

inline std::uint64_t readUnsigned(const unsigned char *p, std::uint8_t size, bool bigEndian)
{
    switch (size) {
    case 1: return p[0];
    case 2: return load<std::uint16_t>(p, bigEndian);
    case 4: return load<std::uint32_t>(p, bigEndian);
    default: return load<std::uint64_t>(p, bigEndian);
    }
}

// The first element of a field as a number, or absent for its type's invalid
// value. Called for every field of interest of every message: kept inline.
[[gnu::always_inline]] inline std::optional<double> readSlot(const FieldSlot &slot, const unsigned char *message,
                                                            bool bigEndian)
{
    if (slot.size == 0)
        return std::nullopt;
    const std::uint64_t raw = readUnsigned(message + slot.offset, slot.size, bigEndian);
    if (raw == slot.invalid)
        return std::nullopt;
    switch (slot.kind) {
    case Kind::Unsigned:
        return static_cast<double>(raw);
    case Kind::Signed: {
        const unsigned shift = 64u - slot.size * 8u;
        return static_cast<double>(static_cast<std::int64_t>(raw << shift) >> shift);
    }
    case Kind::Float:
        if (slot.size == 4)
            return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
        return std::bit_cast<double>(raw);
    case Kind::None:
        break;
    }
    return std::nullopt;
}

// Roles of the slots of a definition; which ones apply depends on the message.
enum Role : std::size_t {
    RecordLat,
    RecordLong,
    RecordPower,
    RecordDistance,
    RecordDeveloperPower,
    DescriptionDeveloperIndex = 0,
    DescriptionFieldNumber,
    DescriptionBaseType,
    DescriptionNativeMessage,
    DescriptionNativeField,
    RoleCount = 5,
};

struct Definition {
    bool defined = false;
    bool bigEndian = false;
    std::uint16_t global = 0;
    std::uint32_t size = 0;
    FieldSlot timestamp;
    std::array<FieldSlot, RoleCount> slots{};
};

// What the file's field descriptions say about each developer field, by
// developer data index and field number. An entry counts only in the chained
// file that wrote it: each file has a generation number of its own, so a new
// file forgets the descriptions without clearing the whole table. The table
// has a page of 256 fields per developer data index, made when that index is
// first described: files use one index or a few, and a table of all 65,536
// fields (512 KiB) made and zeroed for every file that describes one cost
// more than the decoding of a small file.
struct DeveloperField {
    std::uint32_t generation = 0;
    std::uint8_t baseType = 0xFF;
    bool power = false;
};
using DeveloperFieldPage = std::array<DeveloperField, 256>;

class Decoder {
public:
    Decoder(std::span<const std::byte> bytes, FitRecordSink &sink)
        : _data(reinterpret_cast<const unsigned char *>(bytes.data())), _size(bytes.size()), _sink(sink)
    {
    }

    void run()
    {
        std::size_t pos = 0;
        do {
            pos = decodeFile(pos);
        } while (pos < _size);
    }

private:
    [[noreturn]] static void fail(const std::string &message) { throw FitDecodeError(message); }

    std::uint16_t le16(std::size_t at) const { return static_cast<std::uint16_t>(_data[at] | (_data[at + 1] << 8)); }
    std::uint32_t le32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(readUnsigned(_data + at, 4, false));
    }

    std::size_t decodeFile(std::size_t start)
    {
        if (_size - start < 12)
            fail("FIT header cut short at byte " + std::to_string(start));
        const std::uint8_t headerSize = _data[start];
        if (headerSize != 12 && headerSize != 14)
            fail("unsupported FIT header size " + std::to_string(headerSize) + " at byte " + std::to_string(start));
        if (_size - start < headerSize)
            fail("FIT header cut short at byte " + std::to_string(start));
        if (std::memcmp(_data + start + 8, ".FIT", 4) != 0)
            fail("missing .FIT signature at byte " + std::to_string(start));
        if (headerSize == 14) {
            const std::uint16_t stored = le16(start + 12);
            if (stored != 0 && stored != crcUpdate(0, _data + start, 12))
                fail("wrong FIT header CRC at byte " + std::to_string(start));
        }
        const std::uint64_t dataStart = start + headerSize;
        const std::uint64_t dataEnd = dataStart + le32(start + 4);
        if (dataEnd + 2 > _size)
            fail("FIT file cut short: its header announces " + std::to_string(dataEnd + 2 - start)
                 + " bytes from byte " + std::to_string(start));

        _definitions = {};
        ++_generation;
        _lastTimestamp.reset();
        _crc = 0;
        _crcPos = start;

        decodeRecords(static_cast<std::size_t>(dataStart), static_cast<std::size_t>(dataEnd));

        advanceCrc(static_cast<std::size_t>(dataEnd));
        if (_crc != le16(static_cast<std::size_t>(dataEnd)))
            fail("wrong FIT file CRC at byte " + std::to_string(dataEnd));
        return static_cast<std::size_t>(dataEnd) + 2;
    }

    // The CRC follows the decoding in large steps, so that each byte is read
    // from memory once while still in cache.
    void advanceCrc(std::size_t to)
    {
        _crc = crcUpdate(_crc, _data + _crcPos, to - _crcPos);
        _crcPos = to;
    }

    void decodeRecords(std::size_t pos, std::size_t end)
    {
        constexpr std::size_t crcStep = 64 * 1024;
        while (pos < end) {
            if (pos - _crcPos >= crcStep)
                advanceCrc(pos);
            const std::uint8_t header = _data[pos++];
            if (header & 0x80) {
                // An offset means nothing without a full timestamp before it:
                // taken from 0 it would date the record to 1989 and stretch
                // the elapsed time to decades once a full timestamp follows.
                std::optional<std::uint32_t> timestamp;
                if (_lastTimestamp) {
                    const std::uint32_t offset = header & 0x1F;
                    timestamp = (*_lastTimestamp & ~0x1Fu) + offset;
                    if (offset < (*_lastTimestamp & 0x1Fu))
                        *timestamp += 0x20;
                }
                pos = decodeData((header >> 5) & 0x03, pos, end, timestamp);
            } else if (header & 0x40) {
                pos = decodeDefinition(header & 0x0F, (header & 0x20) != 0, pos, end);
            } else {
                pos = decodeData(header & 0x0F, pos, end, std::nullopt);
            }
        }
    }

    std::size_t decodeDefinition(unsigned local, bool hasDeveloperFields, std::size_t pos, std::size_t end)
    {
        if (end - pos < 5)
            fail("definition message runs past the data at byte " + std::to_string(pos));
        const std::uint8_t architecture = _data[pos + 1];
        if (architecture > 1)
            fail("unknown byte order " + std::to_string(architecture) + " at byte " + std::to_string(pos));
        Definition d;
        d.defined = true;
        d.bigEndian = architecture == 1;
        d.global = static_cast<std::uint16_t>(readUnsigned(_data + pos + 2, 2, d.bigEndian));
        const std::size_t fieldCount = _data[pos + 4];
        pos += 5;
        if (end - pos < fieldCount * 3)
            fail("definition message runs past the data at byte " + std::to_string(pos));
        std::array<bool, RoleCount> seen{};
        bool seenTimestamp = false;
        auto assign = [&](std::size_t role, std::uint32_t offset, std::uint8_t size, std::uint8_t type) {
            // A field number repeated in one definition: the first one counts.
            if (!seen[role]) {
                seen[role] = true;
                d.slots[role] = slotFor(offset, size, type);
            }
        };
        for (std::size_t i = 0; i < fieldCount; ++i, pos += 3) {
            const std::uint8_t number = _data[pos];
            const std::uint8_t size = _data[pos + 1];
            const std::uint8_t type = _data[pos + 2];
            if (number == timestampField && !seenTimestamp) {
                seenTimestamp = true;
                d.timestamp = slotFor(d.size, size, type);
            }
            if (d.global == recordMessage) {
                switch (number) {
                case 0: assign(RecordLat, d.size, size, type); break;
                case 1: assign(RecordLong, d.size, size, type); break;
                case nativePowerField: assign(RecordPower, d.size, size, type); break;
                case 5: assign(RecordDistance, d.size, size, type); break;
                default: break;
                }
            } else if (d.global == fieldDescriptionMessage) {
                switch (number) {
                case 0: assign(DescriptionDeveloperIndex, d.size, size, type); break;
                case 1: assign(DescriptionFieldNumber, d.size, size, type); break;
                case 2: assign(DescriptionBaseType, d.size, size, type); break;
                case 14: assign(DescriptionNativeMessage, d.size, size, type); break;
                case 15: assign(DescriptionNativeField, d.size, size, type); break;
                default: break;
                }
            }
            d.size += size;
        }
        if (hasDeveloperFields) {
            if (end - pos < 1)
                fail("definition message runs past the data at byte " + std::to_string(pos));
            const std::size_t developerCount = _data[pos++];
            if (end - pos < developerCount * 3)
                fail("definition message runs past the data at byte " + std::to_string(pos));
            for (std::size_t i = 0; i < developerCount; ++i, pos += 3) {
                const std::uint8_t number = _data[pos];
                const std::uint8_t size = _data[pos + 1];
                const std::uint8_t index = _data[pos + 2];
                if (d.global == recordMessage && _developerFields[index]) {
                    const DeveloperField &field = (*_developerFields[index])[number];
                    if (field.generation == _generation && field.power)
                        assign(RecordDeveloperPower, d.size, size, field.baseType);
                }
                d.size += size;
            }
        }
        _definitions[local] = d;
        return pos;
    }

    std::size_t decodeData(unsigned local, std::size_t pos, std::size_t end, std::optional<std::uint32_t> headerTimestamp)
    {
        const Definition &d = _definitions[local];
        if (!d.defined)
            fail("data message of undefined local type " + std::to_string(local) + " at byte " + std::to_string(pos - 1));
        if (end - pos < d.size)
            fail("data message runs past the data at byte " + std::to_string(pos - 1));
        const unsigned char *message = _data + pos;

        std::optional<std::uint32_t> timestamp = headerTimestamp;
        if (const std::optional<double> value = readSlot(d.timestamp, message, d.bigEndian);
            value && *value >= 0 && *value <= 4294967295.0)
            timestamp = static_cast<std::uint32_t>(*value);
        if (timestamp)
            _lastTimestamp = *timestamp;

        if (d.global == recordMessage) {
            FitRecord record;
            record.timestamp = timestamp;
            record.positionLat = readSlot(d.slots[RecordLat], message, d.bigEndian);
            record.positionLong = readSlot(d.slots[RecordLong], message, d.bigEndian);
            record.power = readSlot(d.slots[RecordPower], message, d.bigEndian);
            if (!record.power)
                record.power = readSlot(d.slots[RecordDeveloperPower], message, d.bigEndian);
            if (const std::optional<double> distance = readSlot(d.slots[RecordDistance], message, d.bigEndian))
                record.distance = *distance / 100;
            _sink.record(record);
        } else if (d.global == fieldDescriptionMessage) {
            describeDeveloperField(d, message);
        }
        return pos + d.size;
    }

    void describeDeveloperField(const Definition &d, const unsigned char *message)
    {
        const auto index = readSlot(d.slots[DescriptionDeveloperIndex], message, d.bigEndian);
        const auto number = readSlot(d.slots[DescriptionFieldNumber], message, d.bigEndian);
        const auto baseType = readSlot(d.slots[DescriptionBaseType], message, d.bigEndian);
        // Written so that NaN (a float field) fails too: as an index it made
        // the cast below undefined and the table's slot anywhere.
        const auto isByte = [](const std::optional<double> &value) { return value && *value >= 0 && *value <= 255; };
        if (!isByte(index) || !isByte(number) || !isByte(baseType))
            return;
        const auto nativeMessage = readSlot(d.slots[DescriptionNativeMessage], message, d.bigEndian);
        const auto nativeField = readSlot(d.slots[DescriptionNativeField], message, d.bigEndian);
        std::unique_ptr<DeveloperFieldPage> &page = _developerFields[static_cast<unsigned>(*index)];
        if (!page)
            page = std::make_unique<DeveloperFieldPage>();
        DeveloperField &field = (*page)[static_cast<unsigned>(*number)];
        field.generation = _generation;
        field.baseType = static_cast<std::uint8_t>(*baseType);
        field.power = nativeField && *nativeField == nativePowerField
            && (!nativeMessage || *nativeMessage == recordMessage);
    }

    const unsigned char *_data;
    std::size_t _size;
    FitRecordSink &_sink;
    std::array<Definition, 16> _definitions{};
    std::array<std::unique_ptr<DeveloperFieldPage>, 256> _developerFields; // by developer data index
    std::uint32_t _generation = 0; // of the chained file being read
    std::optional<std::uint32_t> _lastTimestamp; // the reference of compressed timestamps
    std::uint16_t _crc = 0;
    std::size_t _crcPos = 0;
};

} // namespace

void decodeFit(std::span<const std::byte> bytes, FitRecordSink &sink)
{
    Decoder(bytes, sink).run();
}

std::uint16_t fitCrc(std::span<const std::byte> bytes, std::uint16_t crc)
{
    return crcUpdate(crc, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

} // namespace kestrowan
