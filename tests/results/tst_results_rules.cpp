// The results and racer screens' pure rules: catalogue rows, protocol and archive
// contents with their result paths, result rows and their detail line, the racer
// catalogue reader, racer rows and the racer page.

#include "ApiException.h"
#include "ProtocolContent.h"
#include "RacerCatalogue.h"
#include "RacerContent.h"
#include "ResultRow.h"
#include "ResultsCatalogue.h"
#include "ScreenRegistry.h"

#include <QTest>

using namespace kestrowan;
using namespace Qt::StringLiterals;

// Runs each rule on small JSON literals and compares the built rows, pages and destinations with
// the expected texts. A slot ending in _data fills a table of named cases, and Qt Test calls the
// slot of the same name without the suffix once for each of them. Destinations and rows are
// flattened to strings joined by bars, so one comparison covers screen, title and id together. The
// cases share no state, so a failure in one does not affect the others. This declaration lets Json
// be the type of a table column.
Q_DECLARE_METATYPE(kestrowan::Json)

namespace {

Json parsed(const char *document)
{
    return Json::parse(document);
}

// "screen|title|id", or "" when the row opens no page.
QString described(const std::optional<Destination> &destination)
{
    // A missing destination gives a null string, which compares equal to an empty one, so tables
    // write QString() for "opens nothing".
    return destination ? destination->screen + u'|' + destination->title + u'|' + destination->id : QString();
}

// The rows a builder made, as "title|subtitle|destination".
QStringList described(const QList<Row> &rows)
{
    // Keeps the order of the rows. A row without a destination still ends in a bar, as in "Open|0
    // результатов|", so a page that vanishes or appears changes the text.
    QStringList shown;
    for (const Row &row : rows)
        shown << row.title + u'|' + row.subtitle + u'|' + described(row.destination);
    return shown;
}

// A row opens a page exactly when it shows its arrow.
bool arrowMatchesDestination(const Row &row)
{
    // Comparing the two conditions with each other catches both mistakes: an arrow on a row that
    // opens nothing, and a page behind a row with no arrow.
    return (row.trailing == Trailing::Arrow) == row.destination.has_value();
}

} // namespace

// Qt Test finds tests through the private slots, so a new test must be declared here, and its data
// slot must carry exactly the test's name plus _data to be used.
class ResultsRulesTest : public QObject {
    Q_OBJECT
private slots:
    void protocolEntryRow_data();
    void protocolEntryRow();
    void protocolRaceTable_data();
    void protocolRaceTable();
    void archiveTable_data();
    void archiveTable();
    void protocolContent_data();
    void protocolContent();
    void archiveContent_data();
    void archiveContent();
    void resultDetailLine_data();
    void resultDetailLine();
    void resultRow_data();
    void resultRow();
    void resultRowOpensRacerOrCells_data();
    void resultRowOpensRacerOrCells();
    void racerRows_data();
    void racerRows();
    void racerRowsRejectsOtherShapes_data();
    void racerRowsRejectsOtherShapes();
    void racerRow_data();
    void racerRow();
    void racerContent_data();
    void racerContent();
    void racerResultRow_data();
    void racerResultRow();
    void screensAreRegistered();
};

void ResultsRulesTest::protocolEntryRow_data()
{
    // Each case must stream its values in the order of these columns and with their exact types.
    // That is why the expected texts are _s literals, which are QString, and not plain character
    // strings.
    QTest::addColumn<Json>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("destination");

    // Seasons may be numbers or texts; 2025 and "2024" are joined alike into "2025 · 2024" on the
    // first line, with the two counts on the second.
    QTest::newRow("archive with two seasons")
        << parsed(R"({"type": "archive", "title": "Кубок", "slug": "cup", "years": [2025, "2024"],
                      "resultCount": 812, "raceCount": 14})")
        << u"Кубок"_s << u"2025 · 2024\nРезультатов: 812 · Заездов: 14"_s << u"archive|Протокол|cup"_s;
    // The first line stays as an empty one when there are no seasons, so the subtitle begins with
    // a newline, and absent counts read as 0.
    QTest::newRow("archive without years")
        << parsed(R"({"type": "archive", "title": "Кубок", "slug": "cup"})")
        << u"Кубок"_s << u"\nРезультатов: 0 · Заездов: 0"_s << u"archive|Протокол|cup"_s;
    // Null and empty seasons are left out before joining, so four entries give "2025 · 2023" with
    // no doubled separator.
    QTest::newRow("archive years null, empty seasons skipped")
        << parsed(R"({"type": "archive", "slug": "cup", "years": [2025, null, "", 2023]})")
        << u"—"_s << u"2025 · 2023\nРезультатов: 0 · Заездов: 0"_s << u"archive|Протокол|cup"_s;
    // A bare value in place of a list counts as a list of one season.
    QTest::newRow("archive years a single value")
        << parsed(R"({"type": "archive", "slug": "cup", "years": 2024})")
        << u"—"_s << u"2024\nРезультатов: 0 · Заездов: 0"_s << u"archive|Протокол|cup"_s;
    // An event is opened by its eventId; the slug in the record must not reach the destination.
    // Its first line is the written-out start date.
    QTest::newRow("event protocol")
        << parsed(R"({"type": "event", "title": "Гран-при", "eventId": 1007, "startDate": "2025-05-18",
                      "resultCount": 0, "raceCount": 3, "slug": "ignored"})")
        << u"Гран-при"_s << u"18 мая 2025\nРезультатов: 0 · Заездов: 3"_s << u"protocol|Протокол|1007"_s;
    // Without a type the record is read as an event, so its years are ignored and the missing date
    // gets its own wording. Null and empty counts both become 0.
    QTest::newRow("no type is an event protocol")
        << parsed(R"({"title": "Гонка", "eventId": "gp", "years": [2024], "resultCount": null, "raceCount": ""})")
        << u"Гонка"_s << u"Дата уточняется\nРезультатов: 0 · Заездов: 0"_s << u"protocol|Протокол|gp"_s;
    // The type is compared with case: "ARCHIVE" is not an archive, so eventId 5 is used and the
    // slug is not.
    QTest::newRow("type in capitals is an event protocol")
        << parsed(R"({"type": "ARCHIVE", "slug": "cup", "eventId": 5})")
        << u"—"_s << u"Дата уточняется\nРезультатов: 0 · Заездов: 0"_s << u"protocol|Протокол|5"_s;
    // An archive does not fall back to eventId 5 when its slug is null; the row is still shown,
    // but without a page.
    QTest::newRow("archive without slug opens nothing")
        << parsed(R"({"type": "archive", "title": "Кубок", "eventId": 5, "slug": null})")
        << u"Кубок"_s << u"\nРезультатов: 0 · Заездов: 0"_s << QString();
    QTest::newRow("event without id opens nothing")
        << parsed(R"({"type": "event", "title": "Гонка", "eventId": ""})")
        << u"Гонка"_s << u"Дата уточняется\nРезультатов: 0 · Заездов: 0"_s << QString();
}

void ResultsRulesTest::protocolEntryRow()
{
    // QFETCH looks a column up by the variable's name and type, so renaming one here means
    // renaming its addColumn too.
    QFETCH(Json, entry);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, destination);
    const Row row = kestrowan::protocolEntryRow(entry);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    QCOMPARE(described(row.destination), destination);
    QVERIFY(arrowMatchesDestination(row));
    // A catalogue row either opens a page or does nothing; it has neither an outside link nor a
    // sheet, even when its identifier is missing.
    QVERIFY(!row.link && !row.sheet);
}

void ResultsRulesTest::protocolRaceTable_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<Json>("race");
    QTest::addColumn<QString>("destination");

    // The id and the index differ on purpose, so the path shows which was used: archive paths end
    // in the index 2, event paths contain the id 10071.
    const Json race = parsed(R"({"id": 10071, "index": 2, "title": "100 км"})");
    QTest::newRow("series archive")
        << parsed(R"({"source": "series_archive", "archive": {"slug": "north", "year": 2024}})") << race
        << u"resultTable|100 км|/api/app/protocols/archives/north/2024/2"_s;
    // The source decides, not the presence of an archive object: the same archive as in the case
    // above is ignored here.
    QTest::newRow("event source")
        << parsed(R"({"source": "event", "archive": {"slug": "north", "year": 2024}})") << race
        << u"resultTable|100 км|/api/app/protocols/events/1007/races/10071/results"_s;
    QTest::newRow("no source") << parsed("{}") << race
                               << u"resultTable|100 км|/api/app/protocols/events/1007/races/10071/results"_s;
    // The source is matched with case, so another spelling takes the event path.
    QTest::newRow("other spelling of the source")
        << parsed(R"({"source": "Series_Archive", "archive": {"slug": "north", "year": 2024}})") << race
        << u"resultTable|100 км|/api/app/protocols/events/1007/races/10071/results"_s;
    // Values go into the path as their JSON text: year "2024" reads the same as the number, while
    // index 3.0 keeps its fraction and ends the path as "3.0". The race has no id, which an
    // archive path does not need.
    QTest::newRow("values as texts and fractions")
        << parsed(R"({"source": "series_archive", "archive": {"slug": "north", "year": "2024"}})")
        << parsed(R"({"index": 3.0, "title": 42})") << u"resultTable|42|/api/app/protocols/archives/north/2024/3.0"_s;
    // A missing title does not stop the table from opening; it is shown as a dash. archiveTable
    // differs in this.
    QTest::newRow("race without title")
        << parsed("{}") << parsed(R"({"id": 5})") << u"resultTable|—|/api/app/protocols/events/1007/races/5/results"_s;
    // An incomplete archive gives no destination at all. It does not fall back to the event path,
    // although the race has an id and the event is known.
    QTest::newRow("series archive without slug")
        << parsed(R"({"source": "series_archive", "archive": {"year": 2024}})") << race << QString();
    QTest::newRow("series archive with null year")
        << parsed(R"({"source": "series_archive", "archive": {"slug": "north", "year": null}})") << race << QString();
    QTest::newRow("series archive, archive not an object")
        << parsed(R"({"source": "series_archive", "archive": "north"})") << race << QString();
    // An id does not stand in for the missing index on an archive path.
    QTest::newRow("series archive, race without index")
        << parsed(R"({"source": "series_archive", "archive": {"slug": "north", "year": 2024}})")
        << parsed(R"({"id": 10071, "title": "100 км"})") << QString();
    // The reverse of the case above: the index 2 does not stand in for a null id on an event path.
    QTest::newRow("event race without id")
        << parsed(R"({"source": "event"})") << parsed(R"({"id": null, "index": 2, "title": "100 км"})") << QString();
}

void ResultsRulesTest::protocolRaceTable()
{
    QFETCH(Json, reply);
    QFETCH(Json, race);
    QFETCH(QString, destination);
    // The event's id is passed in separately, because the replies used here do not contain it;
    // only the event paths show the 1007.
    QCOMPARE(described(kestrowan::protocolRaceTable(reply, race, u"1007"_s)), destination);
}

void ResultsRulesTest::archiveTable_data()
{
    QTest::addColumn<Json>("season");
    QTest::addColumn<Json>("table");
    QTest::addColumn<QString>("destination");

    // The season's year is used twice, in the heading "2024 · Этап 1 · 60 км" and in the path
    // before the index.
    QTest::newRow("table") << parsed(R"({"year": 2024})") << parsed(R"({"index": 3, "title": "Этап 1 · 60 км"})")
                           << u"resultTable|2024 · Этап 1 · 60 км|/api/app/protocols/archives/north/2024/3"_s;
    QTest::newRow("year as text") << parsed(R"({"year": "2023/24"})") << parsed(R"({"index": "gc", "title": "ГК"})")
                                  << u"resultTable|2023/24 · ГК|/api/app/protocols/archives/north/2023/24/gc"_s;
    // Year, index and title are all required here; the cases from this one on each take one away
    // and expect no destination.
    QTest::newRow("no year") << parsed("{}") << parsed(R"({"index": 3, "title": "Этап"})") << QString();
    QTest::newRow("null index") << parsed(R"({"year": 2024})") << parsed(R"({"index": null, "title": "Этап"})")
                                << QString();
    // Unlike a protocol's race, which opens under a dash, an archive table without a title opens
    // nothing; an empty title counts as missing.
    QTest::newRow("no title") << parsed(R"({"year": 2024})") << parsed(R"({"index": 3})") << QString();
    QTest::newRow("empty title") << parsed(R"({"year": 2024})") << parsed(R"({"index": 3, "title": ""})")
                                 << QString();
}

void ResultsRulesTest::archiveTable()
{
    QFETCH(Json, season);
    QFETCH(Json, table);
    QFETCH(QString, destination);
    QCOMPARE(described(kestrowan::archiveTable(u"north"_s, season, table)), destination);
}

void ResultsRulesTest::protocolContent_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("races");

    // The 7 in the paths is the event id the test passes in. The second race has no resultCount
    // and shows 0.
    QTest::newRow("event protocol")
        << parsed(R"({"event": {"title": "Гран-при"}, "source": "event", "races": [
               {"id": 11, "index": 1, "title": "100 км", "resultCount": 12},
               {"id": 12, "index": 2, "title": "50 км"}]})")
        << u"Гран-при"_s
        << QStringList{u"100 км|12 результатов|resultTable|100 км|/api/app/protocols/events/7/races/11/results"_s,
                       u"50 км|0 результатов|resultTable|50 км|/api/app/protocols/events/7/races/12/results"_s};
    // Reaches the archive path through the whole reply: index 4 is used, while the id 11 and the
    // event id 7 do not appear. A count given as text, "7", is shown like a number.
    QTest::newRow("series stage")
        << parsed(R"({"event": {"title": "Этап 2"}, "source": "series_archive",
                      "archive": {"slug": "north", "year": 2025},
                      "races": [{"id": 11, "index": 4, "title": "100 км", "resultCount": "7"}]})")
        << u"Этап 2"_s
        << QStringList{u"100 км|7 результатов|resultTable|100 км|/api/app/protocols/archives/north/2025/4"_s};
    QTest::newRow("not published") << parsed(R"({"event": {"title": "Гонка"}, "races": []})") << u"Гонка"_s
                                   << QStringList{};
    // A single object in place of the list gives no rows; unlike a catalogue entry's years, it is
    // not taken as a list of one.
    QTest::newRow("races not a list, event missing") << parsed(R"({"races": {"id": 1}})") << u"—"_s << QStringList{};
    // Unreadable races keep their place in the list: the number 3 becomes a row with a dash for
    // its title, and neither row opens a page.
    QTest::newRow("race that is not an object, race without id")
        << parsed(R"({"races": [3, {"title": "Open", "resultCount": null}]})") << u"—"_s
        << QStringList{u"—|0 результатов|"_s, u"Open|0 результатов|"_s};
}

void ResultsRulesTest::protocolContent()
{
    QFETCH(Json, reply);
    QFETCH(QString, title);
    QFETCH(QStringList, races);
    const ProtocolContent content = kestrowan::protocolContent(reply, u"7"_s);
    QCOMPARE(content.title, title);
    QCOMPARE(described(content.races), races);
    for (const Row &row : content.races)
        QVERIFY(arrowMatchesDestination(row));

    // For the map only the title and the number of races are checked; the rows themselves were
    // compared above.
    const QVariantMap shown = toVariant(content);
    QCOMPARE(shown.value(u"title"_s).toString(), title);
    QCOMPARE(shown.value(u"races"_s).toList().size(), races.size());
}

void ResultsRulesTest::archiveContent_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("seasons"); // the heading, then its tables, each as "year: rows"

    // A season with an empty table list keeps its heading, which is why "2025: " is expected with
    // nothing after it. The years stay in the order of the reply.
    QTest::newRow("two seasons, one without tables")
        << parsed(R"({"title": "Кубок", "years": [
               {"year": 2025, "tables": []},
               {"year": 2024, "tables": [{"index": 1, "title": "Этап 1 · 60 км", "resultCount": 40},
                                         {"index": 2, "title": "ГК · 60 км"}]}]})")
        << u"Кубок"_s
        << QStringList{u"2025: "_s,
                       u"2024: Этап 1 · 60 км|40 результатов|resultTable|2024 · Этап 1 · 60 км|"
                       "/api/app/protocols/archives/north/2024/1 + "
                       "ГК · 60 км|0 результатов|resultTable|2024 · ГК · 60 км|/api/app/protocols/archives/north/2024/2"_s};
    QTest::newRow("no seasons") << parsed(R"({"title": "Кубок", "years": []})") << u"Кубок"_s << QStringList{};
    QTest::newRow("years not a list") << parsed(R"({"years": {"year": 2024}})") << u"—"_s << QStringList{};
    // The second entry is the bare number 2024, not an object, so its year cannot be read: it gets
    // a dash for a heading and no tables. In the first, the missing year also leaves the table
    // without a path.
    QTest::newRow("season without year keeps its tables but opens none")
        << parsed(R"({"years": [{"tables": [{"index": 1, "title": "Этап"}]}, 2024]})") << u"—"_s
        << QStringList{u"—: Этап|0 результатов|"_s, u"—: "_s};
}

void ResultsRulesTest::archiveContent()
{
    QFETCH(Json, reply);
    QFETCH(QString, title);
    QFETCH(QStringList, seasons);
    const ArchiveContent content = kestrowan::archiveContent(reply, u"north"_s);
    QCOMPARE(content.title, title);
    QStringList shown;
    for (const ArchiveSeason &season : content.seasons) {
        // Folds a season into one text, its tables joined by " + ", so a table placed under the
        // wrong season makes the comparison fail.
        shown << season.heading + u": "_s + described(season.tables).join(u" + "_s);
        for (const Row &row : season.tables)
            QVERIFY(arrowMatchesDestination(row));
    }
    QCOMPARE(shown, seasons);
    // The map is checked only for its number of seasons, so one without tables must still be
    // there.
    QCOMPARE(toVariant(content).value(u"seasons"_s).toList().size(), seasons.size());
}

void ResultsRulesTest::resultDetailLine_data()
{
    QTest::addColumn<Json>("result");
    QTest::addColumn<QString>("line");

    // Number, team, city and category are picked by their labels; place, participant and time are
    // left out. The record's own team is ignored because there are cells.
    QTest::newRow("the four kinds of cell")
        << parsed(R"({"cells": [{"label": "Место", "value": 1}, {"label": "Номер", "value": 117},
                                {"label": "Участник", "value": "Смирнов Алексей"},
                                {"label": "Команда", "value": "Вымпел"}, {"label": "Город", "value": "Тверь"},
                                {"label": "Категория", "value": "М30–39"}, {"label": "Время", "value": "2:01:13"}],
                      "team": "not used"})")
        << u"117 · Вымпел · Тверь · М30–39"_s;
    // The second label also mentions the team but holds a place, so its 3 must not be picked up as
    // a team.
    QTest::newRow("a place within the team is no detail")
        << parsed(R"({"cells": [{"label": "Команда", "value": "Вымпел"}, {"label": "Место в команде", "value": 3}]})")
        << u"Вымпел"_s;
    // Labels match whatever their case and also when the known word is only part of them, as in
    // "Стартовый номер". The details follow the order of the cells, so here the city comes before
    // the number.
    QTest::newRow("labels in capitals")
        << parsed(R"({"cells": [{"label": "ГОРОД", "value": "Тверь"}, {"label": "МЕСТО В КОМАНДЕ", "value": 2},
                                {"label": "Стартовый номер", "value": "A7"}, {"label": "Возр. категория", "value": "М40"}]})")
        << u"Тверь · A7 · М40"_s;
    // Null, absent, empty and dash values are dropped before joining, so six cells leave "5 ·
    // Псков". The second city cell is still read after the first one had no value.
    QTest::newRow("missing values leave no doubled separator")
        << parsed(R"({"cells": [{"label": "Номер", "value": 5}, {"label": "Команда", "value": null},
                                {"label": "Город"}, {"label": "Категория", "value": ""},
                                {"label": "Команда 2", "value": "—"}, {"label": "Город", "value": "Псков"}]})")
        << u"5 · Псков"_s;
    // Entries that are not objects, the 7 and the null, are passed over without an error.
    QTest::newRow("only other columns") << parsed(R"({"cells": [{"label": "Время", "value": "1:00:00"},
                                                                {"label": "Скорость", "value": 31.5}, 7, null]})")
                                        << QString();
    // The fallback to the record's own fields depends on whether there is a list, not on whether
    // it has cells: an empty list gives an empty line.
    QTest::newRow("empty cells list does not fall back")
        << parsed(R"({"cells": [], "team": "Вымпел", "bibNumber": 17})") << QString();
    // The fallback marks the number with "№", which a number taken from a cell does not get.
    QTest::newRow("no cells: team and number")
        << parsed(R"({"team": "Вымпел", "bibNumber": 17})") << u"Вымпел · № 17"_s;
    QTest::newRow("no cells, no number")
        << parsed(R"({"team": "Вымпел", "distance": "100 км", "category": "М30–39"})")
        << u"Вымпел · 100 км · М30–39"_s;
    // An object under cells counts as no list, so the record's fields are used. Null team and
    // empty category are dropped, but a bibNumber of 0 is a value and is shown as "№ 0".
    QTest::newRow("cells not a list: the record's own details")
        << parsed(R"({"cells": {"label": "Команда"}, "team": null, "distance": 42.5, "category": "", "bibNumber": 0})")
        << u"42.5 · № 0"_s;
    QTest::newRow("nothing known") << parsed(R"({"bibNumber": null})") << QString();
}

void ResultsRulesTest::resultDetailLine()
{
    QFETCH(Json, result);
    QFETCH(QString, line);
    QCOMPARE(kestrowan::resultDetailLine(result), line);
}

void ResultsRulesTest::resultRow_data()
{
    QTest::addColumn<Json>("result");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("participant");
    QTest::addColumn<QString>("trailing");

    // The time takes the place of the status when both are known.
    QTest::newRow("finisher") << parsed(R"({"place": 1, "participant": "Смирнов Алексей", "totalTime": "2:01:13",
                                           "status": "Финиш"})")
                              << u"1"_s << u"Смирнов Алексей"_s << u"2:01:13"_s;
    // A null time gives way to the status, and the missing place becomes a dash.
    QTest::newRow("did not finish") << parsed(R"({"participant": "Орлов Иван", "totalTime": null, "status": "Сошёл"})")
                                    << u"—"_s << u"Орлов Иван"_s << u"Сошёл"_s;
    QTest::newRow("neither time nor status") << parsed("{}") << u"—"_s << u"—"_s << u"—"_s;
    // Only a null or absent time gives way to the status. An empty one counts as present and is
    // shown as a dash, so "Финиш" does not appear. The place may be a text such as "DQ".
    QTest::newRow("empty time does not fall back to the status")
        << parsed(R"({"place": "DQ", "totalTime": "", "status": "Финиш"})") << u"DQ"_s << u"—"_s << u"—"_s;
}

void ResultsRulesTest::resultRow()
{
    QFETCH(Json, result);
    QFETCH(QString, place);
    QFETCH(QString, participant);
    QFETCH(QString, trailing);
    const Row row = kestrowan::resultRow(result);
    QCOMPARE(row.leading, place);
    QVERIFY(row.displayLeading);
    QCOMPARE(row.title, participant);
    QCOMPARE(row.trailingText, trailing);
    // The right side of a result row holds the time or status, with no arrow.
    QCOMPARE(row.trailing, Trailing::None);
    // The wording of this line has its own table in resultDetailLine; here it only has to be the
    // one used as the subtitle.
    QCOMPARE(row.subtitle, kestrowan::resultDetailLine(result));
}

void ResultsRulesTest::resultRowOpensRacerOrCells_data()
{
    QTest::addColumn<Json>("result");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("lines"); // the sheet's lines when no page opens

    // The racer's page wins over the sheet, even when the record has cells to show.
    QTest::newRow("linked to a racer")
        << parsed(R"({"participant": "Смирнов Алексей", "racerId": 42, "cells": [{"label": "Место", "value": 1}]})")
        << u"racer|Гонщик|42"_s << QStringList{};
    // The sheet leaves nothing out, unlike the detail line: dash values stay, a cell without a
    // value gets a dash, and the entry 5, not an object, becomes "—: —".
    QTest::newRow("guest: every cell, in order")
        << parsed(R"({"participant": "Гость", "cells": [
               {"label": "Место", "value": 3}, {"label": "Время", "value": "1:02:03"},
               {"label": "Место в команде", "value": "—"}, {"label": "Команда"}, 5]})")
        << QString()
        << QStringList{u"Место: 3"_s, u"Время: 1:02:03"_s, u"Место в команде: —"_s, u"Команда: —"_s, u"—: —"_s};
    QTest::newRow("racer id null") << parsed(R"({"racerId": null, "cells": [{"label": "Очки", "value": 80}]})")
                                   << QString() << QStringList{u"Очки: 80"_s};
    // An empty racerId counts as none. With no cells the sheet has no lines, and the team is not
    // put there instead, yet the row can still be tapped.
    QTest::newRow("racer id empty, no cells") << parsed(R"({"racerId": "", "team": "Вымпел"})") << QString()
                                              << QStringList{};
}

void ResultsRulesTest::resultRowOpensRacerOrCells()
{
    QFETCH(Json, result);
    QFETCH(QString, destination);
    QFETCH(QStringList, lines);
    const Row row = kestrowan::resultRow(result);
    QVERIFY(row.tappable());
    QVERIFY(!row.link);
    QCOMPARE(described(row.destination), destination);
    // Exactly one of the two is set: a page to open or a sheet to show.
    QCOMPARE(row.sheet.has_value(), destination.isEmpty());
    if (row.sheet) {
        // The title is read from the record with the same helpers, so the cases without a
        // participant need no column of their own.
        QCOMPARE(row.sheet->title, text(field(result, "participant")));
        QCOMPARE(row.sheet->lines, lines);
    }
}

void ResultsRulesTest::racerRows_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<Json>("rows");

    // Only items whose id starts with "racer-", in that case, are read, and only from the first
    // state, so racer-99 is absent. The first sub-item is the name and keeps its JSON type, so 7
    // stays a number. The others are joined by " · ": null counts as empty, and an arrow goes
    // together with the space before it, so "→ x → y →" becomes "→ x y" with its leading arrow
    // kept.
    QTest::newRow("racer cards among others")
        << parsed(R"({"schemaVersion": 1, "layout": {"card": {"states": [{"div": {"items": [
               {"id": "catalogue-hint", "items": [{"text": "Подсказка"}]},
               {"id": "racer-42", "items": [{"text": "Смирнов Алексей"}, {"text": "Вымпел"}, {"text": "12 стартов →"}]},
               {"id": "Racer-43", "items": [{"text": "Не гонщик"}]},
               {"id": "racer-7", "items": [{"text": 7}, {"text": null}, {"text": "→ x → y →"}]}]}},
               {"div": {"items": [{"id": "racer-99"}]}}]}}})")
        << parsed(R"([{"id": "42", "name": "Смирнов Алексей", "subtitle": "Вымпел · 12 стартов"},
                      {"id": "7", "name": 7, "subtitle": " · → x y"}])");
    // Version 1.0 equals 1 and is accepted. A card without sub-items still gives a racer, with an
    // empty name and subtitle.
    QTest::newRow("schema version as a fraction; card without sub-items")
        << parsed(R"({"schemaVersion": 1.0, "layout": {"card": {"states": [{"div": {"items": [{"id": "racer-5"}]}}]}}})")
        << parsed(R"([{"id": "5", "name": "", "subtitle": ""}])");
    // A first sub-item without text leaves the name out of the result altogether, unlike the empty
    // name above. Nothing after "racer-" gives an empty id, not a skipped card.
    QTest::newRow("first sub-item without text")
        << parsed(R"({"schemaVersion": 1, "layout": {"card": {"states": [{"div": {"items": [
               {"id": "racer-", "items": [{"style": "title"}, {"text": "Тверь"}]}]}}]}}})")
        << parsed(R"([{"id": "", "subtitle": "Тверь"}])");
    // An empty layout object is a valid catalogue without racers; only a layout that is not an
    // object is refused, as racerRowsRejectsOtherShapes checks.
    QTest::newRow("layout without card") << parsed(R"({"schemaVersion": 1, "layout": {}})") << parsed("[]");
    QTest::newRow("no states") << parsed(R"({"schemaVersion": 1, "layout": {"card": {"states": []}}})")
                               << parsed("[]");
    // The first state is the number 5, and the reader does not move on to the second, so racer-1
    // is not found.
    QTest::newRow("states of the wrong type")
        << parsed(R"({"schemaVersion": 1, "layout": {"card": {"states": [5, {"div": {"items": [{"id": "racer-1"}]}}]}}})")
        << parsed("[]");
}

void ResultsRulesTest::racerRows()
{
    QFETCH(Json, reply);
    QFETCH(Json, rows);
    const JsonList read = kestrowan::racerRows(reply);
    // Comparing the dumped text tells the number 7 from the text "7" and an absent name from an
    // empty one, and a failure prints both lists.
    QCOMPARE(QString::fromStdString(Json(read).dump()), QString::fromStdString(rows.dump()));
}

void ResultsRulesTest::racerRowsRejectsOtherShapes_data()
{
    // These replies must raise an error and not read as an empty catalogue: the layout has to be
    // an object, and the version a number equal to 1.
    QTest::addColumn<Json>("reply");
    QTest::newRow("layout absent") << parsed(R"({"schemaVersion": 1})");
    QTest::newRow("layout a list") << parsed(R"({"schemaVersion": 1, "layout": []})");
    QTest::newRow("layout null") << parsed(R"({"schemaVersion": 1, "layout": null})");
    QTest::newRow("version 2") << parsed(R"({"schemaVersion": 2, "layout": {}})");
    // Neither the text "1" nor, below, the value true is converted to the number 1, and 1.5 is not
    // rounded down.
    QTest::newRow("version as text") << parsed(R"({"schemaVersion": "1", "layout": {}})");
    QTest::newRow("version 1.5") << parsed(R"({"schemaVersion": 1.5, "layout": {}})");
    QTest::newRow("version true") << parsed(R"({"schemaVersion": true, "layout": {}})");
    QTest::newRow("version absent") << parsed(R"({"layout": {}, "items": []})");
}

void ResultsRulesTest::racerRowsRejectsOtherShapes()
{
    QFETCH(Json, reply);
    try {
        kestrowan::racerRows(reply);
        // Reached only when nothing was thrown. An exception of another type is not caught below,
        // so it cannot pass for the expected refusal.
        QFAIL("the reply was accepted");
    } catch (const ApiException &failure) {
        QCOMPARE(failure.message(), u"Сервер вернул неподдерживаемый каталог гонщиков."_s);
        // The refusal comes from reading the reply's contents, so the exception carries no status
        // code.
        QVERIFY(!failure.statusCode());
    }
}

void ResultsRulesTest::racerRow_data()
{
    QTest::addColumn<Json>("racer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("destination");

    QTest::newRow("racer") << parsed(R"({"id": "42", "name": "Смирнов Алексей", "subtitle": "Вымпел · 12 стартов"})")
                           << u"Смирнов Алексей"_s << u"Вымпел · 12 стартов"_s << u"racer|Гонщик|42"_s;
    // This is the object racerRows gives for a card without sub-items: the empty name becomes a
    // dash, and the page still opens because the id is known.
    QTest::newRow("card without sub-items") << parsed(R"({"id": "5", "name": "", "subtitle": ""})") << u"—"_s
                                            << QString() << u"racer|Гонщик|5"_s;
    // An absent name is shown like an empty one. An empty id opens no page, so the row stays in
    // the list without an arrow.
    QTest::newRow("no name, no identifier") << parsed(R"({"id": "", "subtitle": "Тверь"})") << u"—"_s << u"Тверь"_s
                                            << QString();
}

void ResultsRulesTest::racerRow()
{
    QFETCH(Json, racer);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, destination);
    const Row row = kestrowan::racerRow(racer);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    QCOMPARE(described(row.destination), destination);
    QVERIFY(arrowMatchesDestination(row));
}

void ResultsRulesTest::racerContent_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("bio"); // null: no biography

    // The subtitle takes the team from the profile and the total from the page object, not from
    // the length of results, which is empty here while the total is 12.
    QTest::newRow("complete")
        << parsed(R"({"profile": {"name": "Смирнов Алексей", "team": "Вымпел", "bio": "Гравийщик."},
                      "page": {"totalCount": 12}, "results": []})")
        << u"Смирнов Алексей"_s << u"Вымпел · 12 результатов"_s << u"Гравийщик."_s;
    QTest::newRow("no team, no total, no bio")
        << parsed(R"({"profile": {"name": "Орлова Анна"}})") << u"Орлова Анна"_s << u"Без команды · 0 результатов"_s
        << QString();
    // Null fields are treated like absent ones: the team gets its replacement text, the total
    // becomes 0 and there is no biography.
    QTest::newRow("null team and bio")
        << parsed(R"({"profile": {"team": null, "bio": null}, "page": {"totalCount": null}})") << u"—"_s
        << u"Без команды · 0 результатов"_s << QString();
    // Empty is treated differently in the two fields: an empty team counts as no team, but an
    // empty bio is still a biography and is shown as a dash. A page that is a list gives a total
    // of 0.
    QTest::newRow("empty bio shows a dash")
        << parsed(R"({"profile": {"team": "", "bio": ""}, "page": []})") << u"—"_s
        << u"Без команды · 0 результатов"_s << u"—"_s;
    QTest::newRow("profile not an object") << parsed(R"({"profile": "Смирнов"})") << u"—"_s
                                           << u"Без команды · 0 результатов"_s << QString();
}

void ResultsRulesTest::racerContent()
{
    QFETCH(Json, reply);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, bio);
    const RacerContent content = kestrowan::racerContent(reply);
    QCOMPARE(content.title, title);
    QCOMPARE(content.subtitle, subtitle);
    // A null expected text stands for "no biography", so the table must use QString() for it and
    // not an empty literal.
    QCOMPARE(content.bio.has_value(), !bio.isNull());
    QCOMPARE(content.bio.value_or(QString()), bio);
    const QVariantMap shown = toVariant(content);
    QCOMPARE(shown.value(u"hasBio"_s).toBool(), !bio.isNull());
}

void ResultsRulesTest::racerResultRow_data()
{
    QTest::addColumn<Json>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("trailing");
    QTest::addColumn<QString>("link"); // null: no tap

    // Distance is preferred to category and time to status, so neither "М30–39" nor "Финиш"
    // appears. Place and time share the trailing text, one above the other.
    QTest::newRow("finished, with a page")
        << parsed(R"({"title": "Гран-при", "date": "2025-05-18", "distance": "100 км", "category": "М30–39",
                      "place": 4, "time": "2:01:13", "status": "Финиш", "url": "/events/1007/results"})")
        << u"Гран-при"_s << u"18 мая 2025 · 100 км"_s << u"4\n2:01:13"_s << u"/events/1007/results"_s;
    // With distance and time null, the category and the status take their places, and the absent
    // place becomes a dash.
    QTest::newRow("did not finish, no page")
        << parsed(R"({"title": "Гран-при", "date": "2025-05-18", "distance": null, "category": "М30–39",
                      "time": null, "status": "Сошёл"})")
        << u"Гран-при"_s << u"18 мая 2025 · М30–39"_s << u"—\nСошёл"_s << QString();
    // The separator and the line break stay when there is nothing to put beside them: the subtitle
    // ends in " · ".
    QTest::newRow("nothing known, url null")
        << parsed(R"({"url": null})") << u"—"_s << u"Дата уточняется · "_s << u"—\n—"_s << QString();
    // An empty distance counts as present, so the category is not used and the subtitle ends after
    // the separator. An empty url is likewise kept as a link, unlike the null one above.
    QTest::newRow("empty distance does not fall back; empty url")
        << parsed(R"({"distance": "", "category": "М30–39", "url": ""})") << u"—"_s << u"Дата уточняется · "_s
        << u"—\n—"_s << u""_s;
}

void ResultsRulesTest::racerResultRow()
{
    QFETCH(Json, result);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, trailing);
    QFETCH(QString, link);
    const Row row = kestrowan::racerResultRow(result);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    QCOMPARE(row.trailingText, trailing);
    // A racer's result leads only to its link; it opens no page of the app and no sheet.
    QVERIFY(!row.destination && !row.sheet);
    // The check is isNull, not isEmpty, because the last case expects a link whose text is empty:
    // its u""_s is empty but not null, while QString() is null.
    QCOMPARE(row.link.has_value(), !link.isNull());
    QCOMPARE(row.link.value_or(QString()), link);
    QCOMPARE(row.trailing, link.isNull() ? Trailing::None : Trailing::External);
}

// Ties the screen names used in the destinations above to their QML pages, so renaming a screen on
// one side only fails here. For protocol, archive and racer it also checks how an id becomes a
// request path; a resultTable destination already carries its full path as its id.
void ResultsRulesTest::screensAreRegistered()
{
    const QString module = u"qrc:/qt/qml/Kestrowan/results/"_s;
    QCOMPARE(screenUrl(u"protocol"_s), QUrl(module + u"ProtocolDetail.qml"_s));
    QCOMPARE(screenUrl(u"archive"_s), QUrl(module + u"ArchiveDetail.qml"_s));
    QCOMPARE(screenUrl(u"resultTable"_s), QUrl(module + u"ResultRows.qml"_s));
    QCOMPARE(screenUrl(u"racer"_s), QUrl(module + u"RacerDetail.qml"_s));
    QCOMPARE(detailKind(u"protocol"_s).path(u"1007"_s), u"/api/app/protocols/events/1007"_s);
    QCOMPARE(detailKind(u"archive"_s).path(u"north"_s), u"/api/app/protocols/archives/north"_s);
    QCOMPARE(detailKind(u"racer"_s).path(u"42"_s), u"/api/app/racers/42"_s);
    // Of the four kinds checked here, only racer has a reader of its own; the loop below makes
    // sure the other three have none.
    QVERIFY(rowKind(u"racer"_s).reader);
    for (const QString &kind : {u"protocolEntry"_s, u"result"_s, u"racerResult"_s})
        QVERIFY2(!rowKind(kind).reader, qPrintable(kind));
}

// Supplies a main function that runs the tests without a window system. The .moc include after it
// is needed because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(ResultsRulesTest)
#include "tst_results_rules.moc"
