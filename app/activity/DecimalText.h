#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrowan {

// Reads UTF-8 text as a decimal floating-point number: an optional sign,
// digits with an optional point and exponent, with Unicode white space allowed
// around it. "Infinity", "inf" and "NaN" read as the non-finite values (every
// caller rejects those); hexadecimal, digit separators and anything else left
// over do not read. Values too large for a double read as infinity, values too
// small as zero, as a correctly rounding reader would give them.
std::optional<double> parseDecimal(std::string_view text);

// Length in bytes of the Unicode white-space character (White_Space property)
// that starts at byte `i` of UTF-8 text, or 0: the white space that
// parseDecimal allows around a number.
std::size_t unicodeWhitespaceAt(std::string_view text, std::size_t i);

} // namespace kestrowan
