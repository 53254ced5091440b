#include "JsonValues.h"

#include "ReplyLimits.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <utility>

namespace kestrowan {
namespace {

const Json &nullValue()
{
    // Static, so field() can return a reference even when it has nothing to refer to.
    static const Json null;
    return null;
}

QString fractionText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    // Shortest decimal that reads back as the same double; exponent form only for
    // very large or very small magnitudes, as JavaScript-style number printing does.
    const double magnitude = std::fabs(value);
    // Zero is excluded by hand: being below 1e-6, it would otherwise print as 0.0e+0 instead of
    // 0.0.
    const bool exponent = magnitude != 0.0 && (magnitude >= 1e21 || magnitude < 1e-6);
    char buffer[64];
    const auto format = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    QString result = QString::fromLatin1(buffer, error == std::errc{} ? int(end - buffer) : 0);
    if (exponent) {
        // 1e+21 stays as it is; the mantissa keeps its own shortest digits.
        const qsizetype e = result.indexOf(u'e');
        QString mantissa = result.left(e);
        QString power = result.mid(e + 1);
        if (!mantissa.contains(u'.'))
            mantissa += QStringLiteral(".0");
        const bool negative = power.startsWith(u'-');
        power.remove(0, (power.startsWith(u'-') || power.startsWith(u'+')) ? 1 : 0);
        // to_chars pads the exponent to two digits, so 1.5e-07 becomes 1.5e-7; the size check
        // keeps the last digit.
        while (power.size() > 1 && power.startsWith(u'0'))
            power.remove(0, 1);
        return mantissa + u'e' + (negative ? u'-' : u'+') + power;
    }
    // A whole double arrives without a point: 3.0 is "3" here and leaves as "3.0", distinct from
    // the integer 3.
    if (!result.contains(u'.'))
        result += QStringLiteral(".0");
    return result;
}

} // namespace

// The result refers into `value` or to the shared null, so a reference found in a temporary
// dangles once that temporary is gone.
const Json &field(const Json &value, std::string_view key)
{
    if (!value.is_object())
        return nullValue();
    const auto it = value.find(key);
    return it == value.end() ? nullValue() : *it;
}

namespace {

// Appends the text form of `value` to `form`, and stops adding once the form is
// longer than the bound: a list or object is not walked past it, and of a text
// only a piece a little longer than what is missing is decoded.
void appendForm(QString &form, const Json &value)
{
    const auto full = [&form] { return form.size() > replyLimits::maxTextLength; };
    switch (value.type()) {
    case Json::value_t::null:
        form += QStringLiteral("null");
        return;
    case Json::value_t::string: {
        const std::string &bytes = value.get_ref<const std::string &>();
        // A UTF-16 unit takes at most three bytes, so this many bytes give more
        // units than are missing, with room for a character cut in two at the end.
        const std::size_t wanted = std::size_t(replyLimits::maxTextLength - form.size() + 2) * 3;
        form += QString::fromUtf8(bytes.data(), qsizetype(std::min(bytes.size(), wanted)));
        return;
    }
    case Json::value_t::boolean:
        form += value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        return;
    case Json::value_t::number_integer:
        form += QString::number(value.get<std::int64_t>());
        return;
    case Json::value_t::number_unsigned:
        form += QString::number(value.get<std::uint64_t>());
        return;
    case Json::value_t::number_float:
        form += fractionText(value.get<double>());
        return;
    case Json::value_t::array: {
        form += u'[';
        bool first = true;
        for (const auto &element : value) {
            if (full())
                return;
            if (!std::exchange(first, false))
                form += QStringLiteral(", ");
            appendForm(form, element);
        }
        form += u']';
        return;
    }
    case Json::value_t::object: {
        form += u'{';
        bool first = true;
        for (const auto &[key, element] : value.items()) {
            if (full())
                return;
            if (!std::exchange(first, false))
                form += QStringLiteral(", ");
            form += QString::fromStdString(key) + QStringLiteral(": ");
            appendForm(form, element);
        }
        form += u'}';
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return;
    }
}

} // namespace

QString boundedText(QString text)
{
    qsizetype end = -1;
    if (text.size() > replyLimits::maxTextLength)
        end = replyLimits::maxTextLength;
    // A text item breaks lines at these; a pair of CR LF counts once.
    int lines = 1;
    for (qsizetype i = 0; i < text.size() && (end < 0 || i < end); ++i) {
        const char16_t c = text[i].unicode();
        const bool breaks = c == u'\n' || c == u'\u2028' || c == u'\u2029'
            || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
        if (breaks && ++lines > replyLimits::maxTextLines) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return text;
    // Never half of a surrogate pair.
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    text.truncate(end);
    text += u'\u2026';
    return text;
}

QString textForm(const Json &value)
{
    QString form;
    appendForm(form, value);
    return boundedText(std::move(form));
}

QString text(const Json &value, const QString &fallback)
{
    if (value.is_null())
        return fallback;
    // An empty string counts as missing, like null, but an empty list gives "[]" and is kept.
    const QString form = textForm(value);
    return form.isEmpty() ? fallback : form;
}

Json object(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

JsonList records(const Json &value)
{
    JsonList list;
    if (!value.is_array())
        return list;
    list.reserve(value.size());
    // Non-objects are replaced, not skipped, so positions match the source: [1, {"a": 2}] gives
    // [{}, {"a": 2}].
    for (const auto &element : value)
        list.push_back(object(element));
    return list;
}

} // namespace kestrowan
