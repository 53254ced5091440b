#include "DecimalText.h"

#include <fast_float/fast_float.h>

#include <system_error>

namespace kestrowan {

std::size_t unicodeWhitespaceAt(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const std::size_t left = s.size() - i;
    const unsigned char b0 = byte(i);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D))
        return 1;
    if (b0 == 0xC2 && left >= 2 && (byte(i + 1) == 0x85 || byte(i + 1) == 0xA0))
        return 2;
    if (left < 3)
        return 0;
    const unsigned char b1 = byte(i + 1), b2 = byte(i + 2);
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) // U+1680
        return 3;
    if (b0 == 0xE2 && b1 == 0x80 // U+2000..U+200A, U+2028, U+2029, U+202F
        && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
        return 3;
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) // U+205F
        return 3;
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) // U+3000
        return 3;
    return 0;
}

namespace {

std::string_view trimmed(std::string_view s)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = unicodeWhitespaceAt(s, begin);
        if (n == 0)
            break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // A white-space character is one to three bytes long; try each length.
        std::size_t n = 0;
        for (std::size_t len = 1; len <= 3 && len <= end - begin; ++len) {
            if (unicodeWhitespaceAt(s, end - len) == len) {
                n = len;
                break;
            }
        }
        if (n == 0)
            break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

} // namespace

std::optional<double> parseDecimal(std::string_view text)
{
    std::string_view number = trimmed(text);
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && (number.front() == '+' || number.front() == '-'))
            return std::nullopt;
    }
    if (number.empty())
        return std::nullopt;
    // fast_float: exact, locale-free, and everywhere (Apple's libc++ lacks
    // from_chars for double on the macOS versions we support). It gives
    // infinity or zero for values beyond the range of double; newer versions
    // also report those as out of range.
    double value = 0.0;
    const auto [end, error] = fast_float::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size())
        return std::nullopt;
    if (error != std::errc() && error != std::errc::result_out_of_range)
        return std::nullopt;
    return value;
}

} // namespace kestrowan
