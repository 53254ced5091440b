#include "Gunzip.h"

#include "FormatError.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace kestrowan {

namespace {

struct Inflater {
    z_stream stream{};
    Inflater()
    {
        // 16 + 15: a gzip wrapper around a deflate stream with the largest window.
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
};

} // namespace

UnpackedBytes gunzip(std::span<const std::byte> packed, std::size_t maxBytes, std::size_t maxRatio,
                     const std::string &tooLargeText)
{
    const std::size_t ratioBound = packed.size() > std::numeric_limits<std::size_t>::max() / maxRatio
        ? std::numeric_limits<std::size_t>::max()
        : packed.size() * maxRatio;
    const std::size_t bound = std::min(maxBytes, ratioBound);
    // One byte of room beyond the bound tells a stream that reaches it from
    // one that goes past it. Pages beyond what is unpacked are never touched.
    const std::size_t room = bound + 1;
    UnpackedBytes out;
    out.data = allocateLarge<std::byte>(room);
    if (!out.data)
        throw std::bad_alloc();

    Inflater inflater;
    z_stream &z = inflater.stream;
    auto *input = reinterpret_cast<Bytef *>(const_cast<std::byte *>(packed.data()));
    std::size_t consumed = 0;
    // zlib counts in unsigned int: the input is handed over in pieces.
    constexpr std::size_t piece = 1u << 30;
    bool memberEnded = false;
    while (true) {
        if (z.avail_in == 0 && consumed < packed.size()) {
            const std::size_t length = std::min(piece, packed.size() - consumed);
            z.next_in = input + consumed;
            z.avail_in = static_cast<uInt>(length);
            consumed += length;
        }
        if (memberEnded) {
            if (z.avail_in == 0)
                break;
            // Another member follows.
            if (inflateReset(&z) != Z_OK)
                throw GzipError("gzip stream cannot be restarted");
            memberEnded = false;
        }
        const std::size_t space = std::min(piece, room - out.size);
        z.next_out = reinterpret_cast<Bytef *>(out.data.get() + out.size);
        z.avail_out = static_cast<uInt>(space);
        const int status = inflate(&z, Z_NO_FLUSH);
        out.size += space - z.avail_out;
        if (out.size > bound)
            throw FormatError(tooLargeText);
        if (status == Z_STREAM_END) {
            memberEnded = true;
            continue;
        }
        if (status == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw GzipError(std::string("damaged gzip stream: ") + (z.msg ? z.msg : "inflate failed"));
        // No progress possible: the input ended inside a member.
        if (status == Z_BUF_ERROR && z.avail_in == 0 && consumed == packed.size())
            throw GzipError("gzip stream cut short");
    }
    return out;
}

} // namespace kestrowan
