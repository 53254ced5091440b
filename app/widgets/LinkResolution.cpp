#include "LinkResolution.h"

#include "KestrowanApi.h"

using namespace Qt::StringLiterals;

namespace kestrowan {

QUrl siteAddress()
{
    const QUrl base(KestrowanApi::builtInBaseUrl());
    return base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

std::optional<QUrl> resolveLink(const Json &value, const QUrl &site)
{
    const QString reference = text(value, QString());
    const QUrl url(reference, QUrl::StrictMode);
    // The empty reference is a valid one (it stands for the site itself), though
    // QUrl calls an empty address invalid.
    if (!reference.isEmpty() && !url.isValid())
        return std::nullopt;
    const QUrl resolved = site.resolved(url);
    const QString scheme = resolved.scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s)
        return std::nullopt;
    // "https://@host" carries an empty user name, which QUrl does not keep apart
    // from none; the authority's "@" does.
    if (!resolved.userInfo().isEmpty() || resolved.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return resolved;
}

} // namespace kestrowan
