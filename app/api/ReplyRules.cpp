#include "ReplyRules.h"

#include "ReplyLimits.h"

#include <QRegularExpression>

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

bool nestingWithin(QByteArrayView json, int limit)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            if (--depth < 0)
                return false;
        }
    }
    return true;
}

Json decodeReplyBody(const QByteArray &body)
{
    // Checked before parsing, so that no value deeper than the bound ever exists.
    if (!nestingWithin(body, replyLimits::maxNesting))
        throw ApiException(messages::unexpectedReply());
    // nlohmann's reader takes the bytes as UTF-8 and rejects ill-formed sequences,
    // so the charset a reply declares never matters.
    Json parsed = Json::parse(body.cbegin(), body.cend(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        throw ApiException(messages::unexpectedReply());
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
