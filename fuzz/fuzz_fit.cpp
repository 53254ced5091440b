// Fuzzes the FIT path of parseActivity. Each input is read as it is and, when
// its header or file CRCs are wrong, again with them made right, so that
// mutations reach the decoding of definitions and messages instead of stopping
// at the checksum. Inputs may stand for larger ones (Expand.h).
// Any outcome but a crash, a sanitizer report or a leak is fine.

#include "Expand.h"
#include "FitDecoder.h"
#include "ParseActivity.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void parse(std::span<const std::byte> bytes)
{
    try {
        (void)kestrowan::parseActivity("fuzz.fit", bytes);
    } catch (const std::exception &) {
        // refusals of every kind are expected
    }
}

// Writes the CRCs of every chained file whose header announces data inside
// the input.
std::vector<std::uint8_t> withRightCrcs(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> b(data, data + size);
    std::size_t start = 0;
    while (size - start >= 12) {
        const std::size_t headerSize = b[start];
        if (headerSize != 12 && headerSize != 14)
            break;
        if (size - start < headerSize)
            break;
        auto crc = [&](std::size_t from, std::size_t n) {
            return kestrowan::fitCrc(std::as_bytes(std::span(b.data() + from, n)));
        };
        if (headerSize == 14) {
            const std::uint16_t headerCrc = crc(start, 12);
            b[start + 12] = static_cast<std::uint8_t>(headerCrc);
            b[start + 13] = static_cast<std::uint8_t>(headerCrc >> 8);
        }
        std::uint32_t dataSize;
        std::memcpy(&dataSize, b.data() + start + 4, 4);
        const std::size_t end = start + headerSize + dataSize;
        if (dataSize > size || end + 2 > size)
            break;
        const std::uint16_t fileCrc = crc(start, end - start);
        b[end] = static_cast<std::uint8_t>(fileCrc);
        b[end + 1] = static_cast<std::uint8_t>(fileCrc >> 8);
        start = end + 2;
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> storage;
    const std::span<const std::uint8_t> bytes = kestrowan::fuzzing::expanded(std::span(data, size), storage);
    parse(std::as_bytes(bytes));
    const std::vector<std::uint8_t> fixed = withRightCrcs(bytes.data(), bytes.size());
    if (!std::equal(fixed.begin(), fixed.end(), bytes.begin()))
        parse(std::as_bytes(std::span(fixed.data(), fixed.size())));
    return 0;
}
