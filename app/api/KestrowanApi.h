#pragma once

#include "ApiException.h"
#include "HttpExchange.h"
#include "JsonValues.h"
#include "QueryMap.h"
#include "SecureSessionStore.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kestrowan {

class SecureStorage;

// The one client of the race service. The application root creates exactly one
// per run and hands it to every screen. Every request goes through `_request`,
// which turns every failure a user can meet into an ApiException with a Russian
// message; see docs/api.md for the table.
//
// Coroutine parameters are taken by value on purpose: references would dangle
// across co_await.
class KestrowanApi : public QObject {
    Q_OBJECT
public:
    // The service's base address compiled into this build.
    static QString builtInBaseUrl();

    // Uses the compiled-in base address. Throws std::invalid_argument when the
    // address breaks the rules (a fault of the build, never shown as a service error).
    explicit KestrowanApi(QObject *parent = nullptr);
    // The same checks for another base address (the diagnostic command line).
    explicit KestrowanApi(const QString &baseUrl, QObject *parent = nullptr);

    // For tests only: shorter waits and a secure store of their own.
    struct TestSetup {
        Timeouts timeouts;
        SecureStorage *storage = nullptr;
    };
    KestrowanApi(const QString &baseUrl, TestSetup setup, QObject *parent = nullptr);

    ~KestrowanApi() override;

    const QUrl &baseUri() const { return m_baseUri; }

    // The absolute address of one request: the base origin with `path` (which must
    // be local: "/…", not "//…", no backslash) and the form-encoded `query`.
    // Throws std::invalid_argument("API path must be local").
    QUrl uri(const QString &path, const QueryMap &query = {}) const;

    // GET `path` with `query`; with `authenticated`, the session cookie goes along
    // when a session is held.
    QCoro::Task<Json> get(QString path, QueryMap query = {}, bool authenticated = false);
    // POST the JSON object `body` (an empty object is still a body).
    QCoro::Task<Json> post(QString path, Json body, bool authenticated = false);
    // Signs out at the service, then forgets the session here and in secure storage.
    QCoro::Task<> logout();

    // Takes the session kept in secure storage (or none) as the current one. A
    // stored value that is not a session identifier (isSessionId) counts as
    // none, and the entry is deleted.
    QCoro::Task<> restore();
    // Whether a session is held; says nothing about whether the service accepts it.
    bool hasSession() const { return m_sessionId.has_value(); }

    // Closes the HTTP client at once; requests in flight or started afterwards fail.
    void close();
    bool isClosed() const { return m_closed; }

    // Form encoding of one query key or value: unreserved ASCII as is, space as
    // "+", every other UTF-8 byte as an upper-case percent escape.
    static QByteArray encodeQueryComponent(const QString &text);

private:
    static QUrl checkedBaseUri(const QString &baseUrl);

    QCoro::Task<Json> _request(QByteArray method, QString path, bool authenticated,
                               std::optional<Json> body = std::nullopt, QueryMap query = {});
    QCoro::Task<> captureSession(QByteArray setCookie);

    QNetworkAccessManager *m_http = nullptr;
    SecureSessionStore m_store;
    QUrl m_baseUri;
    std::optional<QString> m_sessionId;
    Timeouts m_timeouts;
    bool m_closed = false;
    // The same for the workers that decode reply bodies, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> m_closedFlag = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kestrowan
