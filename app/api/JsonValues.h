#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <string_view>
#include <vector>

namespace kestrowan {

// Replies keep the order of the document and tell 3 from 3.0.
using Json = nlohmann::ordered_json;
using JsonList = std::vector<Json>;

// The value under `key` of an object; null when the value is not an object or
// has no such key. Never throws.
const Json &field(const Json &value, std::string_view key);

// Any value as text: `fallback` for null and for an empty text form.
QString text(const Json &value, const QString &fallback = QStringLiteral("\u2014"));

// The text form of a value: texts as themselves, integers in decimal, fractions in
// their shortest round-trip form with a "." (3.0, 1.5), booleans as true/false,
// lists and objects in document order; bounded as boundedText bounds it. Every
// text a screen shows from a reply is one of these. Costs at most the bound,
// however large the value.
QString textForm(const Json &value);

// `text` as one text item may be given it: at most replyLimits::maxTextLength
// characters and replyLimits::maxTextLines lines, cut with "…" past either.
QString boundedText(QString text);

// The value as a new JSON object; an empty object for anything else.
Json object(const Json &value);

// The value as a new list of JSON objects (non-objects become empty objects); an
// empty list for anything that is not a list.
JsonList records(const Json &value);

} // namespace kestrowan
