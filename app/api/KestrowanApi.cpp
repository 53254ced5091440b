#include "KestrowanApi.h"

#include "ReplyRules.h"
#include "ServiceContract.h"

#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

#ifndef KESTROWAN_API_BASE_URL
#error "KESTROWAN_API_BASE_URL must be defined by the build"
#endif

namespace kestrowan {
namespace {

// The service's session cookie is set by hand on each authenticated request; a
// jar would store reply cookies and replace that header, so ours keeps nothing.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// A reply body decoded on a worker: the object, or why there is none.
struct DecodedBody {
    Json object;
    std::exception_ptr failure;
};

// Runs on a worker thread and lets nothing escape it: a failure goes back to the
// request with the rest. Shared, because a QFuture hands out copies of its
// result, and a copy of a large reply would cost the interface thread as much
// as its decoding.
std::shared_ptr<DecodedBody> decodeOnWorker(QByteArray body, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    auto decoded = std::make_shared<DecodedBody>();
    try {
        decoded->object = decodeReplyBody(body, cancelled.get());
    } catch (...) {
        decoded->failure = std::current_exception();
    }
    return decoded;
}

} // namespace

QString KestrowanApi::builtInBaseUrl()
{
    return QStringLiteral(KESTROWAN_API_BASE_URL);
}

KestrowanApi::KestrowanApi(QObject *parent)
    : KestrowanApi(builtInBaseUrl(), parent)
{
}

KestrowanApi::KestrowanApi(const QString &baseUrl, QObject *parent)
    : KestrowanApi(baseUrl, TestSetup{}, parent)
{
}

KestrowanApi::KestrowanApi(const QString &baseUrl, TestSetup setup, QObject *parent)
    : QObject(parent)
    , m_http(new QNetworkAccessManager(this))
    , m_store(setup.storage ? SecureSessionStore(setup.storage) : SecureSessionStore())
    , m_timeouts(setup.timeouts)
{
    m_http->setCookieJar(new NoCookieJar(m_http));
    // Redirects are not followed, so the hand-set Cookie header is not carried to another address;
    // a 3xx status falls outside the success range in _request().
    m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_baseUri = checkedBaseUri(baseUrl);
}

KestrowanApi::~KestrowanApi()
{
    // Requests in flight end now, while this object is still whole; deleting the
    // manager alone would destroy their replies without a word.
    close();
}

QUrl KestrowanApi::checkedBaseUri(const QString &baseUrl)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    if (!url.isValid())
        throw std::invalid_argument("Invalid API URL");
    // QUrl keeps scheme and host in lower case, as URI parsing normalises them.
    const QString scheme = url.scheme();
    const QString host = url.host();
    const bool loopback = host == u"localhost" || host == u"127.0.0.1";
    if (!(scheme == u"https" || (scheme == u"http" && loopback)))
        throw std::invalid_argument("API requires HTTPS (HTTP is allowed only on localhost).");
    // A bare "?" or "#" at the end counts as empty and passes; uri() resets both parts anyway.
    if (!url.userInfo().isEmpty() || !url.query().isEmpty() || !url.fragment().isEmpty())
        throw std::invalid_argument("Invalid API URL");
    return url;
}

QByteArray KestrowanApi::encodeQueryComponent(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    // Worst case: each byte turns into three characters.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // char may be signed, and a byte such as 0xC3 would then give a negative index into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += char(byte);
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // High half first: "é" is the bytes C3 A9 and becomes %C3%A9.
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

QUrl KestrowanApi::uri(const QString &path, const QueryMap &query) const
{
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")) || path.contains(u'\\'))
        throw std::invalid_argument("API path must be local");

    // Scheme, host and port survive from the base, but its path is replaced, not extended: a base
    // path /v1 with `path` /races gives /races.
    QUrl url = m_baseUri;
    url.setFragment(QString());
    // Identifiers from replies are passed unescaped: characters that may not stand
    // in a path ("?", "#", spaces, letters outside ASCII) become escapes here.
    url.setPath(path, QUrl::DecodedMode);
    // Resolves dot segments, so /a/../b is requested as /b.
    url = url.adjusted(QUrl::NormalizePathSegments);
    if (query.isEmpty()) {
        url.setQuery(QString());
    } else {
        QByteArray encoded;
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += encodeQueryComponent(key);
            // An empty value leaves the key without "=": a with "" and b with "1" give a&b=1.
            if (!value.isEmpty())
                encoded += '=' + encodeQueryComponent(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<Json> KestrowanApi::get(QString path, QueryMap query, bool authenticated)
{
    co_return co_await _request("GET", std::move(path), authenticated, std::nullopt, std::move(query));
}

QCoro::Task<Json> KestrowanApi::post(QString path, Json body, bool authenticated)
{
    co_return co_await _request("POST", std::move(path), authenticated, std::move(body));
}

QCoro::Task<Json> KestrowanApi::_request(QByteArray method, QString path, bool authenticated,
                                         std::optional<Json> body, QueryMap query)
{
    // A non-local path is a programming fault: it fails here, before anything is sent.
    QNetworkRequest request(uri(path, query));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // A request in flight keeps the cookie it was built with.
    if (authenticated && m_sessionId)
        request.setRawHeader("Cookie", QByteArray(contract::sessionCookieName) + '=' + m_sessionId->toLatin1());
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = requestBody(*body);
    }
    if (m_closed)
        throw ApiException(messages::connectionFailed());

    QPointer<KestrowanApi> self(this);
    const std::shared_ptr<const std::atomic<bool>> closed = m_closedFlag;
    const HttpReply reply = co_await exchange(*m_http, request, method, payload, m_timeouts);
    // Even a body at the cap takes a moment to read; the window goes on meanwhile.
    // (The future is a named local: g++ 12 destroys a temporary lambda inside a
    // co_await expression twice.)
    QFuture<std::shared_ptr<DecodedBody>> decoding = QtConcurrent::run(decodeOnWorker, reply.body, closed);
    const std::shared_ptr<DecodedBody> decoded = co_await decoding;
    if (decoded->failure)
        std::rethrow_exception(decoded->failure);
    Json object = std::move(decoded->object);
    if (!self)
        throw ApiException(messages::connectionFailed());

    if (reply.status >= 200 && reply.status <= 299) {
        if (refusesAction(object))
            throw ApiException(messages::notConfirmed());
        if (path == QLatin1String(contract::emailVerifyPath)) {
            if (!self)
                throw ApiException(messages::connectionFailed());
            co_await captureSession(reply.setCookie);
        }
        co_return std::move(object);
    }
    if (reply.status == 401 && authenticated && self) {
        co_await m_store.remove();
        if (self)
            m_sessionId.reset();
    }
    throw statusFailure(reply.status, object);
}

// The new session becomes current only after it has been validated, written, read back and
// compared. A failure on the way leaves m_sessionId as it was, even if storage has already
// changed.
QCoro::Task<> KestrowanApi::captureSession(QByteArray setCookie)
{
    const std::optional<QString> value = sessionCookieValue(joinedSetCookie(setCookie));
    if (!value || !isSessionId(*value))
        throw ApiException(messages::noSession());

    QPointer<KestrowanApi> self(this);
    co_await m_store.write(*value);
    if (!self)
        throw ApiException(messages::connectionFailed());
    const std::optional<QString> stored = co_await m_store.read();
    if (!self)
        throw ApiException(messages::connectionFailed());
    // Compares optionals, so finding nothing in storage fails just as a different value does.
    if (stored != value)
        throw ApiException(messages::sessionNotSaved());
    m_sessionId = value;
}

QCoro::Task<> KestrowanApi::logout()
{
    // The service comes first: if this throws, the lines below do not run and the session is kept,
    // except after a 401, where _request() has already dropped it.
    co_await post(QString::fromLatin1(contract::logoutPath), Json::object(), true);
    QPointer<KestrowanApi> self(this);
    co_await m_store.remove();
    if (self)
        m_sessionId.reset();
}

QCoro::Task<> KestrowanApi::restore()
{
    QPointer<KestrowanApi> self(this);
    std::optional<QString> stored = co_await m_store.read();
    if (!self)
        co_return;
    // The stored value goes into the Cookie header of every authenticated
    // request, so it is held to the rule a captured one passed: anything else
    // (a line break that would start a header of its own, megabytes, other
    // characters) is no session, and the entry goes.
    if (stored && !isSessionId(*stored)) {
        stored.reset();
        co_await m_store.remove();
        if (!self)
            co_return;
    }
    m_sessionId = std::move(stored);
}

void KestrowanApi::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // A body being decoded stops there.
    m_closedFlag->store(true);
    // Abort everything in flight at once instead of draining it.
    const auto replies = m_http->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
    // A thread held in a flood of headers takes no abort, and the exit would wait for it.
    if (!replies.isEmpty())
        cutConnections(m_baseUri);
    m_http->clearConnectionCache();
}

} // namespace kestrowan
