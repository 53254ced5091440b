#pragma once

#include "Activity.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace kestrowan {

// The largest activity file that is read: 32 MiB.
inline constexpr std::size_t maxActivityFileSize = 32 * 1024 * 1024;

// Reads one activity file, given its name (the last component of its path, as
// chosen) and its whole content, into a summary. The format follows the
// name's extension alone, in any letter case: ".gpx", ".fit" or ".tcx", each
// also gzipped (".fit.gz" and so on). A gzipped file unpacks to at most the
// same 32 MiB and at most 100 times its own size; beyond that it is refused
// with the files screen's too-large text, and a damaged stream throws
// GzipError.
//
// A pure function of its arguments: no file access, no shared state, no event
// loop, so it can run on any thread. The bytes are only read, never copied.
//
// Throws FormatError with a Russian message for the user (size, extension,
// not GPX/FIT/TCX, no usable data, not UTF-8, not well-formed XML); every
// other exception, FitDecodeError and GzipError in particular, means "the
// file could not be read".
ActivitySummary parseActivity(std::string_view name, std::span<const std::byte> bytes);

// The same over bytes held as characters (std::string, or a QByteArray through
// std::string_view(array.constData(), array.size())).
ActivitySummary parseActivity(std::string_view name, std::string_view bytes);

} // namespace kestrowan
