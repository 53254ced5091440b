#include "FitDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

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
    // Table k holds the CRC of byte b followed by k zero bytes, built by pushing one more zero
    // byte through table k - 1. This lets one step combine eight bytes that stand at different
    // distances from its end.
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
        // The 16-bit CRC overlaps only the first two bytes. p[0] has seven bytes after it in this
        // step and so uses t[7], while p[7] has none and uses t[0].
        const unsigned x = crc ^ (p[0] | (p[1] << 8));
        crc = static_cast<std::uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][p[2]] ^ t[4][p[3]]
                                         ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        n -= 8;
    }
    // The remaining zero to seven bytes go one at a time. Both loops compute the same CRC, so the
    // points where callers split the data do not change the result.
    while (n--)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

constexpr std::uint16_t sessionMessage = 18;
constexpr std::uint16_t lapMessage = 19;
constexpr std::uint16_t recordMessage = 20;
constexpr std::uint16_t eventMessage = 21;
constexpr std::uint16_t fieldDescriptionMessage = 206;
constexpr std::uint8_t timestampField = 253;

// Base types by their number (the low five bits of the base-type byte).
enum class Kind : std::uint8_t { None, Unsigned, Signed, Float };
struct BaseType {
    Kind kind;
    std::uint8_t size;
    bool zeroInvalid; // the "z" types: 0 is invalid, not all ones
};
// Indexed by the low five bits, so the row order is fixed: 0x84 & 0x1F = 4 selects uint16. Rows
// with Kind::None yield no slot.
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
    double scale = 1.0; // the value is the stored number / scale - valueOffset
    double valueOffset = 0.0;
};

FieldSlot slotFor(std::uint32_t offset, std::uint8_t fieldSize, std::uint8_t baseTypeByte, double scale = 1.0,
                  double valueOffset = 0.0)
{
    FieldSlot slot;
    slot.scale = scale;
    slot.valueOffset = valueOffset;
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

// The copy through memcpy is needed because fields may start at any address, where a direct load
// could be misaligned. Bytes are swapped only when the file's order differs from the machine's.
// The caller must have checked that sizeof(T) bytes are there.
template <typename T>
T load(const unsigned char *p, bool bigEndian)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    if (bigEndian != (std::endian::native == std::endian::big))
        value = swapBytes(value);
    return value;
}

// `size` must be 1, 2, 4 or 8; anything else would fall into the eight-byte read.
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
    // Must come before the read: size 0 would otherwise load eight bytes at offset 0.
    if (slot.size == 0)
        return std::nullopt;
    // Stays inside the message because slotFor accepts only fields that hold a whole element, and
    // decodeData has checked the definition's full size against the data.
    const std::uint64_t raw = readUnsigned(message + slot.offset, slot.size, bigEndian);
    // Compared as raw bits, before any sign extension or conversion, in the same form in which
    // slotFor stored the pattern.
    if (raw == slot.invalid)
        return std::nullopt;
    switch (slot.kind) {
    case Kind::Unsigned:
        return static_cast<double>(raw);
    case Kind::Signed: {
        // Moves the value's sign bit to bit 63 and shifts back arithmetically. For sint16 0xFFFE
        // the shift is 48 and the result is -2.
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

// The value in the units the slot's scale and offset give. Dividing by 1 and
// subtracting 0 leave a number as it is.
[[gnu::always_inline]] inline std::optional<double> readScaled(const FieldSlot &slot, const unsigned char *message,
                                                              bool bigEndian)
{
    std::optional<double> value = readSlot(slot, message, bigEndian);
    if (value && slot.scale != 1.0)
        *value /= slot.scale;
    if (value && slot.valueOffset != 0.0)
        *value -= slot.valueOffset;
    return value;
}

// Roles of the slots of a definition; which ones apply depends on the message.
// Each message's roles are numbered from 0 and share the definition's slots.
enum RecordRole : std::uint8_t {
    RecordLat,
    RecordLong,
    RecordAltitude,
    RecordHeartRate,
    RecordCadence,
    RecordDistance,
    RecordSpeed,
    RecordPower,
    RecordTemperature,
    RecordEnhancedSpeed,
    RecordEnhancedAltitude,
    RecordNativeRoles,
    // A developer field that stands for the native field of role r sits at
    // RecordNativeRoles + r.
    RecordRoles = 2 * RecordNativeRoles,
};

enum DescriptionRole : std::uint8_t {
    DescriptionDeveloperIndex,
    DescriptionFieldNumber,
    DescriptionBaseType,
    DescriptionScale,
    DescriptionOffset,
    DescriptionNativeMessage,
    DescriptionNativeField,
};

enum EventRole : std::uint8_t { EventEvent, EventType };

constexpr std::uint8_t noRole = 0xFF;

struct NativeField {
    std::uint8_t number;
    std::uint8_t role;
    double scale;
    double offset;
};

constexpr NativeField recordFields[] = {
    {0, RecordLat, 1, 0},          {1, RecordLong, 1, 0},       {2, RecordAltitude, 5, 500},
    {3, RecordHeartRate, 1, 0},    {4, RecordCadence, 1, 0},    {5, RecordDistance, 100, 0},
    {6, RecordSpeed, 1000, 0},     {7, RecordPower, 1, 0},      {13, RecordTemperature, 1, 0},
    {73, RecordEnhancedSpeed, 1000, 0}, {78, RecordEnhancedAltitude, 5, 500},
};

// A total of the session or lap message, as the member of DeviceTotals it
// fills. Where a plain and an "enhanced" field fill the same member, the
// enhanced one comes later in the list and wins when valid.
struct TotalField {
    std::uint8_t number;
    std::optional<double> DeviceTotals::*member;
    double scale;
};

using T = DeviceTotals;
constexpr TotalField sessionFields[] = {
    {7, &T::elapsedSeconds, 1000},  {8, &T::timerSeconds, 1000},    {9, &T::distanceMeters, 100},
    {11, &T::calories, 1},          {14, &T::avgSpeed, 1000},       {15, &T::maxSpeed, 1000},
    {16, &T::avgHeartRate, 1},      {17, &T::maxHeartRate, 1},      {18, &T::avgCadence, 1},
    {19, &T::maxCadence, 1},        {20, &T::avgPower, 1},          {21, &T::maxPower, 1},
    {22, &T::ascentMeters, 1},      {23, &T::descentMeters, 1},     {34, &T::normalizedPower, 1},
    {48, &T::workJoules, 1},        {57, &T::avgTemperature, 1},    {58, &T::maxTemperature, 1},
    {59, &T::movingSeconds, 1000},  {150, &T::minTemperature, 1},   {124, &T::avgSpeed, 1000},
    {125, &T::maxSpeed, 1000},
};
constexpr TotalField lapFields[] = {
    {7, &T::elapsedSeconds, 1000},  {8, &T::timerSeconds, 1000},    {9, &T::distanceMeters, 100},
    {11, &T::calories, 1},          {13, &T::avgSpeed, 1000},       {14, &T::maxSpeed, 1000},
    {15, &T::avgHeartRate, 1},      {16, &T::maxHeartRate, 1},      {17, &T::avgCadence, 1},
    {18, &T::maxCadence, 1},        {19, &T::avgPower, 1},          {20, &T::maxPower, 1},
    {21, &T::ascentMeters, 1},      {22, &T::descentMeters, 1},     {33, &T::normalizedPower, 1},
    {41, &T::workJoules, 1},        {50, &T::avgTemperature, 1},    {51, &T::maxTemperature, 1},
    {52, &T::movingSeconds, 1000},  {110, &T::avgSpeed, 1000},      {111, &T::maxSpeed, 1000},
};
constexpr std::size_t totalRoles = std::max(std::size(sessionFields), std::size(lapFields));
// The start time and the sport follow the totals among the slots.
constexpr std::uint8_t TotalsStartTime = totalRoles;
constexpr std::uint8_t TotalsSport = totalRoles + 1;
constexpr std::size_t RoleCount = std::max<std::size_t>(RecordRoles, totalRoles + 2);

// Field number to role, per message, looked up once per field definition.
using RoleTable = std::array<std::uint8_t, 256>;

constexpr RoleTable recordRoles()
{
    RoleTable table{};
    table.fill(noRole);
    for (const NativeField &f : recordFields)
        table[f.number] = f.role;
    return table;
}

template <std::size_t N>
constexpr RoleTable totalRolesOf(const TotalField (&fields)[N], std::uint8_t sportField)
{
    RoleTable table{};
    table.fill(noRole);
    for (std::size_t i = 0; i < N; ++i)
        table[fields[i].number] = static_cast<std::uint8_t>(i);
    table[2] = TotalsStartTime;
    table[sportField] = TotalsSport;
    return table;
}

constexpr RoleTable descriptionRoles()
{
    RoleTable table{};
    table.fill(noRole);
    table[0] = DescriptionDeveloperIndex;
    table[1] = DescriptionFieldNumber;
    table[2] = DescriptionBaseType;
    table[6] = DescriptionScale;
    table[7] = DescriptionOffset;
    table[14] = DescriptionNativeMessage;
    table[15] = DescriptionNativeField;
    return table;
}

constexpr RoleTable eventRoles()
{
    RoleTable table{};
    table.fill(noRole);
    table[0] = EventEvent;
    table[1] = EventType;
    return table;
}

constexpr RoleTable recordRoleTable = recordRoles();
constexpr RoleTable sessionRoleTable = totalRolesOf(sessionFields, 5);
constexpr RoleTable lapRoleTable = totalRolesOf(lapFields, 25);
constexpr RoleTable descriptionRoleTable = descriptionRoles();
constexpr RoleTable eventRoleTable = eventRoles();

const RoleTable *rolesOf(std::uint16_t global)
{
    switch (global) {
    case recordMessage: return &recordRoleTable;
    case sessionMessage: return &sessionRoleTable;
    case lapMessage: return &lapRoleTable;
    case eventMessage: return &eventRoleTable;
    case fieldDescriptionMessage: return &descriptionRoleTable;
    default: return nullptr;
    }
}

struct Definition {
    bool defined = false;
    bool bigEndian = false;
    std::uint16_t global = 0;
    std::uint32_t size = 0;
    bool hasChannels = false;   // a record with any channel beyond position, time, power and distance
    bool hasStandIns = false;   // a record with developer fields standing for native ones
    // Kept apart from the role slots since field 253 is looked for in messages of every global
    // number, not only in records.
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
    std::uint8_t role = noRole; // the record role of the native field it stands for
    double scale = 1.0;
    double offset = 0.0;
};
using DeveloperFieldPage = std::array<DeveloperField, 256>;

// The CRC of a chained file's bytes. For a large file it is computed on a
// thread of its own while the decoder reads the messages: over 32 MB it takes
// about as long as a sixth of the parse. Stopped early when the decoding
// fails, since the result is then not asked for.
class FileCrc {
public:
    FileCrc(const unsigned char *data, std::size_t size)
    {
        constexpr std::size_t worthAThread = 1024 * 1024;
        if (size >= worthAThread) {
            try {
                _thread = std::thread([this, data, size] {
                    constexpr std::size_t step = 64 * 1024;
                    for (std::size_t at = 0; at < size && !_stop.load(std::memory_order_relaxed); at += step)
                        _crc = crcUpdate(_crc, data + at, std::min(step, size - at));
                });
                return;
            } catch (const std::system_error &) {
                // No thread: computed here.
            }
        }
        _crc = crcUpdate(0, data, size);
    }
    ~FileCrc()
    {
        _stop.store(true, std::memory_order_relaxed);
        if (_thread.joinable())
            _thread.join();
    }
    FileCrc(const FileCrc &) = delete;
    FileCrc &operator=(const FileCrc &) = delete;

    std::uint16_t value()
    {
        if (_thread.joinable())
            _thread.join();
        return _crc;
    }

private:
    std::uint16_t _crc = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class Decoder {
public:
    Decoder(std::span<const std::byte> bytes, FitRecordSink &sink)
        : _data(reinterpret_cast<const unsigned char *>(bytes.data())), _size(bytes.size()), _sink(sink)
    {
    }

    void run()
    {
        std::size_t pos = 0;
        // The body runs at least once, so empty input fails as a short header instead of passing
        // as a file without records. Each round moves on by at least 14 bytes, a 12-byte header
        // and the CRC.
        do {
            pos = decodeFile(pos);
        } while (pos < _size);
    }

private:
    [[noreturn]] static void fail(const std::string &message) { throw FitDecodeError(message); }

    // Header fields and CRCs are little-endian whatever byte order the definitions declare.
    // Neither reader checks bounds; the caller does.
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

        for (Definition &definition : _definitions)
            definition.defined = false;
        ++_generation;
        _lastTimestamp.reset();
        FileCrc crc(_data + start, static_cast<std::size_t>(dataEnd) - start);

        decodeRecords(static_cast<std::size_t>(dataStart), static_cast<std::size_t>(dataEnd));

        if (crc.value() != le16(static_cast<std::size_t>(dataEnd)))
            fail("wrong FIT file CRC at byte " + std::to_string(dataEnd));
        return static_cast<std::size_t>(dataEnd) + 2;
    }

    void decodeRecords(std::size_t pos, std::size_t end)
    {
        while (pos < end) {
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
        auto assign = [&](std::size_t role, const FieldSlot &slot) {
            // A field number repeated in one definition: the first one counts.
            if (!seen[role]) {
                seen[role] = true;
                d.slots[role] = slot;
            }
        };
        const RoleTable *roles = rolesOf(d.global);
        for (std::size_t i = 0; i < fieldCount; ++i, pos += 3) {
            const std::uint8_t number = _data[pos];
            const std::uint8_t size = _data[pos + 1];
            const std::uint8_t type = _data[pos + 2];
            if (number == timestampField && !seenTimestamp) {
                seenTimestamp = true;
                d.timestamp = slotFor(d.size, size, type);
            }
            if (roles && (*roles)[number] != noRole) {
                const std::uint8_t role = (*roles)[number];
                double scale = 1.0, offset = 0.0;
                if (d.global == recordMessage) {
                    for (const NativeField &f : recordFields)
                        if (f.role == role) {
                            scale = f.scale;
                            offset = f.offset;
                        }
                }
                assign(role, slotFor(d.size, size, type, scale, offset));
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
                    if (field.generation == _generation && field.role != noRole)
                        assign(RecordNativeRoles + field.role,
                               slotFor(d.size, size, field.baseType, field.scale, field.offset));
                }
                d.size += size;
            }
        }
        if (d.global == recordMessage)
            for (std::uint8_t role : {RecordHeartRate, RecordCadence, RecordSpeed, RecordEnhancedSpeed, RecordAltitude,
                                      RecordEnhancedAltitude, RecordTemperature})
                d.hasChannels = d.hasChannels || d.slots[role].size != 0 || d.slots[RecordNativeRoles + role].size != 0;
        if (d.global == recordMessage)
            for (std::size_t role = RecordNativeRoles; role < RecordRoles; ++role)
                d.hasStandIns = d.hasStandIns || d.slots[role].size != 0;
        _definitions[local] = d;
        return pos;
    }

    std::size_t decodeData(unsigned local, std::size_t pos, std::size_t end,
                           const std::optional<std::uint32_t> &headerTimestamp)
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

        switch (d.global) {
        case recordMessage: decodeRecord(d, message, timestamp); break;
        case sessionMessage: _sink.session(decodeTotals(d, message, timestamp, sessionFields)); break;
        case lapMessage: _sink.lap(decodeTotals(d, message, timestamp, lapFields)); break;
        case eventMessage: decodeEvent(d, message, timestamp); break;
        case fieldDescriptionMessage: describeDeveloperField(d, message); break;
        default: break;
        }
        return pos + d.size;
    }

    // A native value of the record, or else the developer field that stands
    // for it.
    [[gnu::always_inline]] static std::optional<double> recordValue(const Definition &d, const unsigned char *message,
                                                                    std::uint8_t role)
    {
        std::optional<double> value = readScaled(d.slots[role], message, d.bigEndian);
        if (!value && d.hasStandIns)
            value = readScaled(d.slots[RecordNativeRoles + role], message, d.bigEndian);
        return value;
    }

    // The time by reference and copied in its parts: an optional passed by
    // value or copied whole is written in two parts and read back as one
    // word, which the processor cannot forward and so stalls on, once per
    // record.
    void decodeRecord(const Definition &d, const unsigned char *message, const std::optional<std::uint32_t> &timestamp)
    {
        FitRecord &record = _record;
        if (timestamp)
            record.timestamp = *timestamp;
        else
            record.timestamp.reset();
        record.positionLat = readSlot(d.slots[RecordLat], message, d.bigEndian);
        record.positionLong = readSlot(d.slots[RecordLong], message, d.bigEndian);
        record.power = recordValue(d, message, RecordPower);
        record.distance = recordValue(d, message, RecordDistance);
        if (d.hasChannels) {
            record.heartRate = recordValue(d, message, RecordHeartRate);
            record.cadence = recordValue(d, message, RecordCadence);
            record.speed = recordValue(d, message, RecordEnhancedSpeed);
            if (!record.speed)
                record.speed = recordValue(d, message, RecordSpeed);
            record.altitude = recordValue(d, message, RecordEnhancedAltitude);
            if (!record.altitude)
                record.altitude = recordValue(d, message, RecordAltitude);
            record.temperature = recordValue(d, message, RecordTemperature);
        } else {
            record.heartRate = record.cadence = record.speed = record.altitude = record.temperature = std::nullopt;
        }
        _sink.record(record);
    }

    template <std::size_t N>
    static FitTotals decodeTotals(const Definition &d, const unsigned char *message,
                                  std::optional<std::uint32_t> timestamp, const TotalField (&fields)[N])
    {
        FitTotals totals;
        totals.timestamp = timestamp;
        for (std::size_t i = 0; i < N; ++i)
            if (const std::optional<double> value = readSlot(d.slots[i], message, d.bigEndian))
                totals.totals.*fields[i].member = *value / fields[i].scale;
        if (const auto start = readSlot(d.slots[TotalsStartTime], message, d.bigEndian);
            start && *start >= 0 && *start <= 4294967295.0)
            totals.startTime = static_cast<std::uint32_t>(*start);
        if (const auto sport = readSlot(d.slots[TotalsSport], message, d.bigEndian); sport && *sport >= 0 && *sport < 256)
            totals.sport = static_cast<unsigned>(*sport);
        return totals;
    }

    void decodeEvent(const Definition &d, const unsigned char *message, std::optional<std::uint32_t> timestamp)
    {
        constexpr double timerEvent = 0;
        const auto event = readSlot(d.slots[EventEvent], message, d.bigEndian);
        const auto type = readSlot(d.slots[EventType], message, d.bigEndian);
        if (!timestamp || !event || *event != timerEvent || !type)
            return;
        // Event types: start 0; stop 1, stop_all 4, stop_disable 8,
        // stop_disable_all 9. The others (markers, the deprecated ones) leave
        // the timer as it is. Compared as read: a file may declare the field
        // as a float, and a value past int's range (or NaN) has no int.
        const double kind = *type;
        if (kind == 0)
            _sink.timer(*timestamp, true);
        else if (kind == 1 || kind == 4 || kind == 8 || kind == 9)
            _sink.timer(*timestamp, false);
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
        const auto scale = readSlot(d.slots[DescriptionScale], message, d.bigEndian);
        const auto offset = readSlot(d.slots[DescriptionOffset], message, d.bigEndian);
        std::unique_ptr<DeveloperFieldPage> &page = _developerFields[static_cast<unsigned>(*index)];
        if (!page)
            page = std::make_unique<DeveloperFieldPage>();
        DeveloperField &field = (*page)[static_cast<unsigned>(*number)];
        field.generation = _generation;
        field.baseType = static_cast<std::uint8_t>(*baseType);
        field.role = noRole;
        if (nativeField && *nativeField >= 0 && *nativeField < 256 && (!nativeMessage || *nativeMessage == recordMessage))
            field.role = recordRoleTable[static_cast<std::size_t>(*nativeField)];
        // Position has no developer form here: its semicircles are read as
        // they are, never scaled.
        if (field.role == RecordLat || field.role == RecordLong)
            field.role = noRole;
        field.scale = scale && *scale != 0 ? *scale : 1.0;
        field.offset = offset ? *offset : 0.0;
    }

    const unsigned char *_data;
    std::size_t _size;
    FitRecordSink &_sink;
    std::array<Definition, 16> _definitions{};
    // Every record message is read into this one, each field set anew: a
    // record made for each message was cleared whole first (160 bytes, with
    // a `rep stos` slower than the reading of all its fields).
    FitRecord _record;
    std::array<std::unique_ptr<DeveloperFieldPage>, 256> _developerFields; // by developer data index
    std::uint32_t _generation = 0; // of the chained file being read
    std::optional<std::uint32_t> _lastTimestamp; // the reference of compressed timestamps
};

} // namespace

void decodeFit(std::span<const std::byte> bytes, FitRecordSink &sink)
{
    Decoder(bytes, sink).run();
}

// Passing one call's result as the next call's `crc` gives the CRC of the joined bytes; an empty
// span returns `crc` unchanged.
std::uint16_t fitCrc(std::span<const std::byte> bytes, std::uint16_t crc)
{
    return crcUpdate(crc, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

} // namespace kestrowan
