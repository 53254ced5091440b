#pragma once

// Our own decoder of the FIT protocol (the binary activity format of cycling
// computers). It walks the bytes in place, one pass, and hands the fields of
// every record message to a sink; it allocates nothing per message or field.
//
// What it decodes:
// - one or more FIT files chained back to back, each a 12- or 14-byte header,
//   its data records and a 2-byte CRC; any other header size, a missing ".FIT"
//   signature, a header CRC that is neither 0 nor right, a file CRC that is not
//   right, a file cut short, bytes after the last file that do not form another
//   one, a data message whose local type has no definition, an unknown byte
//   order and a message that runs past the end of the file's data all fail the
//   whole decode with a FitDecodeError;
// - definition messages in either byte order, with or without developer
//   fields; normal and compressed-timestamp record headers;
// - field values of every base type, with each type's invalid value read as
//   absent. A field stored as an array gives its first element. A field whose
//   size is not a whole number of its base type's elements, or whose base type
//   is a string, byte array or unknown, has no numeric value;
// - of the record message: position, time, power, distance, heart rate,
//   cadence, speed and altitude (their "enhanced" forms first) and
//   temperature; of the session and lap messages, the device's totals; of
//   the event message, the timer's starts and stops; every other message is
//   skipped by its size;
// - developer fields are skipped by their declared size, and each chained
//   file starts with no definitions, no developer descriptions and no
//   timestamp reference.
//
// Choices where the protocol leaves room, made so that riders get true
// figures:
// - a record with a compressed-timestamp header has a timestamp: the 5-bit
//   offset applied to the last full timestamp (field 253) of any earlier
//   message of the same file, rolling over every 32 s. Before any full
//   timestamp there is no reference and the record has no timestamp: a
//   reference of 0 would date it to 1989, and a full timestamp later in the
//   file would turn the elapsed time into decades;
// - a developer field whose field description names a native field of the
//   record message that is read here (power meters and pods that record
//   power or heart rate only that way) counts as that field when the record
//   has no valid native value of it, scaled by the description's own scale
//   and offset. A description that names another native message does not
//   count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "Ride.h"

namespace kestrowan {

// A file the decoder cannot read. Its message is for logs and developers; the
// user sees a general text.
class FitDecodeError : public std::runtime_error {
public:
    explicit FitDecodeError(const std::string &message) : std::runtime_error(message) {}
};

// The fields of one record message (global message number 20), each absent
// when the definition lacks it or it holds its base type's invalid value. Raw
// stored units, already scaled to those named.
struct FitRecord {
    std::optional<double> positionLat;  // semicircles
    std::optional<double> positionLong; // semicircles
    std::optional<std::uint32_t> timestamp; // seconds since 1989-12-31 00:00 UTC
    std::optional<double> power;    // watts
    std::optional<double> distance; // metres
    std::optional<double> heartRate;   // beats per minute
    std::optional<double> cadence;     // revolutions per minute
    std::optional<double> speed;       // m/s
    std::optional<double> altitude;    // metres
    std::optional<double> temperature; // °C
};

// A session (18) or lap (19) message: its end (timestamp), start and sport
// as stored, and the device's totals in SI units (startSeconds left absent).
struct FitTotals {
    std::optional<std::uint32_t> timestamp;
    std::optional<std::uint32_t> startTime;
    std::optional<unsigned> sport;
    DeviceTotals totals;
};

class FitRecordSink {
public:
    virtual void record(const FitRecord &record) = 0;
    virtual void session(const FitTotals &) {}
    virtual void lap(const FitTotals &) {}
    // A timer event (event 0): started, or stopped in any of its ways.
    virtual void timer(std::uint32_t /*timestamp*/, bool /*running*/) {}

protected:
    ~FitRecordSink() = default;
};

// Decodes the whole of `bytes` and calls the sink for every record, session,
// lap and timer event in file order. Throws FitDecodeError; the sink has then seen only part of
// the file and its results must be dropped.
void decodeFit(std::span<const std::byte> bytes, FitRecordSink &sink);

// The FIT CRC-16 (reflected polynomial 0xA001, initial value 0) of `bytes`,
// continued from `crc`.
std::uint16_t fitCrc(std::span<const std::byte> bytes, std::uint16_t crc = 0);

} // namespace kestrowan
