// The pure rules of the request pipeline: the message table, the reading of
// reply bodies, the session cookie and the transport failure classes.
#include "ReplyLimits.h"
#include "ReplyRules.h"

#include <QTest>

#include <optional>

using kestrowan::ApiException;
using kestrowan::Json;
using kestrowan::TransportFailure;
namespace messages = kestrowan::messages;

// QTest stores table columns by meta type, so both types are registered here, at global scope and
// ahead of the addColumn and QFETCH calls that name them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(TransportFailure)

namespace {

// `prefix` + `open` × depth + `middle` + `close` × depth + `suffix`.
QByteArray nested(const QByteArray &prefix, const QByteArray &open, int depth, const QByteArray &middle,
                  const QByteArray &close, const QByteArray &suffix)
{
    // The repeats sit directly inside the prefix and suffix: depth 2 with `{"items":`, `[`, `]`
    // and `}` gives `{"items":[[]]}`. An empty `close` leaves the opened brackets unclosed, which
    // suits brackets that are only text.
    return prefix + open.repeated(depth) + middle + close.repeated(depth) + suffix;
}

// An object of `count` keys "k0", "k1", … whose values are their numbers, with
// `tail` (",…" or empty) after them.
QByteArray wideObject(std::size_t count, const QByteArray &tail = {})
{
    // The tail goes in just before the closing brace and must bring its own comma: count 2 with
    // the tail `,"k0":"last"` gives `{"k0":0,"k1":1,"k0":"last"}`. With a count of 0 such a tail
    // would make malformed JSON.
    QByteArray text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\":" + QByteArray::number(qulonglong(i));
    return text + tail + "}";
}

} // namespace

// QTest runs the private slots as tests. A slot named with `_data` fills the table for the slot of
// the same name, which then runs once per row and fetches its columns by name, so renaming a slot
// or a column must be done on both sides.
class ReplyRulesTest : public QObject {
    Q_OBJECT
private slots:
    void messageTexts()
    {
        // The table of messages, word for word.
        QCOMPARE(messages::unexpectedReply(), QString("Сервер вернул неожиданный ответ. Попробуйте позже."));
        // The texts are spelled out here because later checks compare against these same functions
        // and would not notice a change of wording.
        QCOMPARE(messages::notConfirmed(), QString("Сервис не подтвердил действие."));
        QCOMPARE(messages::noSession(), QString("Сервер не выдал сессию входа."));
        QCOMPARE(messages::sessionNotSaved(), QString("Не удалось сохранить вход в защищённом хранилище."));
        QCOMPARE(messages::signInAgain(), QString("Войдите в аккаунт заново."));
        QCOMPARE(messages::sectionUnavailable(), QString("Этот раздел пока недоступен на сервере."));
        // The status goes into the text in parentheses; the status table below spells this text
        // out again for other codes.
        QCOMPARE(messages::loadFailed(500), QString("Не удалось загрузить данные (500)."));
        QCOMPARE(messages::timedOut(), QString("Сервер долго не отвечает. Проверьте соединение и повторите."));
        QCOMPARE(messages::noConnection(), QString("Нет связи с сервером. Проверьте интернет."));
        QCOMPARE(messages::connectionFailed(), QString("Не удалось соединиться с сервером."));
    }

    void statusFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");

        // The service text is Russian and would be shown under another status, so this row shows
        // that 401 is decided before the body is looked at. The 404 row does the same.
        QTest::newRow("401 ignores the service text") << 401 << QByteArray(R"({"message":"Сессия истекла"})")
                                                      << messages::signInAgain();
        QTest::newRow("404 ignores the service text") << 404 << QByteArray(R"({"message":"Нет такого"})")
                                                      << messages::sectionUnavailable();
        QTest::newRow("500 English message") << 500 << QByteArray(R"({"message":"Internal error"})")
                                             << QString("Не удалось загрузить данные (500).");
        // With no `message` key the `error` text is tried next, under the same condition that it
        // holds Russian letters.
        QTest::newRow("422 Russian error, no message")
            << 422 << QByteArray(R"({"error":"Код устарел, запросите новый."})") << QString("Код устарел, запросите новый.");
        // An empty `message` still counts as present, so the Russian `error` beside it is not used
        // and the general text appears. Only a missing or null `message` passes the choice on to
        // `error`, as the next row shows for null.
        QTest::newRow("400 empty message hides the error")
            << 400 << QByteArray(R"({"message":"","error":"Неверный код."})") << QString("Не удалось загрузить данные (400).");
        QTest::newRow("null message falls to error")
            << 409 << QByteArray(R"({"message":null,"error":"Уже зарегистрированы."})") << QString("Уже зарегистрированы.");
        QTest::newRow("message wins over error")
            << 400 << QByteArray(R"({"message":"Слишком часто.","error":"Другое."})") << QString("Слишком часто.");
        // The text need not be wholly Russian. The letter here is ё, which lies outside the
        // contiguous Unicode range а to я, so a check of that range alone would miss it; the next
        // row does the same for the capital.
        QTest::newRow("one Cyrillic letter is enough") << 400 << QByteArray(R"({"message":"code: ё"})")
                                                       << QString("code: ё");
        QTest::newRow("Ё counts") << 400 << QByteArray(R"({"message":"Ё"})") << QString("Ё");
        // These letters are Cyrillic in Unicode but not in the Russian alphabet, so a test for the
        // whole script would wrongly let this text through.
        QTest::newRow("Ukrainian ї alone does not count") << 400 << QByteArray(R"({"message":"ї є і"})")
                                                          << QString("Не удалось загрузить данные (400).");
        QTest::newRow("Latin look-alikes do not count") << 400 << QByteArray(R"({"message":"AEOPCTX"})")
                                                        << QString("Не удалось загрузить данные (400).");
        QTest::newRow("text kept unchanged, spaces included")
            << 503 << QByteArray(R"({"message":"  Сервис на обслуживании  "})") << QString("  Сервис на обслуживании  ");
        // A value that is not a text is judged by its text form: "12" has no Russian letter, so
        // the general message is used.
        QTest::newRow("number message") << 400 << QByteArray(R"({"message":12})")
                                        << QString("Не удалось загрузить данные (400).");
        // The text form of a list is `[Ошибка]`, without the quotes that JSON would put round the
        // item.
        QTest::newRow("list message with Cyrillic uses its text form")
            << 400 << QByteArray(R"({"message":["Ошибка"]})") << QString("[Ошибка]");
        QTest::newRow("no message, no error") << 502 << QByteArray("{}") << QString("Не удалось загрузить данные (502).");
        QTest::newRow("302 without Russian text") << 302 << QByteArray(R"({"location":"/x"})")
                                                  << QString("Не удалось загрузить данные (302).");
        QTest::newRow("status 100-range") << 199 << QByteArray("{}") << QString("Не удалось загрузить данные (199).");
    }

    void statusFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // The body passes through the decoder first, as a real reply would, so each row needs
        // well-formed JSON: a malformed one would throw before the status is considered.
        const ApiException failure = kestrowan::statusFailure(status, kestrowan::decodeReplyBody(reply));
        QCOMPARE(failure.message(), message);
        QCOMPARE(failure.statusCode(), std::optional<int>(status));
        // what() must carry the same message as UTF-8 bytes, for code that sees only the standard
        // exception interface.
        QCOMPARE(QString::fromUtf8(failure.what()), message);
    }

    void replyBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("object"); // empty: unexpectedReply

        // `z` stays ahead of `a`, which holds only while the Json type keeps insertion order; a
        // sorted map would swap them.
        QTest::newRow("object keeps order") << QByteArray(R"({"z":1,"a":2})") << QByteArray(R"({"z":1,"a":2})");
        // Well-formed JSON that is not an object is no error: it reads as an object without keys,
        // so later lookups find nothing. The next three rows hold the same for other kinds of
        // value.
        QTest::newRow("list becomes empty object") << QByteArray("[1,2]") << QByteArray("{}");
        QTest::newRow("text becomes empty object") << QByteArray(R"("x")") << QByteArray("{}");
        QTest::newRow("number becomes empty object") << QByteArray("3") << QByteArray("{}");
        QTest::newRow("null becomes empty object") << QByteArray("null") << QByteArray("{}");
        QTest::newRow("UTF-8 text") << QByteArray(R"({"t":"Кубок"})") << QByteArray(R"({"t":"Кубок"})");
        QTest::newRow("white space around") << QByteArray(" \r\n{} \n") << QByteArray("{}");

        QTest::newRow("empty body") << QByteArray() << QByteArray();
        QTest::newRow("white space only") << QByteArray("  \n") << QByteArray();
        QTest::newRow("HTML page") << QByteArray("<html><body>Bad gateway</body></html>") << QByteArray();
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << QByteArray();
        QTest::newRow("trailing garbage") << QByteArray("{} x") << QByteArray();
        // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it, so the body is
        // not valid UTF-8.
        QTest::newRow("Latin-1 byte in a text") << QByteArray("{\"t\":\"caf\xe9\"}") << QByteArray();
        // The length is given because the body contains zero bytes, at which a plain literal would
        // be cut to `{`. fromRawData does not copy, which is fine for a literal that lives as long
        // as the program.
        QTest::newRow("UTF-16 encoded") << QByteArray::fromRawData("{\0}\0", 4) << QByteArray();
        // C0 AF would decode to 2F, the slash, in two bytes where one is enough; UTF-8 forbids
        // such longer forms.
        QTest::newRow("overlong encoding") << QByteArray("{\"t\":\"\xc0\xaf\"}") << QByteArray();
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 may not encode.
        // The next row reaches the same code point through a JSON escape, and the raw literal
        // keeps its backslash for the decoder.
        QTest::newRow("encoded surrogate") << QByteArray("{\"t\":\"\xed\xa0\x80\"}") << QByteArray();
        QTest::newRow("lone escaped surrogate") << QByteArray(R"({"t":"\ud800"})") << QByteArray();
        QTest::newRow("single quotes") << QByteArray("{'a':1}") << QByteArray();
        QTest::newRow("comment") << QByteArray("{/*x*/}") << QByteArray();

        // Nesting: at most 256 levels of arrays and objects, the reply object included.
        const QByteArray deepest = nested("{\"items\":", "[", 255, "", "]", "}");
        // The outer object is one level and the 255 lists make 256, exactly the bound. The body is
        // compact already, so it is also its own expected output.
        QTest::newRow("nested 256 deep") << deepest << deepest;
        // One level for the object and 256 for the lists make 257, the smallest depth that is
        // refused.
        QTest::newRow("nested 257 deep") << nested("{\"items\":", "[", 256, "", "]", "}") << QByteArray();
        QTest::newRow("lists 100,000 deep") << nested("{\"items\":", "[", 100000, "", "]", "}") << QByteArray();
        // There is no outer object here: each repeat opens an object whose `a` holds the next,
        // down to the 0 in the middle.
        QTest::newRow("objects 200,000 deep") << nested("", "{\"a\":", 200000, "0", "}", "") << QByteArray();
        // The text begins with an escaped quote and then holds 2,000 opening brackets. A depth
        // count that took that quote for the end of the text would count them as nesting and
        // refuse the body.
        QTest::newRow("brackets inside a text") << nested("{\"t\":\"\\\"", "[{", 1000, "", "", "\"}")
                                                << nested("{\"t\":\"\\\"", "[{", 1000, "", "", "\"}");
        // Here the backslash is itself escaped, so the quote after it does end the text and the
        // 300 lists count: 301 levels with the object. Taking that quote as escaped would shift
        // the later quotes and hide the lists inside a text.
        QTest::newRow("escaped backslash ends the text")
            << nested("{\"t\":\"\\\\\",\"l\":", "[", 300, "", "]", "}") << QByteArray();
    }

    void wideValues_data()
    {
        using kestrowan::replyLimits::maxObjectKeys;
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("object"); // empty: unexpectedReply

        // A repeated key keeps its first place and takes the last value, whether
        // the object's keys are walked or hashed.
        QTest::newRow("a repeated key among a few") << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
        // Keys k0 to k39 are followed by a second k3 and a new k40, which leaves 41 different
        // keys. The expected text is therefore 41 keys with only the value of k3 changed, in its
        // old place.
        QTest::newRow("a repeated key among many") << wideObject(40, R"(,"k3":"again","k40":40)")
                                                   << wideObject(41).replace("\"k3\":3", "\"k3\":\"again\"");
        QTest::newRow("keys at the bound") << wideObject(maxObjectKeys) << wideObject(maxObjectKeys);
        // The body lists one member more than the bound, yet the repeat adds no new key, so the
        // bound is on different keys and not on members written.
        QTest::newRow("a repeated key at the bound")
            << wideObject(maxObjectKeys, R"(,"k0":"last")")
            << wideObject(maxObjectKeys).replace("{\"k0\":0", "{\"k0\":\"last\"");
        // The same number of members as in the row before, but `more` is a new key, and that is
        // what gets the body refused.
        QTest::newRow("one key over the bound") << wideObject(maxObjectKeys, R"(,"more":0)") << QByteArray();
        QTest::newRow("an inner object over the bound")
            << "{\"events\":[" + wideObject(maxObjectKeys + 1) + "]}" << QByteArray();
        // The bound is per object: many objects at it make no wide one.
        const QByteArray atTheBound = wideObject(maxObjectKeys);
        // Three objects at the bound hold three times as many keys together, so a count kept
        // across the whole body would refuse this.
        const QByteArray several = "{\"a\":" + atTheBound + ",\"b\":[" + atTheBound + "," + atTheBound + "]}";
        QTest::newRow("several objects at the bound") << several << several;

        using kestrowan::replyLimits::maxListItems;
        const QByteArray list = "[" + QByteArrayList(maxListItems, "{}").join(',') + "]";
        QTest::newRow("a list at the bound") << "{\"events\":" + list + "}" << "{\"events\":" + list + "}";
        QTest::newRow("a list one over")
            << "{\"events\":[" + QByteArrayList(maxListItems + 1, "{}").join(',') + "]}" << QByteArray();
        // The outer list has a single item and the one inside it is too long: the bound holds for
        // each list at its own depth, not just for the first one met.
        QTest::newRow("an inner list one over")
            << "{\"a\":[[" + QByteArrayList(maxListItems + 1, "0").join(',') + "]]}" << QByteArray();
    }

    // The same check runs over the second table. It works because both tables name their columns
    // `body` and `object`, which is how the check fetches them.
    void wideValues() { replyBodies(); }

    void replyBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, object);
        // An empty `object` column stands for a refusal. It cannot be confused with a result,
        // since the shortest accepted reply is written as `{}`. Only ApiException is caught, so an
        // exception of another type escapes and does not pass for a refusal.
        try {
            const Json decoded = kestrowan::decodeReplyBody(body);
            QVERIFY2(!object.isEmpty(), "a malformed body was accepted");
            // dump() without arguments writes compact JSON, so the expected texts in the tables
            // must have no spaces between their parts.
            QCOMPARE(QByteArray::fromStdString(decoded.dump()), object);
        } catch (const ApiException &e) {
            QVERIFY2(object.isEmpty(), "a well-formed body was refused");
            QCOMPARE(e.message(), messages::unexpectedReply());
            // The body is at fault and not the HTTP status, so the exception must carry no status
            // code.
            QCOMPARE(e.statusCode(), std::nullopt);
        }
    }

    void refusal_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("refuses");
        // The friendly message beside it changes nothing; the value of `ok` alone decides.
        QTest::newRow("ok false") << QByteArray(R"({"ok":false,"message":"Готово"})") << true;
        QTest::newRow("ok true") << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("no ok") << QByteArray("{}") << false;
        // Only the JSON literal false refuses. Zero, the text "false" and null are not that
        // literal, and a missing `ok` does not refuse either.
        QTest::newRow("ok 0") << QByteArray(R"({"ok":0})") << false;
        QTest::newRow("ok text false") << QByteArray(R"({"ok":"false"})") << false;
        QTest::newRow("ok null") << QByteArray(R"({"ok":null})") << false;
    }

    void refusal()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, refuses);
        QCOMPARE(kestrowan::refusesAction(kestrowan::decodeReplyBody(reply)), refuses);
    }

    void requestBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        // The spaces vanish because the body is parsed and written anew, while `email` stays ahead
        // of `code`, the reverse of alphabetical order.
        QTest::newRow("insertion order, compact") << QByteArray(R"({ "email" : "a@b.example", "code": "123456" })")
                                                  << QByteArray(R"({"email":"a@b.example","code":"123456"})");
        QTest::newRow("non-ASCII as itself") << QByteArray(R"({"name":"Пётр \u00e9"})")
                                             << QByteArray("{\"name\":\"Пётр é\"}");
        // Once C++ has read the literals, input and output are the same JSON: the newline keeps
        // its short escape, the control character 1 its long one, and the slash gets none.
        QTest::newRow("only quotes, backslashes, controls escaped")
            << QByteArray("{\"t\":\"a\\\"b\\\\c\\nd\\u0001/e\"}")
            << QByteArray("{\"t\":\"a\\\"b\\\\c\\nd\\u0001/e\"}");
        // 3 and 3.0 must stay apart on the wire: the integer gains no fraction and the
        // floating-point number keeps its own.
        QTest::newRow("numbers keep their kind") << QByteArray(R"({"a":3,"b":3.0,"c":[true,null]})")
                                                 << QByteArray(R"({"a":3,"b":3.0,"c":[true,null]})");
    }

    void requestBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, wire);
        QCOMPARE(kestrowan::requestBody(Json::parse(body.toStdString())), wire);
    }

    void requestBodyKeepsInsertionOrder()
    {
        // Built key by key instead of parsed, to show that the order of assignment is what reaches
        // the wire.
        Json body = Json::object();
        body["z"] = 1;
        body["a"] = "б";
        QCOMPARE(kestrowan::requestBody(body), QByteArray("{\"z\":1,\"a\":\"б\"}"));
    }

    void setCookieJoining_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("joined");
        QTest::newRow("one") << QByteArray("a=1; Path=/") << QString("a=1; Path=/");
        // White space at the end of each line goes, and the newline becomes a comma. That comma
        // marks where a new cookie starts for the reading of the session value.
        QTest::newRow("several, as QNetworkReply joins them")
            << QByteArray("a=1; Path=/  \nlanding_session_id=ff; HttpOnly\t") << QString("a=1; Path=/,landing_session_id=ff; HttpOnly");
    }

    void setCookieJoining()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, joined);
        QCOMPARE(kestrowan::joinedSetCookie(raw), joined);
    }

    void sessionCookie_data()
    {
        QTest::addColumn<QString>("setCookie");
        QTest::addColumn<std::optional<QString>>("value");

        // A value in the form that isSessionId accepts. Rows below use short values such as `abc`,
        // which that check would refuse, so taking the value out of the header does not check its
        // form.
        const QString id = QString(64, u'a');
        QTest::newRow("alone") << "landing_session_id=" + id + "; Path=/; HttpOnly" << std::optional(id);
        QTest::newRow("after another cookie") << "csrf=x; Path=/,landing_session_id=" + id << std::optional(id);
        // QTest turns a plain literal into a QString, so this column needs no explicit type,
        // unlike the QByteArray columns above.
        QTest::newRow("after a comma and spaces") << "csrf=x, \t landing_session_id=abc" << std::optional<QString>("abc");
        QTest::newRow("value ends at white space") << "landing_session_id=abc def" << std::optional<QString>("abc");
        QTest::newRow("value ends at comma") << "landing_session_id=abc,x=1" << std::optional<QString>("abc");
        QTest::newRow("first match wins") << "landing_session_id=one,landing_session_id=two"
                                          << std::optional<QString>("one");
        QTest::newRow("name is case-sensitive") << "Landing_Session_Id=abc" << std::optional<QString>();
        QTest::newRow("not a prefix of another name") << "xlanding_session_id=abc" << std::optional<QString>();
        // A semicolon leads to an attribute of the same cookie, so the name counts only at the
        // start of the header or after a comma.
        QTest::newRow("not inside an attribute") << "a=1; landing_session_id=abc" << std::optional<QString>();
        // An empty value gives no value at all, not an empty string, so it reads the same as a
        // missing cookie.
        QTest::newRow("empty value") << "landing_session_id=; Path=/" << std::optional<QString>();
        QTest::newRow("missing header") << QString() << std::optional<QString>();
    }

    void sessionCookie()
    {
        QFETCH(QString, setCookie);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(kestrowan::sessionCookieValue(setCookie), value);
    }

    void sessionIds_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("64 lower-case hex") << QString("0123456789abcdef").repeated(4) << true;
        QTest::newRow("upper-case hex") << QString("0123456789ABCDEF").repeated(4) << false;
        QTest::newRow("63") << QString(63, u'a') << false;
        QTest::newRow("65") << QString(65, u'a') << false;
        // 63 letters and the `g` make the right length of 64, so only the letter can be the reason
        // for refusal.
        QTest::newRow("letter after f") << QString(63, u'a') + u'g' << false;
        // A regular expression ending in `$` may match just before a final newline, so this row
        // fails if the pattern is not tied to the very end.
        QTest::newRow("trailing newline") << QString(64, u'a') + u'\n' << false;
        QTest::newRow("empty") << QString() << false;
    }

    void sessionIds()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(kestrowan::isSessionId(value), valid);
    }

    void replyErrors_data()
    {
        using E = QNetworkReply::NetworkError;
        QTest::addColumn<E>("error");
        QTest::addColumn<int>("status"); // 0: no status arrived
        QTest::addColumn<TransportFailure>("failure");
        QTest::newRow("refused") << E::ConnectionRefusedError << 0 << TransportFailure::Unreachable;
        QTest::newRow("host not found") << E::HostNotFoundError << 0 << TransportFailure::Unreachable;
        // A time-out reported by the socket counts as no connection, in the same class as a
        // refused one.
        QTest::newRow("socket time-out") << E::TimeoutError << 0 << TransportFailure::Unreachable;
        QTest::newRow("network gone") << E::TemporaryNetworkFailureError << 0 << TransportFailure::Unreachable;
        QTest::newRow("unknown network") << E::UnknownNetworkError << 0 << TransportFailure::Unreachable;
        QTest::newRow("closed before reply, resend refused") << E::ContentReSendError << 0 << TransportFailure::ClientFailure;
        QTest::newRow("closed inside the body") << E::RemoteHostClosedError << 200 << TransportFailure::ClientFailure;
        // The status says failure, but the body was cut off, and the error code decides: this is
        // no StatusReply, just as with the 200 above.
        QTest::newRow("closed inside a 500 body") << E::RemoteHostClosedError << 500 << TransportFailure::ClientFailure;
        QTest::newRow("aborted") << E::OperationCanceledError << 0 << TransportFailure::ClientFailure;
        QTest::newRow("malformed reply") << E::ProtocolFailure << 0 << TransportFailure::ClientFailure;
        QTest::newRow("TLS") << E::SslHandshakeFailedError << 0 << TransportFailure::SecureChannel;
        QTest::newRow("400") << E::ProtocolInvalidOperationError << 400 << TransportFailure::StatusReply;
        // An error code that normally comes from a status is not enough by itself; without a
        // status there is nothing to report as a StatusReply.
        QTest::newRow("400 error without a status") << E::ProtocolInvalidOperationError << 0 << TransportFailure::ClientFailure;
        QTest::newRow("404") << E::ContentNotFoundError << 404 << TransportFailure::StatusReply;
        QTest::newRow("422") << E::UnknownContentError << 422 << TransportFailure::StatusReply;
        QTest::newRow("500") << E::InternalServerError << 500 << TransportFailure::StatusReply;
        QTest::newRow("502") << E::UnknownServerError << 502 << TransportFailure::StatusReply;
        // The counterpart: a status did arrive, but 200 is not a failure, so it contradicts the
        // error code and the result is again ClientFailure.
        QTest::newRow("status error on a 200") << E::InternalServerError << 200 << TransportFailure::ClientFailure;
    }

    void replyErrors()
    {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(TransportFailure, failure);
        // The table writes a missing status as 0, which is no HTTP status, and it becomes nullopt
        // here so that the function never sees the 0.
        QCOMPARE(kestrowan::classifyReplyError(error, status ? std::optional(status) : std::nullopt), failure);
    }
};

// Runs the tests under QCoreApplication, so they need no display. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ReplyRulesTest)
#include "tst_reply_rules.moc"
