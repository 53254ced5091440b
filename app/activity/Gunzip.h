#pragma once

// The gzip layer under the activity readers: bulk exports of ride-sharing
// sites pack every file as .fit.gz, .gpx.gz or .tcx.gz.

#include "LargeMemory.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

namespace kestrowan {

// A gzip stream that zlib cannot unpack: damaged, cut short, or followed by
// bytes that are not another gzip member. The user sees the general text.
class GzipError : public std::runtime_error {
public:
    explicit GzipError(const std::string &message) : std::runtime_error(message) {}
};

struct UnpackedBytes {
    LargeBuffer<std::byte> data;
    std::size_t size = 0;

    std::span<const std::byte> bytes() const { return {data.get(), size}; }
};

// Unpacks a whole gzip file (one member, or several back to back, as gzip
// itself writes and reads them) with zlib, checking each member's CRC.
// Unpacking stops as soon as the bytes pass `maxBytes` or `maxRatio` times
// the packed size, and then throws FormatError with `tooLargeText`; nothing
// beyond that is unpacked. Throws GzipError for a damaged stream.
UnpackedBytes gunzip(std::span<const std::byte> packed, std::size_t maxBytes, std::size_t maxRatio,
                     const std::string &tooLargeText);

} // namespace kestrowan
