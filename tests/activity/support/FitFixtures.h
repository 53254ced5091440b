#pragma once

// Small FIT files, each showing one behaviour of the reader, written with the
// test encoder. The FIT tests read them, and the fuzzer starts from them.

#include "FitEncoder.h"

#include <limits>
#include <string>
#include <vector>

namespace kestrowan::fit::fixtures {

using Bytes = std::vector<std::uint8_t>;

// 2024-05-01 08:00:00 UTC.
inline constexpr std::int64_t startUnix = 1714550400;
inline const std::uint32_t start = fitTime(startUnix);

inline void writeFileId(FitWriter &w, std::uint8_t local = 15)
{
    w.define(local, msg::fileId, {{0, 1, Enum}, {1, 2, Uint16}, {4, 4, Uint32}});
    w.data(local, {4u, 1u, start});
}

// Ten records a second apart along a meridian: time, position, distance and
// power 200..209 W.
inline FitWriter rideWriter(bool bigEndian = false)
{
    FitWriter w;
    writeFileId(w);
    defineRecord(w, 0, bigEndian);
    for (unsigned i = 0; i < 10; ++i)
        writeRecord(w, {start + i, 55.75 + i * 0.0001, 37.62, i * 10.0, static_cast<std::uint16_t>(200 + i)});
    return w;
}

inline Bytes ride() { return rideWriter().file(); }
inline Bytes rideHeader12() { return rideWriter().file(12); }
inline Bytes rideHeaderCrcZero() { return rideWriter().file(14, false); }
inline Bytes rideBigEndian() { return rideWriter(true).file(); }

// Records that take their time from compressed-timestamp headers: a full
// timestamp ending in 30 (low five bits) on an event, then offsets 31, 0 (the
// 32-second roll-over) and 5: the records fall at +1, +2 and +7 s.
inline Bytes compressedTimestamps()
{
    FitWriter w;
    writeFileId(w, 15);
    const std::uint32_t reference = (start & ~0x1Fu) + 30;
    w.define(2, 21, {{253, 4, Uint32}, {0, 1, Enum}, {1, 1, Enum}});
    w.data(2, {reference, 0u, 0u});
    w.define(1, msg::record, {{0, 4, Sint32}, {1, 4, Sint32}, {7, 2, Uint16}});
    w.compressed(1, 31, {semicircles(50.0), semicircles(8.0), 100u});
    w.compressed(1, 0, {semicircles(50.001), semicircles(8.0), 110u});
    w.compressed(1, 5, {semicircles(50.002), semicircles(8.0), 120u});
    return w.file();
}

// Compressed timestamps before any full one have no reference, so they give
// no instant; with `thenFull`, a record with a full timestamp follows, which
// must not be measured against them (that span would be decades).
inline Bytes compressedWithoutReference(bool thenFull = false)
{
    FitWriter w;
    w.define(0, msg::record, {{7, 2, Uint16}});
    w.compressed(0, 3, {150u});
    w.compressed(0, 10, {160u});
    if (thenFull) {
        w.define(1, msg::record, {{253, 4, Uint32}, {7, 2, Uint16}});
        w.data(1, {start, 170u});
        w.compressed(0, static_cast<std::uint8_t>((start + 4) & 0x1Fu), {180u});
    }
    return w.file();
}

// A power meter that records power only as a developer field described as
// native field 7 of the record message, beside two developer fields that are
// not power: one of another native message, one without a native field.
inline Bytes developerPower()
{
    FitWriter w;
    writeFileId(w);
    w.define(14, msg::developerDataId, {{3, 1, Uint8}});
    w.data(14, {0u});
    w.define(13, msg::fieldDescription, {{0, 1, Uint8}, {1, 1, Uint8}, {2, 1, Uint8}, {14, 2, Uint16}, {15, 1, Uint8}});
    w.data(13, {0u, 0u, unsigned(Uint16), unsigned(msg::record), 7u});   // power
    w.data(13, {0u, 1u, unsigned(Uint16), 19u, 7u});                   // a lap's field 7
    w.data(13, {0u, 2u, unsigned(Uint32), Value(), Value()});           // no native field
    // Developer fields in an order different from their numbers, and one of
    // an odd size, to check that they are skipped by their declared sizes.
    w.define(0, msg::record, {{253, 4, Uint32}, {0, 4, Sint32}, {1, 4, Sint32}},
             {{2, 4, 0}, {1, 2, 0}, {0, 2, 0}});
    for (unsigned i = 0; i < 3; ++i)
        w.data(0, {start + i, semicircles(60.0 + i * 0.001), semicircles(30.0)},
               {{Uint32, 999u}, {Uint16, 888u}, {Uint16, 300u + 10 * i}});
    w.data(0, {start + 3, semicircles(60.003), semicircles(30.0)},
           {{Uint32, 999u}, {Uint16, 888u}, {Uint16, Value()}});
    // Native power, when valid, wins over the developer field.
    w.define(1, msg::record, {{253, 4, Uint32}, {7, 2, Uint16}}, {{0, 2, 0}});
    w.data(1, {start + 4, 250u}, {{Uint16, 500u}});
    w.data(1, {start + 5, Value()}, {{Uint16, 330u}});
    return w.file();
}

// Developer field descriptions whose data index or field number is a float32
// NaN, which describe nothing, before a proper description of power.
inline Bytes developerDescriptionsOfNaN()
{
    FitWriter w;
    writeFileId(w);
    const unsigned nan = bitsOf(std::numeric_limits<float>::quiet_NaN());
    w.define(13, msg::fieldDescription, {{0, 4, Float32}, {1, 4, Float32}, {2, 1, Uint8}, {15, 1, Uint8}});
    w.data(13, {nan, bitsOf(1.0f), unsigned(Uint16), 7u});
    w.data(13, {bitsOf(0.0f), nan, unsigned(Uint16), 7u});
    w.data(13, {bitsOf(0.0f), bitsOf(0.0f), unsigned(Uint16), 7u});
    // Field 1 of index 0 first: a NaN index taken as 0 would make it power.
    w.define(0, msg::record, {{253, 4, Uint32}}, {{1, 2, 0}, {0, 2, 0}});
    w.data(0, {start}, {{Uint16, 999u}, {Uint16, 300u}});
    return w.file();
}

// Two files back to back, the second with a 12-byte header and its own
// definitions; the last record is an hour after the first.
inline Bytes chained()
{
    FitWriter first;
    writeFileId(first);
    defineRecord(first, 0);
    for (unsigned i = 0; i < 3; ++i)
        writeRecord(first, {start + i, 55.75 + i * 0.0001, 37.62, i * 10.0, 200});
    FitWriter second;
    defineRecord(second, 3);
    for (unsigned i = 0; i < 2; ++i)
        writeRecord(second, {start + 3600 + i, 55.8 + i * 0.0001, 37.62, 20.0 + i * 10, 210}, 3);
    Bytes bytes = first.file();
    const Bytes more = second.file(12);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Three files back to back whose records all carry developer field 0 of
// developer 0: the first and the third describe it as power, the second does
// not, so its record has no power (a description ends with its file).
inline Bytes chainedDeveloperPower()
{
    auto file = [](bool described, std::uint32_t time, unsigned watts) {
        FitWriter w;
        if (described) {
            w.define(13, msg::fieldDescription, {{0, 1, Uint8}, {1, 1, Uint8}, {2, 1, Uint8}, {15, 1, Uint8}});
            w.data(13, {0u, 0u, unsigned(Uint16), 7u});
        }
        w.define(0, msg::record, {{253, 4, Uint32}}, {{0, 2, 0}});
        w.data(0, {time}, {{Uint16, watts}});
        return w.file(12);
    };
    Bytes bytes = file(true, start, 300);
    for (const Bytes &more : {file(false, start + 1, 400), file(true, start + 2, 500)})
        bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Distances of 0 m, 1,000.5 m and 900 m with timestamps and no positions.
inline Bytes distances()
{
    FitWriter w;
    w.define(0, msg::record, {{253, 4, Uint32}, {5, 4, Uint32}});
    w.data(0, {start, 0u});
    w.data(0, {start + 1, 100050u});
    w.data(0, {start + 2, 90000u});
    return w.file();
}

// Time and power without positions; with and without distance fields.
inline Bytes timeAndPower(bool withDistance)
{
    FitWriter w;
    writeFileId(w);
    defineRecord(w);
    for (unsigned i = 0; i < 5; ++i)
        writeRecord(w, {start + 2 * i, std::nullopt, std::nullopt,
                        withDistance ? std::optional(i * 5.0) : std::nullopt, static_cast<std::uint16_t>(100 * i)});
    return w.file();
}

// Positions only: no time, no power, no distance. 90° is a whole number of
// semicircles, so the length is exactly that of (0, 0) to (0, 90).
inline Bytes positionsOnly()
{
    FitWriter w;
    w.define(0, msg::record, {{0, 4, Sint32}, {1, 4, Sint32}});
    w.data(0, {semicircles(0.0), semicircles(0.0)});
    w.data(0, {semicircles(0.0), semicircles(90.0)});
    return w.file();
}

// Heart rate and cadence only.
inline Bytes heartRateAndCadence()
{
    FitWriter w;
    writeFileId(w);
    w.define(0, msg::record, {{3, 1, Uint8}, {4, 1, Uint8}});
    for (unsigned i = 0; i < 5; ++i)
        w.data(0, {120u + i, 85u});
    return w.file();
}

// Distance values alone.
inline Bytes distanceOnly()
{
    FitWriter w;
    w.define(0, msg::record, {{5, 4, Uint32}});
    w.data(0, {1000u});
    w.data(0, {2000u});
    return w.file();
}

// A file id and nothing else.
inline Bytes noRecords()
{
    FitWriter w;
    writeFileId(w);
    return w.file();
}

// Every field of interest holding its invalid value in some record; only the
// valid ones count: two points, two timestamps (elapsed 10 s), one power and
// a distance of 200 m.
inline Bytes invalidValues()
{
    FitWriter w;
    defineRecord(w);
    w.data(0, {start, semicircles(45.0), semicircles(7.0), 10000u, 50u});
    w.data(0, {Value(), Value(), semicircles(7.0), 20000u, Value()});    // no latitude, no time, no power
    w.data(0, {start + 10, semicircles(45.001), Value(), Value(), Value()}); // no longitude, no distance
    w.data(0, {Value(), semicircles(45.002), semicircles(7.0), Value(), Value()});
    return w.file();
}

// Fields in unusual layouts: positions as two-element arrays (the first
// element counts), power as uint8, distance as sint32 (a negative one is
// ignored), a second power as float32.
inline Bytes oddLayouts()
{
    FitWriter w;
    w.define(0, msg::record, {{253, 4, Uint32}, {0, 8, Sint32}, {1, 8, Sint32}, {7, 1, Uint8}, {5, 4, Sint32}});
    w.data(0, {start, {semicircles(1.0), semicircles(5.0)}, {semicircles(2.0), semicircles(6.0)}, 200u, 100000});
    w.data(0, {start + 1, {semicircles(1.001)}, {semicircles(2.0)}, 201u, -500000});
    w.define(1, msg::record, {{253, 4, Uint32}, {7, 4, Float32}});
    w.data(1, {start + 2, bitsOf(123.5f)});
    return w.file();
}

// Power as float32 at the largest value taken, just beyond it and far beyond.
inline Bytes absurdPowers()
{
    FitWriter w;
    w.define(0, msg::record, {{253, 4, Uint32}, {7, 4, Float32}});
    w.data(0, {start, bitsOf(100000.0f)});
    w.data(0, {start + 1, bitsOf(100000.0078125f)}); // the next float32
    w.data(0, {start + 2, bitsOf(1e30f)});
    w.data(0, {start + 3, bitsOf(250.0f)});
    return w.file();
}

// Positions at and just beyond the limits: 2^30 semicircles is exactly 90°.
inline Bytes positionBounds()
{
    FitWriter w;
    w.define(0, msg::record, {{253, 4, Uint32}, {0, 4, Sint32}, {1, 4, Sint32}});
    w.data(0, {start, 1u << 30, static_cast<std::int64_t>(-2147483648LL)}); // 90, -180
    w.data(0, {start + 1, (1u << 30) + 1, 0u});                               // beyond 90
    w.data(0, {start + 2, -(1 << 30), 0u});                                    // -90
    return w.file();
}

// Broken files, every one a decoder failure.
inline Bytes truncated()
{
    Bytes b = ride();
    b.pop_back();
    return b;
}

inline Bytes wrongFileCrc()
{
    Bytes b = ride();
    b.back() ^= 0x01;
    return b;
}

// The ten records of ride() padded to 2 MiB of data, a file large enough
// for its CRC to be computed alongside the decoding.
inline Bytes largeRide()
{
    FitWriter w = rideWriter();
    w.padTo(2 * 1024 * 1024);
    return w.file();
}

// A large ride whose byte `fromEnd` bytes before the end is changed: 1 and 2
// are the file CRC, 3 is the last byte of data (in a message the reader
// skips).
inline Bytes largeRideChanged(std::size_t fromEnd)
{
    Bytes b = largeRide();
    b[b.size() - fromEnd] ^= 0x01;
    return b;
}

inline Bytes wrongHeaderCrc()
{
    Bytes b = ride();
    b[12] ^= 0x01;
    // The file CRC covers the header; keep it right so that only the header
    // CRC is wrong.
    const std::uint16_t crc = crc16(b.data(), b.size() - 2);
    b[b.size() - 2] = static_cast<std::uint8_t>(crc);
    b[b.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
    return b;
}

inline Bytes undefinedLocalType()
{
    FitWriter w = rideWriter();
    w.raw({0x05, 0x00});
    return w.file();
}

inline Bytes messagePastData()
{
    FitWriter w = rideWriter();
    w.raw({0x00, 0x01, 0x02}); // a record whose definition needs 18 bytes
    return w.file();
}

inline Bytes unknownByteOrder()
{
    FitWriter w;
    w.raw({0x40, 0x00, 0x02, 0x14, 0x00, 0x01, 0x07, 0x02, 0x84, 0x00, 0x64, 0x00});
    return w.file();
}

inline Bytes trailingBytes()
{
    Bytes b = ride();
    b.insert(b.end(), {0x00, 0x01, 0x02});
    return b;
}

inline Bytes header16()
{
    Bytes b = ride();
    b[0] = 16;
    b.insert(b.begin() + 14, {0x00, 0x00});
    return b;
}

inline Bytes corruptSecondHeader()
{
    Bytes b = ride();
    Bytes second = noRecords();
    second[9] = 'f';
    b.insert(b.end(), second.begin(), second.end());
    return b;
}

struct Named {
    std::string name;
    Bytes bytes;
};

// Every fixture, for seeding the fuzzer.
inline std::vector<Named> all()
{
    return {
        {"ride", ride()},
        {"ride-header12", rideHeader12()},
        {"ride-header-crc-zero", rideHeaderCrcZero()},
        {"ride-big-endian", rideBigEndian()},
        {"compressed-timestamps", compressedTimestamps()},
        {"compressed-without-reference", compressedWithoutReference()},
        {"developer-power", developerPower()},
        {"chained", chained()},
        {"chained-developer-power", chainedDeveloperPower()},
        {"distances", distances()},
        {"time-power-distance", timeAndPower(true)},
        {"time-power", timeAndPower(false)},
        {"positions-only", positionsOnly()},
        {"heart-rate-cadence", heartRateAndCadence()},
        {"distance-only", distanceOnly()},
        {"no-records", noRecords()},
        {"invalid-values", invalidValues()},
        {"odd-layouts", oddLayouts()},
        {"position-bounds", positionBounds()},
        {"truncated", truncated()},
        {"wrong-file-crc", wrongFileCrc()},
        {"wrong-header-crc", wrongHeaderCrc()},
        {"undefined-local-type", undefinedLocalType()},
        {"message-past-data", messagePastData()},
        {"unknown-byte-order", unknownByteOrder()},
        {"trailing-bytes", trailingBytes()},
        {"header16", header16()},
        {"corrupt-second-header", corruptSecondHeader()},
    };
}

} // namespace kestrowan::fit::fixtures
