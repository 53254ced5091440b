#pragma once

#include "Catalogue.h"
#include "HttpServer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QString>

// The race service's API over the demo catalogue: catalogue and detail
// endpoints, paging and search, and the e-mail code sign-in with its session
// cookie. Answers every request synchronously; state is the pending codes and
// the open sessions, in memory only.
class DemoService
{
public:
    // The one code the demo accepts, for any address; printed on the console
    // whenever a code is requested, as if it had been mailed.
    static constexpr const char *signInCode = "123456";
    static constexpr int codeLifetimeMinutes = 10;
    static constexpr int defaultLimit = 30;
    static constexpr int maxLimit = 100;

    explicit DemoService(const Catalogue &catalogue);

    HttpResponse handle(const HttpRequest &request);

private:
    Json events(const HttpRequest &request) const;
    Json event(int id) const;
    Json participants(int eventId, const HttpRequest &request) const;
    Json protocols(const HttpRequest &request) const;
    Json protocol(int eventId) const;
    Json raceResults(int eventId, int raceId, const HttpRequest &request) const;
    Json archive(const QString &slug) const;
    Json archiveTable(const QString &slug, int year, int index, const HttpRequest &request) const;
    Json racers(const HttpRequest &request) const;
    Json racer(int id, const HttpRequest &request) const;

    Json startSignIn(const HttpRequest &request);
    HttpResponse verifySignIn(const HttpRequest &request);
    Json me(const HttpRequest &request) const;
    Json registrations(const HttpRequest &request) const;
    HttpResponse logout(const HttpRequest &request);

    // The e-mail address of the request's session; fails with 401 without one.
    QString signedInEmail(const HttpRequest &request) const;

    const Catalogue &_catalogue;
    QHash<QString, QDeadlineTimer> _pendingCodes; // e-mail address → expiry of its code
    QHash<QByteArray, QString> _sessions;          // session identifier → e-mail address
};
