#pragma once

#include "ApiException.h"
#include "JsonValues.h"

#include <QNetworkReply>
#include <QString>

#include <atomic>
#include <optional>

// The pure rules of the request pipeline: what goes out as a body, how a reply
// body is read, which message a reply or a transport failure gives, and how the
// session is taken from the verify reply's cookies. No I/O here.
namespace kestrowan {

// The Russian messages the user sees, exactly as shown.
namespace messages {
QString unexpectedReply();     // body is not UTF-8 JSON
QString notConfirmed();        // 2xx with "ok": false
QString noSession();           // verify without a well-formed session cookie
QString sessionNotSaved();     // the stored session does not read back
QString signInAgain();         // 401
QString sectionUnavailable();  // 404
QString loadFailed(int status); // other non-2xx without a Russian service text
QString timedOut();            // either wait ran out
QString noConnection();        // socket-level failure
QString connectionFailed();    // any other failure of the HTTP client
} // namespace messages

// The request body: compact JSON, keys in the object's order, non-ASCII as itself.
QByteArray requestBody(const Json &body);

// The reply body as an object: strict UTF-8 and JSON whatever the declared
// charset; a value that is not an object gives an empty object. Linear in the
// body. Throws ApiException(unexpectedReply) on malformed UTF-8, malformed JSON,
// an empty body, or a body past the bounds of replyLimits (nesting, keys of one
// object, elements of one list); ApiException(connectionFailed) once `cancelled` is set.
Json decodeReplyBody(const QByteArray &body, const std::atomic<bool> *cancelled = nullptr);

// True when a 2xx reply object refuses the action ("ok" is the boolean false).
bool refusesAction(const Json &reply);

// The failure of a non-2xx reply, with the status as its code.
ApiException statusFailure(int status, const Json &reply);

// Whether the text holds a letter of the Russian alphabet.
bool hasCyrillicLetter(const QString &text);

// QNetworkReply gives several Set-Cookie headers joined by "\n"; the session is
// looked for in them joined by "," with each value right-trimmed.
QString joinedSetCookie(const QByteArray &rawHeader);
// The first landing_session_id value in a joined Set-Cookie value, if any.
std::optional<QString> sessionCookieValue(const QString &joinedSetCookie);
// Exactly 64 digits or lower-case letters a to f.
bool isSessionId(const QString &value);

// What an error of a finished QNetworkReply means to the user.
enum class TransportFailure {
    Unreachable,   // socket-level: the server cannot be reached at all
    ClientFailure, // the HTTP client's own failure: the exchange broke off or made no sense
    SecureChannel, // TLS refused: not a service message, reaches the caller as it is
    StatusReply,   // the error only restates the reply's HTTP status: the reply is whole
};
// `status` is the reply's HTTP status when one arrived. QNAM turns every status
// from 400 up into an error of its own (400 into ProtocolInvalidOperationError,
// 422 into UnknownContentError, ...); those replies are complete and are read
// as replies. Any other error is a failure of the transport.
TransportFailure classifyReplyError(QNetworkReply::NetworkError error, std::optional<int> status);

} // namespace kestrowan
