#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QString>

#include <optional>

namespace kestrowan {

// The Russian status line of one registration: the first rule that holds among
// cancelled, payment confirmed, imported by the organiser and slot credit, else
// "accepted" with the payment word. Comparisons are exact: the text "canceled",
// the boolean true (not "true", not 1).
QString registrationStatus(const Json &registration);

// The heading of the signed-in page: first and last name, those that are given,
// joined by a space; "Мой аккаунт" when neither is.
QString accountTitle(const Json &user);
// The user's e-mail address, or "KESTROWAN ID" when it is missing or empty.
QString accountSubtitle(const Json &user);
// The user's own racer page, when the profile names a racer.
std::optional<Destination> profileDestination(const Json &user);

// One registration as a list row: the race, its date and category, the status on
// a second line; a tap opens the race page.
Row registrationRow(const Json &registration);

// The offset of the next page of registrations: the reply's top-level
// "nextOffset", a fraction truncated toward zero; none when absent or null.
// Throws std::runtime_error for any other kind of value (text, boolean, object)
// and for a number no offset can be.
std::optional<qint64> registrationsNextOffset(const Json &reply);

// The address typed into the e-mail field, trimmed and in lower case. Throws
// ApiException("Введите корректный адрес почты.") when it is not an address.
QString checkedEmail(const QString &typed);
// The code typed into the code field without surrounding white space. Throws
// ApiException("Введите шестизначный код из письма.") unless it is six ASCII digits.
QString checkedCode(const QString &typed);

} // namespace kestrowan
