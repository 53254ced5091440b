/*
 * Answers each HTTP request from the ready-made JSON of the demo catalogue. handle() splits the
 * path, compares it with the route shapes and calls one endpoint method; list endpoints filter by
 * the search text and then cut out one page, while detail endpoints return a stored reply. Helpers
 * and endpoints refuse by throwing Refusal, which handle() turns into a JSON error. Sign-in has a
 * fixed order: startSignIn() records a pending address, verifySignIn() trades it for a session
 * cookie, and me() and registrations() find the address again through that cookie.
 */
#include "DemoService.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by verifySignIn(), signedInEmail() and logout(), which have to agree on it for a session
// to be found and closed.
const QByteArray sessionCookieName = "landing_session_id";

// A request the service refuses: the status and the Russian sentence for the user.
struct Refusal
{
    // Sent unchanged as the HTTP status. Refusal does not derive from std::exception, so it has to
    // be caught by its own type, as handle() does.
    int status;
    std::string message;
};

// The cookie list starts empty; verifySignIn() and logout() append to it afterwards. dump() throws
// on a string that is not valid UTF-8, and that exception is not a Refusal, so it leaves handle().
HttpResponse jsonResponse(int status, const Json &body)
{
    return {status, "application/json; charset=utf-8", QByteArray::fromStdString(body.dump()), {}};
}

void requireMethod(const HttpRequest &request, const char *method)
{
    if (request.method != method)
        throw Refusal{405, "Метод не поддерживается."};
}

// Text that is not a number, or one too large for int, gets the same 404 as an unknown id, in the
// caller's words. A negative number passes here and is left to the lookup.
int number(const QString &segment, const char *notFound)
{
    bool ok = false;
    const int value = segment.toInt(&ok);
    if (!ok)
        throw Refusal{404, notFound};
    return value;
}

// The window of a list to return. Once paging() has checked it, limit is 1 to 100 and offset is
// not negative, which pageOf() relies on.
struct Paging
{
    int limit = DemoService::defaultLimit;
    int offset = 0;
};

// A missing parameter and an empty one both keep the default: "offset=40" alone gives limit 30 and
// offset 40. Values out of range are refused rather than clamped, so "limit=0" and "limit=101"
// both get 400.
Paging paging(const HttpRequest &request)
{
    Paging paging;
    const QString limit = request.queryValue(u"limit"_s);
    const QString offset = request.queryValue(u"offset"_s);
    bool ok = true;
    if (!limit.isEmpty()) {
        paging.limit = limit.toInt(&ok);
        if (!ok || paging.limit < 1 || paging.limit > DemoService::maxLimit)
            throw Refusal{400, "Параметр limit должен быть целым числом от 1 до 100."};
    }
    if (!offset.isEmpty()) {
        paging.offset = offset.toInt(&ok);
        if (!ok || paging.offset < 0)
            throw Refusal{400, "Параметр offset должен быть неотрицательным целым числом."};
    }
    return paging;
}

// The list endpoints take their search text as "search" or as "q".
QString searchText(const HttpRequest &request)
{
    // "search" is tried first, and a blank value falls through to "q". An empty result means no
    // filtering, as matches() accepts every item for an empty needle.
    for (const QString &key : {u"search"_s, u"q"_s}) {
        const QString value = request.queryValue(key).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// One key containing the needle is enough, in any letter case. Keys that are absent or null are
// skipped, so an item without a team can still match by name.
bool matches(const Json &item, const QString &needle, std::initializer_list<const char *> keys)
{
    if (needle.isEmpty())
        return true;
    for (const char *key : keys) {
        const auto found = item.find(key);
        if (found == item.end() || found->is_null())
            continue;
        // Values that are not strings are searched as their JSON text, so a numeric bib 117 is
        // found by "17".
        const QString text = QString::fromStdString(found->is_string() ? found->get<std::string>() : found->dump());
        if (text.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Keeps the order of the items and copies them, so the catalogue's own lists stay untouched.
Json filtered(const Json &items, const QString &needle, std::initializer_list<const char *> keys)
{
    Json kept = Json::array();
    for (const Json &item : items) {
        if (matches(item, needle, keys))
            kept.push_back(item);
    }
    return kept;
}

// One page of a list and its "page" object; the next offset is given only
// while there is more to read.
std::pair<Json, Json> pageOf(const Json &all, const Paging &paging)
{
    const int total = int(all.size());
    // Clamping the offset first gives an empty page for an offset past the end and keeps the sum
    // below from overflowing. With 70 items and limit 30, offset 30 gives items 30 to 59 and next
    // offset 60; offset 60 gives the last 10 and a null next offset.
    const int from = std::min(paging.offset, total);
    const int to = std::min(from + paging.limit, total);
    Json items = Json::array();
    for (int i = from; i < to; ++i)
        items.push_back(all[size_t(i)]);
    const bool hasMore = to < total;
    // The offset is echoed as the client sent it, not as clamped, and totalCount is the size of
    // the list after filtering.
    const Json page = {{"limit", paging.limit},
                       {"offset", paging.offset},
                       {"totalCount", total},
                       {"hasMore", hasMore},
                       {"nextOffset", hasMore ? Json(to) : Json(nullptr)}};
    return {items, page};
}

Json bodyObject(const HttpRequest &request)
{
    // The last argument turns parse exceptions off: broken or empty text yields a discarded value,
    // which is refused with 400 below. An exception would slip past the Refusal handler. Arrays
    // and bare values are refused too, since bodyText() looks up keys.
    Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw Refusal{400, "Тело запроса должно быть JSON-объектом."};
    return body;
}

// A missing key and a value of another type both read as empty text, which the callers then refuse
// with their own messages.
QString bodyText(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Eight 32-bit words from the system's random source make 32 bytes, or 64 hex digits, which need
// no quoting in a cookie.
QByteArray newSessionId()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

// The path is arbitrary text from the URL, so it is escaped before it goes into the markup.
HttpResponse sitePage(const QString &path)
{
    const QString html = u"<!doctype html><meta charset=\"utf-8\"><title>Kestrowan — демо</title>"
                         u"<h1>Демо-сайт Kestrowan</h1><p>Здесь была бы страница <code>%1</code> сайта сервиса.</p>"_s
                             .arg(path.toHtmlEscaped());
    return {200, "text/html; charset=utf-8", html.toUtf8(), {}};
}

// The prefix test is case-sensitive and relies on the address having been lower-cased before it
// was stored in the session.
bool isBareAccount(const QString &email)
{
    return email.startsWith(u"anon"_s);
}

// Every address signs in as the demo rider, except addresses that begin with
// "new", which get a fresh account with no name, no racer page and no
// registrations, and addresses that begin with "anon", which get an account whose
// profile gives nothing but its number (no name, no e-mail, no "racer_id").
bool isFreshAccount(const QString &email)
{
    return email.startsWith(u"new"_s) || isBareAccount(email);
}

} // namespace

// Only a reference is kept, so the catalogue must outlive the service.
DemoService::DemoService(const Catalogue &catalogue) : _catalogue(catalogue) {}

// Only Refusal is caught here. Any other exception goes on to the caller and skips the log line at
// the end.
HttpResponse DemoService::handle(const HttpRequest &request)
{
    HttpResponse response;
    try {
        // The path starts with a slash, so the first piece is empty and is dropped:
        // "/api/app/events" becomes api, app, events. A trailing slash adds an empty last segment.
        const QStringList s = request.path.split(u'/').mid(1);
        // A shape fits when it has as many segments as the path and each one is equal, with "*"
        // standing for any segment that is not empty. The size check comes first and keeps s[i] in
        // range. "/api/app/events/" therefore fits neither the list nor the detail route and ends
        // in 404.
        const auto route = [&s](std::initializer_list<const char *> shape) {
            if (qsizetype(shape.size()) != s.size())
                return false;
            qsizetype i = 0;
            for (const char *part : shape) {
                if (*part != '*' && s[i] != QLatin1String(part))
                    return false;
                if (*part == '*' && s[i].isEmpty())
                    return false;
                ++i;
            }
            return true;
        };
        // The reply is built before this body runs, so a refusal by the endpoint, such as 404 for
        // an unknown id, takes precedence over 405. This suits only endpoints that change no
        // state.
        const auto get = [&request](const Json &reply) {
            requireMethod(request, "GET");
            return jsonResponse(200, reply);
        };

        // Paths outside "api" get a placeholder page with status 200, "/" included, as its only
        // segment is empty.
        if (s.value(0) != u"api"_s) {
            requireMethod(request, "GET");
            response = sitePage(request.path);
        } else if (route({"api", "app", "events"})) {
            response = get(events(request));
        } else if (route({"api", "app", "events", "*"})) {
            response = get(event(number(s[3], "Гонка не найдена.")));
        } else if (route({"api", "app", "events", "*", "participants"})) {
            response = get(participants(number(s[3], "Гонка не найдена."), request));
        } else if (route({"api", "app", "protocols"})) {
            response = get(protocols(request));
        } else if (route({"api", "app", "protocols", "events", "*"})) {
            response = get(protocol(number(s[4], "Протокол не найден.")));
        } else if (route({"api", "app", "protocols", "events", "*", "races", "*", "results"})) {
            response = get(raceResults(number(s[4], "Протокол не найден."), number(s[6], "Заезд не найден."), request));
        } else if (route({"api", "app", "protocols", "archives", "*"})) {
            response = get(archive(s[4]));
        } else if (route({"api", "app", "protocols", "archives", "*", "*", "*"})) {
            response = get(archiveTable(s[4], number(s[5], "Сезон не найден в архиве."),
                                        number(s[6], "Таблица результатов не найдена."), request));
        } else if (route({"api", "app", "racers"})) {
            response = get(racers(request));
        } else if (route({"api", "app", "racers", "*"})) {
            response = get(racer(number(s[3], "Гонщик не найден."), request));
        } else if (route({"api", "account", "auth", "email", "start"})) {
            // The POST endpoints change state, so the method is checked before they run, unlike in
            // get().
            requireMethod(request, "POST");
            response = jsonResponse(200, startSignIn(request));
        } else if (route({"api", "account", "auth", "email", "verify"})) {
            requireMethod(request, "POST");
            response = verifySignIn(request);
        } else if (route({"api", "account", "me"})) {
            response = get(me(request));
        } else if (route({"api", "app", "account", "registrations"})) {
            response = get(registrations(request));
        } else if (route({"api", "account", "logout"})) {
            requireMethod(request, "POST");
            response = logout(request);
        } else {
            throw Refusal{404, "Раздел не найден."};
        }
    } catch (const Refusal &refusal) {
        response = jsonResponse(refusal.status, {{"ok", false}, {"message", refusal.message}});
    }
    std::fprintf(stderr, "%s %s → %d\n", request.method.constData(), qUtf8Printable(request.path), response.status);
    return response;
}

Json DemoService::events(const HttpRequest &request) const
{
    QString period = request.queryValue(u"period"_s);
    if (period.isEmpty())
        period = u"upcoming"_s;
    if (period != u"upcoming"_s && period != u"past"_s)
        throw Refusal{400, "Неизвестный период: укажите upcoming или past."};
    const bool upcoming = period == u"upcoming"_s;
    const std::string category = request.queryValue(u"category"_s).toStdString();
    const QString needle = searchText(request);

    // Pointers into the catalogue are sorted instead of the events, which carry large JSON values;
    // only the chosen rows are copied, after sorting.
    std::vector<const Catalogue::Event *> chosen;
    for (const Catalogue::Event &event : _catalogue.events()) {
        // A race held today counts as upcoming: its comparison is true, so it is listed for
        // "upcoming" and left out for "past". The category has to match exactly, while the search
        // text may be any part of the three fields.
        if ((event.date >= _catalogue.today()) == upcoming && (category.empty() || event.category == category)
            && matches(event.row, needle, {"title", "location", "organizer"}))
            chosen.push_back(&event);
    }
    // Upcoming races nearest first; past races latest first.
    std::stable_sort(chosen.begin(), chosen.end(), [upcoming](const auto *a, const auto *b) {
        // Races of the same day compare as equal and keep the catalogue's order, so successive
        // pages neither repeat nor lose a row.
        return upcoming ? a->date < b->date : a->date > b->date;
    });
    Json rows = Json::array();
    for (const Catalogue::Event *event : chosen)
        rows.push_back(event->row);
    const auto [items, page] = pageOf(rows, paging(request));
    return {{"ok", true}, {"period", period.toStdString()}, {"events", items}, {"page", page}};
}

Json DemoService::event(int id) const
{
    const Catalogue::Event *event = _catalogue.event(id);
    if (!event)
        throw Refusal{404, "Гонка не найдена."};
    return event->page;
}

// An unknown race gives 404 and a race with an unpublished list gives 403, so a client can tell
// the two apart.
Json DemoService::participants(int eventId, const HttpRequest &request) const
{
    const Catalogue::Event *event = _catalogue.event(eventId);
    if (!event)
        throw Refusal{404, "Гонка не найдена."};
    if (!event->participantsListed)
        throw Refusal{403, "Организатор не публикует список участников этой гонки."};
    const Json kept = filtered(event->participants, searchText(request),
                               {"name", "fullName", "team", "city", "bibNumber"});
    const auto [items, page] = pageOf(kept, paging(request));
    return {{"ok", true}, {"eventId", eventId}, {"participants", items}, {"page", page}};
}

Json DemoService::protocols(const HttpRequest &request) const
{
    const Json kept = filtered(_catalogue.protocolEntries(), searchText(request), {"title"});
    const auto [items, page] = pageOf(kept, paging(request));
    return {{"ok", true}, {"items", items}, {"page", page}};
}

Json DemoService::protocol(int eventId) const
{
    const Catalogue::Event *event = _catalogue.event(eventId);
    if (!event)
        throw Refusal{404, "Протокол не найден."};
    return event->protocol;
}

Json DemoService::raceResults(int eventId, int raceId, const HttpRequest &request) const
{
    const Catalogue::Event *event = _catalogue.event(eventId);
    if (!event)
        throw Refusal{404, "Протокол не найден."};
    // The race is sought only among this event's races, so a race id that belongs to another event
    // gives 404.
    const auto race = std::find_if(event->races.begin(), event->races.end(),
                                   [raceId](const Catalogue::Race &r) { return r.id == raceId; });
    if (race == event->races.end())
        throw Refusal{404, "Заезд не найден."};
    const Json kept = filtered(race->results, searchText(request), {"participant", "team", "city", "bibNumber"});
    const auto [items, page] = pageOf(kept, paging(request));
    return {{"ok", true}, {"eventId", eventId}, {"raceId", raceId}, {"title", race->title},
            {"results", items}, {"page", page}};
}

Json DemoService::archive(const QString &slug) const
{
    const Catalogue::Archive *archive = _catalogue.archive(slug.toStdString());
    if (!archive)
        throw Refusal{404, "Архив не найден."};
    return archive->page;
}

// Narrows down from archive to season to table, with a separate message for each step that fails.
// The table is matched by its stored index, not by its position in the vector.
Json DemoService::archiveTable(const QString &slug, int year, int index, const HttpRequest &request) const
{
    const Catalogue::Archive *archive = _catalogue.archive(slug.toStdString());
    if (!archive)
        throw Refusal{404, "Архив не найден."};
    const auto season = std::find_if(archive->seasons.begin(), archive->seasons.end(),
                                     [year](const Catalogue::Season &s) { return s.year == year; });
    if (season == archive->seasons.end())
        throw Refusal{404, "Сезон не найден в архиве."};
    const auto table = std::find_if(season->tables.begin(), season->tables.end(),
                                    [index](const Catalogue::Table &t) { return t.index == index; });
    if (table == season->tables.end())
        throw Refusal{404, "Таблица результатов не найдена."};
    const Json kept = filtered(table->results, searchText(request), {"participant", "team", "city", "bibNumber"});
    const auto [items, page] = pageOf(kept, paging(request));
    return {{"ok", true}, {"slug", archive->slug}, {"year", year}, {"index", index}, {"title", table->title},
            {"results", items}, {"page", page}};
}

Json DemoService::racers(const HttpRequest &request) const
{
    // Compared as text, so "1" or no version at all is accepted, while "01" is refused.
    const QString version = request.queryValue(u"schemaVersion"_s);
    if (!version.isEmpty() && version != u"1"_s)
        throw Refusal{400, "Каталог гонщиков доступен только в версии схемы 1."};
    const Paging requested = paging(request);
    const QString needle = searchText(request);
    Json cards = Json::array();
    for (const Catalogue::Racer &racer : _catalogue.racers()) {
        // The search reads the profile, but the reply carries the layout card of the same racer.
        if (matches(racer.profile, needle, {"name", "team", "city"}))
            cards.push_back(racer.card);
    }
    auto [items, page] = pageOf(cards, requested);
    // The layout opens with a hint card above the racers on the first page.
    if (requested.offset == 0 && needle.isEmpty()) {
        // Added after paging, so the hint is not counted: with 70 racers and limit 30 the first
        // page holds 31 items, while totalCount stays 70 and nextOffset 30. A search or a later
        // page goes without it.
        items.insert(items.begin(), Json{{"id", "catalogue-hint"},
                                         {"type", "text"},
                                         {"items", {{{"type", "text"},
                                                     {"text", "Нажмите на гонщика, чтобы открыть историю стартов."}}}}});
    }
    // The braces decide the JSON shape: a list whose elements are all pairs starting with a string
    // becomes an object, and one more pair of braces around it makes a one-element array. "states"
    // is such an array, so removing a pair would change the document.
    const Json layout = {{"type", "page"},
                         {"card", {{"log_id", "racers"}, {"states", {{{"state_id", 0},
                                                                      {"div", {{"type", "container"},
                                                                               {"items", items}}}}}}}}};
    return {{"ok", true}, {"schemaVersion", 1}, {"layout", layout}, {"page", page}};
}

// The profile is repeated with every page of results; only the results are paged.
Json DemoService::racer(int id, const HttpRequest &request) const
{
    const Catalogue::Racer *racer = _catalogue.racer(id);
    if (!racer)
        throw Refusal{404, "Гонщик не найден."};
    const auto [items, page] = pageOf(racer->results, paging(request));
    return {{"ok", true}, {"profile", racer->profile}, {"results", items}, {"page", page}};
}

Json DemoService::startSignIn(const HttpRequest &request)
{
    // The trimmed, lower-case address is the key of the pending codes. verifySignIn() has to
    // normalise it in the same way or it would not find the entry.
    const QString email = bodyText(bodyObject(request), "email").trimmed().toLower();
    static const QRegularExpression address(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
    if (!address.match(email).hasMatch())
        throw Refusal{422, "Введите корректный адрес почты."};
    // Inserting replaces an earlier entry for the address, so asking again restarts the ten
    // minutes.
    _pendingCodes.insert(email, QDeadlineTimer(std::chrono::minutes(codeLifetimeMinutes)));
    std::fprintf(stderr, "Код входа для %s: %s (действует %d минут)\n", qUtf8Printable(email), signInCode,
                 codeLifetimeMinutes);
    return {{"ok", true}};
}

// Checks in turn that a code was requested, that it is still valid and that it is right. A wrong
// code leaves the entry in place, so the user can try again until it expires.
HttpResponse DemoService::verifySignIn(const HttpRequest &request)
{
    const Json body = bodyObject(request);
    const QString email = bodyText(body, "email").trimmed().toLower();
    const QString code = bodyText(body, "code").trimmed();
    const auto pending = _pendingCodes.constFind(email);
    if (pending == _pendingCodes.constEnd())
        throw Refusal{400, "Сначала запросите код для этого адреса."};
    if (pending->hasExpired()) {
        // This invalidates the iterator, which is not read afterwards.
        _pendingCodes.remove(email);
        throw Refusal{400, "Срок действия кода истёк. Запросите новый код."};
    }
    if (code != QLatin1String(signInCode))
        throw Refusal{400, "Неверный код. Проверьте письмо и попробуйте ещё раз."};

    // Each request for a code opens one session at most; sending the same code again is refused
    // until a new one is requested.
    _pendingCodes.remove(email);
    const QByteArray sessionId = newSessionId();
    // Keyed by the new identifier, so one address can have several sessions open at once.
    _sessions.insert(sessionId, email);
    HttpResponse response = jsonResponse(200, {{"ok", true}});
    // "Path=/" makes the browser send the cookie to the account and registration endpoints as
    // well; by default it would be limited to paths below the sign-in one. HttpOnly hides it from
    // page scripts, and without an age it lasts for the browser session.
    response.setCookies.append(sessionCookieName + '=' + sessionId + "; Path=/; HttpOnly");
    return response;
}

QString DemoService::signedInEmail(const HttpRequest &request) const
{
    for (const QByteArray &pair : request.header("cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        // The "=" is part of the comparison, so a cookie whose name merely begins the same way is
        // passed over. An unknown session does not end the search either: a later pair may still
        // hold an open one.
        if (trimmed.startsWith(sessionCookieName + '=')) {
            const auto session = _sessions.constFind(trimmed.mid(sessionCookieName.size() + 1));
            if (session != _sessions.constEnd())
                return *session;
        }
    }
    throw Refusal{401, "Войдите в аккаунт."};
}

Json DemoService::me(const HttpRequest &request) const
{
    const QString email = signedInEmail(request);
    // The bare test has to come first, here and below, because isFreshAccount() is true for bare
    // addresses too. Prefix "anon" gives 503, "new" gives 502 and the rest 501.
    Json user = {{"id", isBareAccount(email) ? 503 : isFreshAccount(email) ? 502 : 501}};
    if (isBareAccount(email)) {
        // Nothing beyond the number.
    } else if (isFreshAccount(email)) {
        user["email"] = email.toStdString();
        // Present but null, whereas a bare account lacks the key altogether, so clients meet both
        // forms.
        user["racer_id"] = nullptr;
    } else {
        user["first_name"] = "Алексей";
        user["last_name"] = "Смирнов";
        user["email"] = email.toStdString();
        user["racer_id"] = Catalogue::demoRacerId;
    }
    return {{"ok", true}, {"user", user}};
}

Json DemoService::registrations(const HttpRequest &request) const
{
    const QString email = signedInEmail(request);
    // A fresh account gets an empty list with status 200, totalCount 0 and a null nextOffset, not
    // an error.
    const Json all = isFreshAccount(email) ? Json::array() : _catalogue.demoRegistrations();
    const auto [items, page] = pageOf(all, paging(request));
    // Here the paging fields stand at the top level instead of in a "page" object.
    return {{"ok", true}, {"registrations", items}, {"nextOffset", page["nextOffset"]}, {"totalCount", all.size()}};
}

HttpResponse DemoService::logout(const HttpRequest &request)
{
    // Signing out always succeeds: a session that is already gone is as good
    // as one that has just been closed.
    for (const QByteArray &pair : request.header("cookie").split(';')) {
        // Every cookie with the session name is handled, not just the first, and removing an
        // unknown identifier does nothing.
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(sessionCookieName + '='))
            _sessions.remove(trimmed.mid(sessionCookieName.size() + 1));
    }
    HttpResponse response = jsonResponse(200, {{"ok", true}});
    // The name and path repeat those set by verifySignIn(); with another path the browser would
    // keep the old cookie. "Max-Age=0" makes it expire at once.
    response.setCookies.append(sessionCookieName + "=; Path=/; Max-Age=0; HttpOnly");
    return response;
}
