/*
 * Turns the service's JSON for a user and a registration into the texts, rows and destinations the
 * account page shows, and checks what is typed into its two fields. The status rules test the JSON
 * type before the value, so a value of another kind falls through to the next rule. Typed input
 * that does not fit throws an ApiException, an unusable page offset a std::runtime_error, and
 * AccountPageState shows either as its error.
 */
#include "AccountContent.h"

#include "ApiException.h"
#include "DateLabel.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

bool isText(const Json &value, const char *expected)
{
    return value.is_string() && value.get_ref<const std::string &>() == expected;
}

bool isTrue(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

QString paymentWord(const Json &paymentStatus)
{
    if (isText(paymentStatus, "pending"))
        return u"ожидается"_s;
    if (isText(paymentStatus, "unpaid"))
        return u"не оплачена"_s;
    if (isText(paymentStatus, "paid"))
        return u"оплачена"_s;
    return u"уточняется"_s;
}

} // namespace

QString registrationStatus(const Json &registration)
{
    const Json &paymentStatus = field(registration, "paymentStatus");
    // A canceled registration with paymentConfirmed true reads "Отменена", as this test comes
    // first. A paymentStatus of "paid" alone does not give "Оплачена": it ends at the last line as
    // "Заявка принята · оплата: оплачена".
    if (isText(field(registration, "status"), "canceled"))
        return u"Отменена"_s;
    if (isTrue(field(registration, "paymentConfirmed")))
        return u"Оплачена"_s;
    if (isText(paymentStatus, "imported"))
        return u"Импортирована организатором"_s;
    if (isTrue(field(registration, "slotCreditApplied")))
        return u"Слот зачтён"_s;
    return u"Заявка принята · оплата: "_s + paymentWord(paymentStatus);
}

QString accountTitle(const Json &user)
{
    QStringList names;
    for (const char *key : {"first_name", "last_name"}) {
        const QString name = text(field(user, key), QString());
        // An empty name is left out, so a last name alone gets no leading space.
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? u"Мой аккаунт"_s : names.join(u' ');
}

QString accountSubtitle(const Json &user)
{
    return text(field(user, "email"), u"KESTROWAN ID"_s);
}

std::optional<Destination> profileDestination(const Json &user)
{
    const Json &racerId = field(user, "racer_id");
    if (racerId.is_null())
        return std::nullopt;
    return Destination{u"racer"_s, u"Мой профиль"_s, text(racerId)};
}

Row registrationRow(const Json &registration)
{
    Row row;
    row.title = text(field(registration, "eventTitle"));
    row.subtitle = dateLabel(field(registration, "startDate")) + u" · "_s
                   + text(field(registration, "category"), QString()) + u'\n' + registrationStatus(registration);
    row.trailing = Trailing::Arrow;
    row.destination = Destination{u"race"_s, u"Гонка"_s, text(field(registration, "eventId"))};
    return row;
}

std::optional<qint64> registrationsNextOffset(const Json &reply)
{
    const Json &value = field(reply, "nextOffset");
    if (value.is_null())
        return std::nullopt;
    // Unsigned values count as integers too, so they are kept for the next branch with its range
    // check: parsed JSON holds 30 as unsigned and -1 as signed.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value.get<quint64>());
    if (value.is_number_float()) {
        // Truncation of a value outside the integer range is undefined, so such a
        // number fails like any other unusable offset.
        const double truncated = std::trunc(value.get<double>());
        // Both bounds lie inside the range of qint64, about 9.22e18 either way. 30.7 gives 30;
        // infinity and NaN fail the test and reach the throw.
        if (truncated >= -9.2e18 && truncated <= 9.2e18)
            return qint64(truncated);
    }
    throw std::runtime_error("registrations reply: unusable nextOffset");
}

QString checkedEmail(const QString &typed)
{
    static const QRegularExpression address(QRegularExpression::anchoredPattern(u"[^\\s@]+@[^\\s@]+\\.[^\\s@]+"_s));
    const QString email = typed.trimmed().toLower();
    if (!address.match(email).hasMatch())
        throw ApiException(u"Введите корректный адрес почты."_s);
    return email;
}

QString checkedCode(const QString &typed)
{
    static const QRegularExpression sixDigits(QRegularExpression::anchoredPattern(u"[0-9]{6}"_s));
    // The code stays text, so "012345" keeps its leading zero.
    const QString code = typed.trimmed();
    if (!sixDigits.match(code).hasMatch())
        throw ApiException(u"Введите шестизначный код из письма."_s);
    return code;
}

} // namespace kestrowan
