#pragma once

#include "JsonValues.h"

#include <QUrl>

#include <optional>

namespace kestrowan {

// The service's site: the origin of the compiled-in service address.
QUrl siteAddress();

// A link from a reply resolved against `site` (RFC 3986 reference resolution).
// None for a text that is not a URI reference, for a scheme other than http or
// https, and for an address with user information: such links are never opened.
std::optional<QUrl> resolveLink(const Json &value, const QUrl &site);

} // namespace kestrowan
