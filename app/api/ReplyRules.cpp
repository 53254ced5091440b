#include "ReplyRules.h"

#include "ReplyLimits.h"

#include <QRegularExpression>

#include <unordered_map>
#include <vector>

namespace kestrowan {

using namespace Qt::StringLiterals;

namespace messages {
QString unexpectedReply() { return u"Сервер вернул неожиданный ответ. Попробуйте позже."_s; }
QString notConfirmed() { return u"Сервис не подтвердил действие."_s; }
QString noSession() { return u"Сервер не выдал сессию входа."_s; }
QString sessionNotSaved() { return u"Не удалось сохранить вход в защищённом хранилище."_s; }
QString signInAgain() { return u"Войдите в аккаунт заново."_s; }
QString sectionUnavailable() { return u"Этот раздел пока недоступен на сервере."_s; }
QString loadFailed(int status)
{
    return u"Не удалось загрузить данные (%1)."_s.arg(status);
}
QString timedOut() { return u"Сервер долго не отвечает. Проверьте соединение и повторите."_s; }
QString noConnection() { return u"Нет связи с сервером. Проверьте интернет."_s; }
QString connectionFailed() { return u"Не удалось соединиться с сервером."_s; }
} // namespace messages

QByteArray requestBody(const Json &body)
{
    // dump() without indent is compact, keeps the ordered_json key order and
    // writes non-ASCII as UTF-8 (only quotes, backslashes and controls escaped).
    return QByteArray::fromStdString(body.dump());
}

namespace {

// Builds a reply value from nlohmann's events, as its own reader would, with the
// reply bounds checked as the value grows. An ordered_json object finds a key by
// walking all of its keys, so adding keys one by one as that reader does costs
// the square of their number; here a key goes on at the end at once and only a
// repeated key is looked up, in a hash of the object's keys once it has more than
// a few. A repeated key keeps its first place and takes the last value, as with
// nlohmann's reader.
class ReplyBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit ReplyBuilder(const std::atomic<bool> *cancelled)
        : m_cancelled(cancelled)
    {
    }

    Json take() { return std::move(m_root); }
    bool wasCancelled() const { return m_wasCancelled; }

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return add(Json(value)); }
    bool string(string_t &value) { return add(Json(std::move(value))); }
    bool binary(binary_t &) { return false; } // JSON text has none
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t &key)
    {
        m_key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    // An object with more keys than this gets its keys hashed; below, walking them is cheaper.
    static constexpr std::size_t walkedKeys = 16;

    struct Open {
        Json *value;
        std::unordered_map<std::string, std::size_t> keys; // key → place, once hashed
    };

    bool open(Json container)
    {
        if (m_open.size() >= std::size_t(replyLimits::maxNesting))
            return false;
        Json *placed = place(std::move(container));
        if (!placed)
            return false;
        m_open.push_back(Open{placed, {}});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    bool add(Json value) { return place(std::move(value)) != nullptr; }

    // Puts `value` where the reader is: the root, the next element of the open
    // list or the value of the open object's key. The values of open containers
    // stay where they are: only the innermost one grows.
    Json *place(Json value)
    {
        if ((++m_events & 0xfff) == 0 && m_cancelled && m_cancelled->load(std::memory_order_relaxed)) {
            m_wasCancelled = true;
            return nullptr;
        }
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open &open = m_open.back();
        if (open.value->is_array()) {
            auto &list = open.value->get_ref<Json::array_t &>();
            if (list.size() >= replyLimits::maxListItems)
                return nullptr;
            list.push_back(std::move(value));
            return &list.back();
        }
        auto &object = open.value->get_ref<Json::object_t &>();
        if (Json *existing = find(open, object)) {
            *existing = std::move(value);
            return existing;
        }
        if (object.size() >= replyLimits::maxObjectKeys)
            return nullptr;
        if (!open.keys.empty() || object.size() == walkedKeys) {
            if (open.keys.empty()) {
                for (std::size_t i = 0; i < object.size(); ++i)
                    open.keys.emplace((object.begin() + i)->first, i);
            }
            open.keys.emplace(m_key, object.size());
        }
        // The list under the object, not the object's own emplace, which would
        // look for the key once more.
        object.Container::emplace_back(std::move(m_key), std::move(value));
        return &object.back().second;
    }

    // The value of the pending key in the open object, when it is there already.
    Json *find(Open &open, Json::object_t &object)
    {
        if (!open.keys.empty()) {
            const auto it = open.keys.find(m_key);
            return it == open.keys.end() ? nullptr : &(object.begin() + it->second)->second;
        }
        for (auto &[name, value] : object) {
            if (name == m_key)
                return &value;
        }
        return nullptr;
    }

    const std::atomic<bool> *m_cancelled;
    Json m_root;
    std::vector<Open> m_open;
    string_t m_key;
    std::uint64_t m_events = 0;
    bool m_wasCancelled = false;
};

} // namespace

Json decodeReplyBody(const QByteArray &body, const std::atomic<bool> *cancelled)
{
    // nlohmann's reader takes the bytes as UTF-8 and rejects ill-formed sequences,
    // so the charset a reply declares never matters.
    ReplyBuilder builder(cancelled);
    const bool whole = Json::sax_parse(body.cbegin(), body.cend(), &builder);
    if (builder.wasCancelled())
        throw ApiException(messages::connectionFailed());
    if (!whole)
        throw ApiException(messages::unexpectedReply());
    Json parsed = builder.take();
    return parsed.is_object() ? std::move(parsed) : Json::object();
}

bool refusesAction(const Json &reply)
{
    const Json &ok = field(reply, "ok");
    return ok.is_boolean() && !ok.get<bool>();
}

bool hasCyrillicLetter(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё')
            return true;
    }
    return false;
}

ApiException statusFailure(int status, const Json &reply)
{
    // An empty "message" is still a message: "error" is consulted only when
    // "message" is missing or null.
    const Json &message = field(reply, "message");
    const QString serviceText = text(message.is_null() ? field(reply, "error") : message, QString());
    if (status == 401)
        return ApiException(messages::signInAgain(), status);
    if (status == 404)
        return ApiException(messages::sectionUnavailable(), status);
    if (hasCyrillicLetter(serviceText))
        return ApiException(serviceText, status);
    return ApiException(messages::loadFailed(status), status);
}

QString joinedSetCookie(const QByteArray &rawHeader)
{
    QStringList values;
    for (const QByteArray &value : rawHeader.split('\n')) {
        QByteArray trimmed = value;
        while (!trimmed.isEmpty() && QChar::isSpace(uchar(trimmed.back())))
            trimmed.chop(1);
        values << QString::fromLatin1(trimmed);
    }
    return values.join(u',');
}

std::optional<QString> sessionCookieValue(const QString &joinedSetCookie)
{
    static const QRegularExpression cookie(QStringLiteral(R"((?:^|,\s*)landing_session_id=([^;,\s]+))"));
    const QRegularExpressionMatch match = cookie.match(joinedSetCookie);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool isSessionId(const QString &value)
{
    // Anchored at the very end: PCRE's "$" would also accept a final newline.
    static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    return id.match(value).hasMatch();
}

namespace {

// The errors QNAM derives from a status of 400 or more once the whole reply is in.
bool restatesStatus(QNetworkReply::NetworkError error, int status)
{
    using E = QNetworkReply::NetworkError;
    if (status < 400)
        return false;
    switch (error) {
    case E::ProtocolInvalidOperationError: // 400, 418
    case E::AuthenticationRequiredError:   // 401
    case E::ContentAccessDenied:           // 403
    case E::ContentNotFoundError:          // 404
    case E::ContentOperationNotPermittedError: // 405
    case E::ProxyAuthenticationRequiredError:  // 407
    case E::ContentConflictError:          // 409
    case E::ContentGoneError:              // 410
    case E::UnknownContentError:           // other 4xx
    case E::InternalServerError:           // 500
    case E::OperationNotImplementedError:  // 501
    case E::ServiceUnavailableError:       // 503
    case E::UnknownServerError:            // other 5xx
        return true;
    default:
        return false;
    }
}

} // namespace

TransportFailure classifyReplyError(QNetworkReply::NetworkError error, std::optional<int> status)
{
    using E = QNetworkReply::NetworkError;
    if (status && restatesStatus(error, *status))
        return TransportFailure::StatusReply;
    switch (error) {
    // Cannot reach the server: nothing of the exchange took place.
    case E::ConnectionRefusedError:       // nothing listens on the port
    case E::HostNotFoundError:            // the name does not resolve
    case E::TimeoutError:                 // the socket's own connect time-out ran out
    case E::TemporaryNetworkFailureError: // the network went away
    case E::NetworkSessionFailedError:    // no network session could be opened
    case E::UnknownNetworkError:          // ENETUNREACH/EHOSTUNREACH and other socket errors
    case E::ProxyConnectionRefusedError:  // the proxy in the way cannot be reached either
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
        return TransportFailure::Unreachable;

    // TLS said no (failed handshake, rejected certificate): not translated.
    case E::SslHandshakeFailedError:
        return TransportFailure::SecureChannel;

    // The HTTP client's own failures: the exchange started and broke off or made no sense.
    case E::ContentReSendError:           // closed or reset before any reply, or a malformed status line:
                                          // QNAM would send again, our body refuses (see HttpExchange)
    case E::RemoteHostClosedError:        // closed or reset inside the reply
    case E::ProtocolFailure:              // a malformed reply (bad headers, broken chunking, HTTP/2 errors)
    case E::OperationCanceledError:       // aborted: close() of the client, or the client destroyed
    case E::ProxyConnectionClosedError:   // the proxy dropped the exchange
    case E::ProxyAuthenticationRequiredError: // a proxy wants credentials we never give
    case E::UnknownProxyError:
    case E::BackgroundRequestNotAllowedError: // the platform refused to run it
    case E::TooManyRedirectsError:        // cannot happen with manual redirects
    case E::InsecureRedirectError:        // cannot happen with manual redirects
    case E::ProtocolUnknownError:         // a scheme QNAM cannot speak
    case E::ProtocolInvalidOperationError: // an operation the protocol does not have
    case E::NoError:
        return TransportFailure::ClientFailure;

    // A status error without a status (or with a status below 400) never comes
    // from a whole reply: count it as the client's own failure.
    case E::ContentAccessDenied:
    case E::ContentOperationNotPermittedError:
    case E::ContentNotFoundError:
    case E::AuthenticationRequiredError:
    case E::ContentConflictError:
    case E::ContentGoneError:
    case E::UnknownContentError:
    case E::InternalServerError:
    case E::OperationNotImplementedError:
    case E::ServiceUnavailableError:
    case E::UnknownServerError:
        return TransportFailure::ClientFailure;
    }
    return TransportFailure::ClientFailure;
}

} // namespace kestrowan
