// Fuzzes the reading of service replies: the decoding of a body (strict UTF-8,
// JSON, the nesting bound) and every rule that turns a reply into what a screen
// shows (race, protocol, archive, result, racer and account contents and rows,
// the racer catalogue's layout reader, the failure of a status reply). Inputs
// may stand for larger ones (Expand.h), so that deep and long bodies are tried.
// Any outcome but a crash, a sanitizer report, a leak or a time-out is fine.

#include "AccountContent.h"
#include "ApiException.h"
#include "Expand.h"
#include "JsonValues.h"
#include "ProtocolContent.h"
#include "RaceContent.h"
#include "RaceRows.h"
#include "RacerCatalogue.h"
#include "RacerContent.h"
#include "ReplyRules.h"
#include "ResultRow.h"
#include "ResultsCatalogue.h"
#include "Row.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

using namespace kestrowan;

// Builds a row for every item under `key`, as the lists do, and the row's
// variant, as QML gets it.
void rows(const Json &reply, std::string_view key, const std::function<Row(const Json &)> &build)
{
    for (const Json &item : records(field(reply, key)))
        (void)toVariant(build(item));
}

void readEverything(const Json &reply)
{
    // The pipeline's own reading of a reply, and the text form of the whole.
    (void)refusesAction(reply);
    (void)statusFailure(422, reply).message();
    (void)text(reply);

    const QString id = QStringLiteral("1");
    (void)toVariant(raceContent(reply, id));
    (void)toVariant(protocolContent(reply, id));
    (void)toVariant(archiveContent(reply, QStringLiteral("kubok")));
    (void)toVariant(racerContent(reply));

    rows(reply, "events", eventRow);
    rows(reply, "participants", participantRow);
    rows(reply, "items", protocolEntryRow);
    rows(reply, "results", resultRow);
    rows(reply, "results", racerResultRow);
    try {
        for (const Json &racer : racerRows(reply))
            (void)toVariant(racerRow(racer));
    } catch (const ApiException &) {
        // a catalogue of the wrong shape is refused
    }

    const Json user = object(field(reply, "user"));
    (void)accountTitle(user);
    (void)accountSubtitle(user);
    (void)profileDestination(user);
    for (const Json &registration : records(field(reply, "registrations"))) {
        (void)registrationStatus(registration);
        (void)toVariant(registrationRow(registration));
    }
    try {
        (void)registrationsNextOffset(reply);
    } catch (const std::runtime_error &) {
        // an offset of the wrong kind is refused
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> storage;
    const std::span<const std::uint8_t> bytes = kestrowan::fuzzing::expanded(std::span(data, size), storage);
    const QByteArray body(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    Json reply;
    try {
        reply = decodeReplyBody(body);
    } catch (const ApiException &) {
        return 0; // not a reply the screens ever see
    }
    readEverything(reply);
    return 0;
}
