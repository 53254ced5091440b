/*
 * Reads parsed JSON leniently: a wrong type or a missing key yields null, a fallback or an empty
 * container instead of an exception. textForm() is the core, recursing through lists and objects
 * and leaving fractions to fractionText(). text() puts the fallback on top of it, and records()
 * passes each element through object().
 */
#include "JsonValues.h"

#include <QStringList>

#include <charconv>
#include <cmath>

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

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return fractionText(value.get<double>());
    case Json::value_t::array: {
        QStringList parts;
        for (const auto &element : value)
            parts << textForm(element);
        // Strings inside are neither quoted nor escaped: ["a", 1] gives [a, 1], which is not JSON.
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (const auto &[key, element] : value.items())
            parts << QString::fromStdString(key) + QStringLiteral(": ") + textForm(element);
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QString();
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
