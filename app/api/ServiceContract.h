#pragma once

#include <QString>

// What the client sends the race service and what it relies on in the replies:
// every request path, query key and items key in one place, so that screens
// name them instead of spelling them out.
namespace kestrowan::contract {

// The session cookie issued on a verified e-mail code.
inline constexpr auto sessionCookieName = "landing_session_id";

// Catalogue pages: "limit" items from "offset"; replies carry "page" with
// "hasMore" and "nextOffset".
namespace query {
inline constexpr auto limit = "limit";
inline constexpr auto offset = "offset";
inline constexpr auto search = "search";
inline constexpr auto period = "period";
inline constexpr auto category = "category";
inline constexpr auto schemaVersion = "schemaVersion";
inline constexpr auto racerSearch = "q";
} // namespace query
inline constexpr auto pageSize = "30";
inline constexpr auto racersSchemaVersion = "1";

namespace page {
inline constexpr auto key = "page";
inline constexpr auto hasMore = "hasMore";
inline constexpr auto nextOffset = "nextOffset";
inline constexpr auto totalCount = "totalCount";
} // namespace page

// Race calendar ("period"; "category" when one is chosen), items "events".
inline constexpr auto eventsPath = "/api/app/events";
// One race: "event", "registration", "protocol", "participants", "schedule",
// "description", "links".
QString eventPath(const QString &id);
// A race's participants ("search"), items "participants".
QString eventParticipantsPath(const QString &id);

// Results catalogue ("search"), items "items".
inline constexpr auto protocolsPath = "/api/app/protocols";
// A protocol of one event: "event", "races", "source", "archive".
QString protocolEventPath(const QString &id);
// A season archive of a series: "title", "years".
QString protocolArchivePath(const QString &slug);

// Racer catalogue ("schemaVersion" "1", "q"), read as a "layout" document.
inline constexpr auto racersPath = "/api/app/racers";
// One racer: "profile", "page" with "totalCount"; paged items "results".
QString racerPath(const QString &id);

namespace items {
inline constexpr auto events = "events";
inline constexpr auto participants = "participants";
inline constexpr auto protocols = "items";
inline constexpr auto results = "results";
inline constexpr auto racersLayout = "layout";
inline constexpr auto racerResults = "results";
inline constexpr auto registrations = "registrations";
} // namespace items

// Sign-in by e-mail code and the account. The verify reply's Set-Cookie holds
// the session; the others need a 2xx reply.
inline constexpr auto emailStartPath = "/api/account/auth/email/start";   // {"email"}
inline constexpr auto emailVerifyPath = "/api/account/auth/email/verify"; // {"email", "code"}
// Authenticated: "user" with "first_name", "last_name", "email", "racer_id".
inline constexpr auto mePath = "/api/account/me";
// Authenticated, "limit" and "offset": items "registrations", top-level "nextOffset".
inline constexpr auto registrationsPath = "/api/app/account/registrations";
// Authenticated, body {}.
inline constexpr auto logoutPath = "/api/account/logout";

// Opened in the browser against the service's site.
inline constexpr auto accountSettingsPath = "/account";

} // namespace kestrowan::contract
