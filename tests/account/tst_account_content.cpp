// The account screen's rules from reply to text: the registration status line,
// the profile heading and its racer page, registration rows, the next-page
// offset of the registrations reply and the checks of the two form fields.
#include "AccountContent.h"
#include "ApiException.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using kestrowan::ApiException;
using kestrowan::Destination;
using kestrowan::Json;

// QTest keeps column values through Qt's meta-type system, so the types used in addColumn and
// QFETCH below are declared to it. The macro specialises a Qt template and has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<Destination>)

namespace {

// Rows give their input as JSON text so that the kind of a value is part of the case: 1, true and
// "true" reach the rules as three different things.
Json parse(const char *text)
{
    return Json::parse(text);
}

// Start of the status line for a registration that is not cancelled, confirmed as paid, imported
// or covered by a slot credit. The rows append the payment word to it.
const QString accepted = u"Заявка принята · оплата: "_s;

} // namespace

// QTest calls each `_data` function first and then runs the test of the same name once per row, so
// a new case is a new row. The rules under test are free functions, and no state passes from one
// row to the next.
class AccountContentTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin an order of precedence: cancelled, confirmed payment, imported, slot credit,
    // and last the payment word after `accepted`. Reordering the checks in registrationStatus
    // breaks the "wins over" rows, whose input satisfies several rules at once.
    void registrationStatusRules_data()
    {
        QTest::addColumn<Json>("registration");
        QTest::addColumn<QString>("expected");

        QTest::newRow("cancelled wins over a confirmed payment")
            << parse(R"({"status":"canceled","paymentConfirmed":true,"paymentStatus":"imported","slotCreditApplied":true})")
            << u"Отменена"_s;
        // "Canceled" does not match "canceled", so the registration counts as accepted and its
        // "paid" supplies the word.
        QTest::newRow("status compared case-sensitively")
            << parse(R"({"status":"Canceled","paymentStatus":"paid"})") << accepted + u"оплачена"_s;
        QTest::newRow("British spelling is another status")
            << parse(R"({"status":"cancelled"})") << accepted + u"уточняется"_s;
        QTest::newRow("confirmed payment wins over imported")
            << parse(R"({"status":"confirmed","paymentConfirmed":true,"paymentStatus":"imported"})") << u"Оплачена"_s;
        // The text "true" is not the boolean, so the confirmation is ignored and "pending" decides
        // the wording.
        QTest::newRow("confirmed only as the boolean: text")
            << parse(R"({"paymentConfirmed":"true","paymentStatus":"pending"})") << accepted + u"ожидается"_s;
        QTest::newRow("confirmed only as the boolean: number")
            << parse(R"({"paymentConfirmed":1,"paymentStatus":"unpaid"})") << accepted + u"не оплачена"_s;
        QTest::newRow("imported wins over a slot credit")
            << parse(R"({"paymentStatus":"imported","slotCreditApplied":true})") << u"Импортирована организатором"_s;
        // An explicit false for the confirmation must fall through to the credit, which then hides
        // the "unpaid" word.
        QTest::newRow("slot credit")
            << parse(R"({"paymentStatus":"unpaid","slotCreditApplied":true,"paymentConfirmed":false})")
            << u"Слот зачтён"_s;
        QTest::newRow("slot credit only as the boolean")
            << parse(R"({"paymentStatus":"unpaid","slotCreditApplied":"true"})") << accepted + u"не оплачена"_s;
        // The service's word "paid" without the confirmation gives the longer accepted line. The
        // bare "Оплачена" is kept for paymentConfirmed being true.
        QTest::newRow("paid but not confirmed") << parse(R"({"paymentStatus":"paid"})") << accepted + u"оплачена"_s;
        QTest::newRow("payment word case-sensitive") << parse(R"({"paymentStatus":"PAID"})") << accepted + u"уточняется"_s;
        QTest::newRow("unknown payment word") << parse(R"({"paymentStatus":"partially_paid"})") << accepted + u"уточняется"_s;
        // A number where a word is expected is treated like an unknown word, not as a failure.
        QTest::newRow("payment status not text") << parse(R"({"paymentStatus":1})") << accepted + u"уточняется"_s;
        QTest::newRow("payment status absent") << parse(R"({"status":"confirmed"})") << accepted + u"уточняется"_s;
        // A bare string has no fields, so it reads like an empty registration even though its text
        // is "canceled".
        QTest::newRow("not an object") << parse(R"("canceled")") << accepted + u"уточняется"_s;
    }
    void registrationStatusRules()
    {
        QFETCH(Json, registration);
        QFETCH(QString, expected);
        QCOMPARE(kestrowan::registrationStatus(registration), expected);
    }

    // Covers three functions with one user object per row: the title comes from the names, the
    // subtitle from the email, and the destination from the racer id. Each has its own fallback,
    // so a row can lack one part and still have the others.
    void profileHeading_data()
    {
        QTest::addColumn<Json>("user");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<std::optional<Destination>>("profile");

        // Expected destination for a racer id. The id is text here even when the reply holds a
        // number, so 42 must come out as "42".
        const auto racer = [](const char *id) { return Destination{u"racer"_s, u"Мой профиль"_s, QString::fromUtf8(id)}; };
        QTest::newRow("full profile")
            << parse(R"({"first_name":"Алексей","last_name":"Смирнов","email":"a@b.ru","racer_id":42})")
            << u"Алексей Смирнов"_s << u"a@b.ru"_s << std::optional(racer("42"));
        // A null name is left out together with its joining space, and a missing email gives the
        // fixed subtitle.
        QTest::newRow("last name alone, no leading space")
            << parse(R"({"first_name":null,"last_name":"Смирнов","racer_id":"r-7"})")
            << u"Смирнов"_s << u"KESTROWAN ID"_s << std::optional(racer("r-7"));
        // An empty email counts as missing. Without a racer id there is no destination at all,
        // rather than one with an empty id.
        QTest::newRow("first name alone") << parse(R"({"first_name":"Анна","email":""})")
                                          << u"Анна"_s << u"KESTROWAN ID"_s << std::optional<Destination>();
        QTest::newRow("no names, racer id null") << parse(R"({"email":"new@example.com","racer_id":null})")
                                                 << u"Мой аккаунт"_s << u"new@example.com"_s << std::optional<Destination>();
        QTest::newRow("empty names") << parse(R"({"first_name":"","last_name":""})")
                                     << u"Мой аккаунт"_s << u"KESTROWAN ID"_s << std::optional<Destination>();
        // Zero is a given id. A check by truthiness would drop it and lose the link to the
        // profile.
        QTest::newRow("racer id zero is a racer") << parse(R"({"racer_id":0})")
                                                  << u"Мой аккаунт"_s << u"KESTROWAN ID"_s << std::optional(racer("0"));
    }
    void profileHeading()
    {
        QFETCH(Json, user);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(std::optional<Destination>, profile);
        QCOMPARE(kestrowan::accountTitle(user), title);
        QCOMPARE(kestrowan::accountSubtitle(user), subtitle);
        QCOMPARE(kestrowan::profileDestination(user), profile);
    }

    // The expected subtitle has two lines: date and category joined by " · ", then, after the line
    // break, the text of registrationStatus.
    void registrationRows_data()
    {
        QTest::addColumn<Json>("registration");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("raceId");

        // Traces the whole row: "2025-05-18" becomes "18 мая 2025", the category follows the dot,
        // "paid" gives the accepted line, and the number 811 becomes the text id "811".
        QTest::newRow("everything given")
            << parse(R"({"eventTitle":"Гран-при Волги","startDate":"2025-05-18","category":"M30","eventId":811,"paymentStatus":"paid"})")
            << u"Гран-при Волги"_s << u"18 мая 2025 · M30\n"_s + accepted + u"оплачена"_s << u"811"_s;
        // A missing category leaves the separator with nothing after it, and a missing event id
        // becomes a dash. The row still has a destination.
        QTest::newRow("no date, no category, no race")
            << parse(R"({"eventTitle":"Ночная гонка","status":"canceled"})")
            << u"Ночная гонка"_s << u"Дата уточняется · \nОтменена"_s << u"—"_s;
        // A date that cannot be read gets the same text as a missing one. Tags must pass through
        // unchanged, neither stripped nor escaped.
        QTest::newRow("markup stays text")
            << parse(R"({"eventTitle":"<b>Жирная</b>","startDate":"нет","category":"<img src=x>","eventId":"5"})")
            << u"<b>Жирная</b>"_s << u"Дата уточняется · <img src=x>\n"_s + accepted + u"уточняется"_s << u"5"_s;
    }
    void registrationRows()
    {
        QFETCH(Json, registration);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, raceId);
        const kestrowan::Row row = kestrowan::registrationRow(registration);
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        // The screen and its title are the same for every row; the race id is the part that
        // varies.
        QCOMPARE(row.destination, std::optional(Destination{u"race"_s, u"Гонка"_s, raceId}));
    }

    // There are three outcomes: a number, no offset (absent or null), and a failure for a value of
    // the wrong kind or size. For failing rows `expected` is a filler that the test does not
    // compare.
    void nextOffset_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<qint64>>("expected");

        QTest::newRow("integer") << parse(R"({"registrations":[],"nextOffset":30})") << false << std::optional<qint64>(30);
        QTest::newRow("fraction truncated") << parse(R"({"nextOffset":30.9})") << false << std::optional<qint64>(30);
        // Tells truncation from rounding down: -1.5 must give -1, where a floor would give -2.
        QTest::newRow("negative fraction toward zero") << parse(R"({"nextOffset":-1.5})") << false << std::optional<qint64>(-1);
        QTest::newRow("absent") << parse(R"({"registrations":[]})") << false << std::optional<qint64>();
        QTest::newRow("null") << parse(R"({"nextOffset":null})") << false << std::optional<qint64>();
        // The offset is read at the top level of the reply, so one nested in "page" counts as
        // absent, not as an error.
        QTest::newRow("inside page is not read")
            << parse(R"({"page":{"hasMore":true,"nextOffset":30}})") << false << std::optional<qint64>();
        // Digits in quotes are not converted, even though they would make a valid number.
        QTest::newRow("text") << parse(R"({"nextOffset":"30"})") << true << std::optional<qint64>();
        QTest::newRow("boolean") << parse(R"({"nextOffset":true})") << true << std::optional<qint64>();
        QTest::newRow("object") << parse(R"({"nextOffset":{"value":30}})") << true << std::optional<qint64>();
        // A qint64 ends near 9.2e18, so the range has to be checked before the conversion: casting
        // a double outside it is undefined behaviour.
        QTest::newRow("beyond any offset") << parse(R"({"nextOffset":1e300})") << true << std::optional<qint64>();
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. A plain
        // conversion would wrap to -1 and pass for an offset.
        QTest::newRow("unsigned beyond any offset") << parse(R"({"nextOffset":18446744073709551615})") << true
                                                    << std::optional<qint64>();
    }
    void nextOffset()
    {
        QFETCH(Json, reply);
        QFETCH(bool, fails);
        QFETCH(std::optional<qint64>, expected);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, kestrowan::registrationsNextOffset(reply));
            return;
        }
        QCOMPARE(kestrowan::registrationsNextOffset(reply), expected);
    }

    // An accepted address comes back trimmed and in lower case, and that form is what the rows
    // compare. Whitespace is forgiven at the ends but not inside.
    void emailCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised"); // empty: refused

        QTest::newRow("upper case and spaces") << u"  Rider.One@Example.COM \t"_s << u"rider.one@example.com"_s;
        QTest::newRow("dot in the domain after the first") << u"a@b.c.d"_s << u"a@b.c.d"_s;
        // This row and the next two show that the part after @ needs a dot with something on both
        // sides of it.
        QTest::newRow("no dot after @") << u"rider@example"_s << QString();
        QTest::newRow("dot at the end only") << u"rider@example."_s << QString();
        QTest::newRow("dot at the start only") << u"rider@.com"_s << QString();
        QTest::newRow("two @") << u"a@b@example.com"_s << QString();
        QTest::newRow("space inside") << u"rider one@example.com"_s << QString();
        QTest::newRow("nothing before @") << u"@example.com"_s << QString();
        QTest::newRow("line break before the end") << u"a@b.c\nx"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void emailCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        if (normalised.isEmpty()) {
            // The exception is caught by hand because the message matters too: it is the text the
            // user reads, and a type check alone would not compare it.
            try {
                kestrowan::checkedEmail(typed);
                QFAIL("accepted");
            } catch (const ApiException &failure) {
                QCOMPARE(failure.message(), u"Введите корректный адрес почты."_s);
            }
            return;
        }
        QCOMPARE(kestrowan::checkedEmail(typed), normalised);
    }

    // The code stays text throughout, so a leading zero survives: " 012345 \n" gives "012345",
    // which a number would shorten to 12345.
    void codeCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code"); // empty: refused

        QTest::newRow("six digits") << u"123456"_s << u"123456"_s;
        QTest::newRow("spaces around") << u" 012345 \n"_s << u"012345"_s;
        QTest::newRow("five digits") << u"12345"_s << QString();
        QTest::newRow("seven characters") << u"1234567"_s << QString();
        QTest::newRow("a letter") << u"12345a"_s << QString();
        QTest::newRow("space inside") << u"123 456"_s << QString();
        // These are Arabic-Indic digits, which QChar::isDigit accepts, so the check has to be for
        // 0 to 9 in particular.
        QTest::newRow("non-ASCII digits") << u"١٢٣٤٥٦"_s << QString();
        // A break at the very end is trimmed, but here a seventh digit follows it. Matching the
        // first line alone would wrongly accept the code.
        QTest::newRow("line break inside") << u"123456\n7"_s << QString();
    }
    void codeCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        if (code.isEmpty()) {
            try {
                kestrowan::checkedCode(typed);
                QFAIL("accepted");
            } catch (const ApiException &failure) {
                QCOMPARE(failure.message(), u"Введите шестизначный код из письма."_s);
            }
            return;
        }
        QCOMPARE(kestrowan::checkedCode(typed), code);
    }
};

// Runs the tests without creating an application object; these rules need no event loop.
QTEST_APPLESS_MAIN(AccountContentTest)

#include "tst_account_content.moc"
