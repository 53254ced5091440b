#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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

// from_chars reports a value beyond the range of double without giving it; its
// order of magnitude tells overflow (infinity) from underflow (zero).
double outOfRangeValue(std::string_view number)
{
    const bool negative = !number.empty() && number.front() == '-';
    std::size_t i = negative ? 1 : 0;
    std::int64_t order = 0; // decimal exponent of the leading non-zero digit
    bool seenNonZero = false;
    bool afterPoint = false;
    std::int64_t zerosAfterPoint = 0;
    std::int64_t integerDigits = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (!seenNonZero && c == '0') {
            if (afterPoint)
                ++zerosAfterPoint;
        } else {
            seenNonZero = true;
            if (!afterPoint)
                ++integerDigits;
        }
    }
    order = integerDigits > 0 ? integerDigits - 1 : -zerosAfterPoint - 1;
    std::int64_t exponent = 0;
    if (i < number.size()) {
        ++i;
        bool negativeExponent = false;
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            negativeExponent = number[i++] == '-';
        for (; i < number.size(); ++i) {
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (number[i] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    const double magnitude = order + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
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
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return outOfRangeValue(number);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace kestrowan
