#pragma once

#include "QueryMap.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace kestrowan {

// The one client of the race service. The application root creates exactly one
// per run and hands it to every screen.
class KestrowanApi : public QObject {
    Q_OBJECT
public:
    // The service's base address compiled into this build.
    static QString builtInBaseUrl();

    // Uses the compiled-in base address. Throws std::invalid_argument when the
    // address breaks the rules (a fault of the build, never shown as a service error).
    explicit KestrowanApi(QObject *parent = nullptr);
    // The same checks for another base address (diagnostics and tests).
    explicit KestrowanApi(const QString &baseUrl, QObject *parent = nullptr);
    ~KestrowanApi() override;

    const QUrl &baseUri() const { return m_baseUri; }

    // The absolute address of one request: the base origin with `path` (which must
    // be local: "/…", not "//…", no backslash) and the form-encoded `query`.
    // Throws std::invalid_argument("API path must be local").
    QUrl uri(const QString &path, const QueryMap &query = {}) const;

    // Closes the HTTP client at once; requests started afterwards fail.
    void close();
    bool isClosed() const { return m_closed; }

    // Form encoding of one query key or value: unreserved ASCII as is, space as
    // "+", every other UTF-8 byte as an upper-case percent escape.
    static QByteArray encodeQueryComponent(const QString &text);

private:
    static QUrl checkedBaseUri(const QString &baseUrl);

    QNetworkAccessManager *m_http = nullptr;
    QUrl m_baseUri;
    std::optional<QString> m_sessionId;
    bool m_closed = false;
};

} // namespace kestrowan
