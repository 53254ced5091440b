// The race screens' pure rules: calendar and participant rows, the calendar's
// query, link labels and the race page content.

#include "RaceCalendar.h"
#include "RaceContent.h"
#include "RaceRows.h"
#include "ScreenRegistry.h"

#include <QTest>

using namespace kestrowan;
using namespace Qt::StringLiterals;

// Lets whole JSON documents and query maps be cells of the data tables below.
Q_DECLARE_METATYPE(kestrowan::Json)
Q_DECLARE_METATYPE(kestrowan::QueryMap)

namespace {

Json parsed(const char *document)
{
    return Json::parse(document);
}

// Flattens the buttons to their labels in page order, so one list comparison checks which are
// present, which are missing and how they are ordered.
QStringList buttonLabels(const RaceContent &content)
{
    QStringList labels;
    for (const RaceButton &button : content.buttons)
        labels << button.label;
    return labels;
}

} // namespace

// The tests feed literal JSON to the row and page builders and compare the finished texts, links
// and destinations. No window or service takes part, so a case is added by adding a row to the
// matching _data slot.
class RaceContentTest : public QObject {
    Q_OBJECT
private slots:
    void eventRow_data();
    void eventRow();
    void eventRowOpensTheRacePage_data();
    void eventRowOpensTheRacePage();
    void participantRow_data();
    void participantRow();
    void calendarQuery_data();
    void calendarQuery();
    void linkLabel_data();
    void linkLabel();
    void heading_data();
    void heading();
    void buttons_data();
    void buttons();
    void buttonsLeadWhereTheyShould();
    void description();
    void schedule_data();
    void schedule();
    void links();
    void racePagesAreRegistered();
};

// The subtitle has the form "date · location", a newline, then the organizer. The newline stays
// when there is no organizer, so the text keeps its two lines.
void RaceContentTest::eventRow_data()
{
    QTest::addColumn<Json>("event");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    QTest::newRow("complete")
        << parsed(R"({"id": 7, "title": "Гран-при Кестрована", "startDate": "2025-05-18",
                      "location": "Кестрован", "organizer": "Клуб «Вело»"})")
        << u"Гран-при Кестрована"_s << u"18 мая 2025 · Кестрован\nКлуб «Вело»"_s;
    // A full timestamp is cut to its day: "2025-05-18T09:00:00+03:00" gives "18 мая 2025", without
    // time or offset.
    QTest::newRow("organizer absent")
        << parsed(R"({"id": 7, "title": "Гонка", "startDate": "2025-05-18T09:00:00+03:00", "location": "Лес"})")
        << u"Гонка"_s << u"18 мая 2025 · Лес\n"_s;
    // The two gaps are treated differently: an empty location becomes a dash, a null organizer
    // leaves the second line blank.
    QTest::newRow("location empty, organizer null")
        << parsed(R"({"id": 7, "title": "Гонка", "startDate": "2025-05-18", "location": "", "organizer": null})")
        << u"Гонка"_s << u"18 мая 2025 · —\n"_s;
    QTest::newRow("everything missing") << parsed("{}") << u"—"_s << u"Дата уточняется · —\n"_s;
    // Numbers are shown as text rather than dropped: 3.0 keeps its fraction, and an organizer of 0
    // counts as a value, not as a missing one. A date that cannot be read falls back to the same
    // words as an absent one.
    QTest::newRow("numbers as values")
        << parsed(R"({"title": 2025, "startDate": "скоро", "location": 3.0, "organizer": 0})")
        << u"2025"_s << u"Дата уточняется · 3.0\n0"_s;
}

void RaceContentTest::eventRow()
{
    QFETCH(Json, event);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    // The qualified name is needed: inside the class eventRow means the test slot, which hides the
    // free function.
    const Row row = kestrowan::eventRow(event);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    QVERIFY(row.leading.isEmpty());
}

void RaceContentTest::eventRowOpensTheRacePage_data()
{
    QTest::addColumn<Json>("event");
    QTest::addColumn<QString>("id"); // empty: the row opens nothing

    QTest::newRow("number") << parsed(R"({"id": 42})") << u"42"_s;
    QTest::newRow("text") << parsed(R"({"id": "gp-2025"})") << u"gp-2025"_s;
    // The id goes into the destination as written, so 42.0 stays "42.0" and is not shortened to
    // "42".
    QTest::newRow("fraction") << parsed(R"({"id": 42.0})") << u"42.0"_s;
    // Absent, null and empty ids all leave the row without a destination, as there is no race to
    // ask for.
    QTest::newRow("absent") << parsed(R"({"title": "x"})") << QString();
    QTest::newRow("null") << parsed(R"({"id": null})") << QString();
    QTest::newRow("empty text") << parsed(R"({"id": ""})") << QString();
}

void RaceContentTest::eventRowOpensTheRacePage()
{
    QFETCH(Json, event);
    QFETCH(QString, id);
    const Row row = kestrowan::eventRow(event);
    if (id.isEmpty()) {
        QVERIFY(!row.tappable());
        QCOMPARE(row.trailing, Trailing::None);
    } else {
        // The destination carries the screen's name, the heading shown on it and the race's id.
        // The arrow goes with it, and the link stays unset because the row opens a page inside the
        // program.
        QCOMPARE(row.destination, std::optional(Destination{u"race"_s, u"Гонка"_s, id}));
        QCOMPARE(row.trailing, Trailing::Arrow);
        QVERIFY(!row.link);
    }
}

// The bib number leads the row, the name is its title, and team, distance and city are joined in
// that order into the subtitle.
void RaceContentTest::participantRow_data()
{
    QTest::addColumn<Json>("participant");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    QTest::newRow("complete")
        << parsed(R"({"bibNumber": 17, "name": "Анна Смирнова", "fullName": "Смирнова Анна Петровна",
                      "team": "Вело", "distance": "100 км", "city": "Тверь"})")
        << u"17"_s << u"Анна Смирнова"_s << u"Вело · 100 км · Тверь"_s;
    // The full name steps in only when the name is null or absent. An empty name counts as given
    // and is shown as a dash, as the row "empty name does not fall back" pins down.
    QTest::newRow("name null uses the full name")
        << parsed(R"({"bibNumber": "A1", "name": null, "fullName": "Смирнова Анна"})")
        << u"A1"_s << u"Смирнова Анна"_s << QString();
    QTest::newRow("name absent uses the full name")
        << parsed(R"({"fullName": "Смирнова Анна"})") << u"—"_s << u"Смирнова Анна"_s << QString();
    QTest::newRow("empty name does not fall back")
        << parsed(R"({"name": "", "fullName": "Смирнова Анна"})") << u"—"_s << u"—"_s << QString();
    QTest::newRow("only city") << parsed(R"({"city": "Тверь"})") << u"—"_s << u"—"_s << u"Тверь"_s;
    // Missing parts are left out before joining, so a null distance between team and city gives
    // "Вело · Тверь" with one separator, not two.
    QTest::newRow("team and city")
        << parsed(R"({"team": "Вело", "distance": null, "city": "Тверь"})") << u"—"_s << u"—"_s
        << u"Вело · Тверь"_s;
    QTest::newRow("distance as number") << parsed(R"({"distance": 42.5})") << u"—"_s << u"—"_s << u"42.5"_s;
    // Zero is a real bib number and must not be mistaken for a missing one, which would show a
    // dash.
    QTest::newRow("bib zero") << parsed(R"({"bibNumber": 0})") << u"0"_s << u"—"_s << QString();
}

void RaceContentTest::participantRow()
{
    QFETCH(Json, participant);
    QFETCH(QString, leading);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Row row = kestrowan::participantRow(participant);
    QCOMPARE(row.leading, leading);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    // A participant row is for reading only: it opens nothing and so has no arrow either.
    QVERIFY(!row.tappable());
    QCOMPARE(row.trailing, Trailing::None);
}

void RaceContentTest::calendarQuery_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QueryMap>("query");
    QTest::addColumn<QString>("key");

    // With no category the query leaves the key out instead of sending it empty, while the list
    // key keeps its slash: "upcoming/".
    QTest::newRow("all disciplines") << u"upcoming"_s << QString()
                                     << QueryMap{{u"period"_s, u"upcoming"_s}} << u"upcoming/"_s;
    QTest::newRow("past road") << u"past"_s << u"road"_s
                               << QueryMap{{u"period"_s, u"past"_s}, {u"category"_s, u"road"_s}} << u"past/road"_s;
}

void RaceContentTest::calendarQuery()
{
    QFETCH(QString, period);
    QFETCH(QString, category);
    QFETCH(QueryMap, query);
    QFETCH(QString, key);
    QCOMPARE(kestrowan::calendarQuery(period, category), query);
    // The key holds both period and category, so each pair of filters in the table has a key of
    // its own.
    QCOMPARE(calendarListKey(period, category), key);
}

void RaceContentTest::linkLabel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::newRow("rules") << u"rules"_s << u"Положение гонки"_s;
    QTest::newRow("organizer") << u"organizer"_s << u"Организатор"_s;
    QTest::newRow("details") << u"details"_s << u"Подробнее о гонке"_s;
    QTest::newRow("series") << u"series"_s << u"Серия гонок"_s;
    QTest::newRow("announcement") << u"announcement"_s << u"Анонс"_s;
    QTest::newRow("event") << u"event"_s << u"Страница организатора"_s;
    // A type without a label of its own still gets a usable text, so a new kind of link from the
    // service needs no change here to be shown.
    QTest::newRow("unknown") << u"video"_s << u"Открыть ссылку"_s;
    // The match is case-sensitive: "Rules" is not "rules" and takes the general label.
    QTest::newRow("other case") << u"Rules"_s << u"Открыть ссылку"_s;
    // A missing type arrives here already turned into the dash that stands for null, and the dash
    // must not match a label.
    QTest::newRow("missing (text of null)") << u"—"_s << u"Открыть ссылку"_s;
}

void RaceContentTest::linkLabel()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    QCOMPARE(kestrowan::linkLabel(type), label);
}

// The subtitle is the date, a space, the start time, a newline and the location. The space stays
// when there is no time, hence "18 мая 2025 " in the second row.
void RaceContentTest::heading_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("organizer"); // null: no organiser line

    QTest::newRow("complete")
        << parsed(R"({"event": {"title": "Гонка", "startDate": "2025-05-18", "startTime": "09:00",
                                "location": "Лес", "organizer": "Клуб"}})")
        << u"Гонка"_s << u"18 мая 2025 09:00\nЛес"_s << u"Клуб"_s;
    QTest::newRow("no start time")
        << parsed(R"({"event": {"title": "Гонка", "startDate": "2025-05-18", "location": "Лес"}})")
        << u"Гонка"_s << u"18 мая 2025 \nЛес"_s << QString();
    // An organizer that is given but empty keeps its line and shows a dash; a null or absent one
    // removes the line altogether.
    QTest::newRow("organizer empty shows a dash")
        << parsed(R"({"event": {"organizer": ""}})") << u"—"_s << u"Дата уточняется \n—"_s << u"—"_s;
    QTest::newRow("organizer null") << parsed(R"({"event": {"organizer": null}})") << u"—"_s
                                    << u"Дата уточняется \n—"_s << QString();
    // An event of the wrong type is read like one without fields, so the page still gets its
    // dashes and its date fallback.
    QTest::newRow("event not an object") << parsed(R"({"event": "Гонка"})") << u"—"_s
                                         << u"Дата уточняется \n—"_s << QString();
}

void RaceContentTest::heading()
{
    QFETCH(Json, reply);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, organizer);
    const RaceContent content = raceContent(reply, u"7"_s);
    QCOMPARE(content.title, title);
    QCOMPARE(content.subtitle, subtitle);
    // The table tells "no line" from "a line" by a null QString, so isNull() is needed here;
    // isEmpty() would not make that distinction.
    QCOMPARE(content.organizer.has_value(), !organizer.isNull());
    QCOMPARE(content.organizer.value_or(QString()), organizer);
}

// Registration, results and participants each depend on their own section of the reply. The site
// button is expected in each row and comes last.
void RaceContentTest::buttons_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("closedNote");

    const QString site = u"НА САЙТЕ"_s;
    QTest::newRow("bare reply") << parsed(R"({"event": {"title": "Гонка", "organizer": "Клуб"}})")
                                << QStringList{site} << false;
    QTest::newRow("everything on")
        << parsed(R"({"registration": {"state": "open", "url": "/reg"}, "protocol": {"hasResults": true},
                      "participants": {"status": "available"}})")
        << QStringList{u"РЕГИСТРАЦИЯ"_s, u"РЕЗУЛЬТАТЫ"_s, u"УЧАСТНИКИ"_s, site} << false;
    // The url only has to be present and not null: an empty one still gives the registration
    // button, while the next two rows, without a url and with a null one, do not.
    QTest::newRow("available with url") << parsed(R"({"registration": {"state": "available", "url": ""}})")
                                        << QStringList{u"РЕГИСТРАЦИЯ"_s, site} << false;
    QTest::newRow("available without url") << parsed(R"({"registration": {"state": "available"}})")
                                           << QStringList{site} << false;
    QTest::newRow("open with null url") << parsed(R"({"registration": {"state": "open", "url": null}})")
                                        << QStringList{site} << false;
    // A closed registration loses its button even with a url and sets the note instead. Other
    // states, such as "soon" or "OPEN" in capitals, give neither button nor note.
    QTest::newRow("closed with url") << parsed(R"({"registration": {"state": "closed", "url": "/reg"}})")
                                     << QStringList{site} << true;
    QTest::newRow("other state") << parsed(R"({"registration": {"state": "soon", "url": "/reg"}})")
                                 << QStringList{site} << false;
    QTest::newRow("state in capitals") << parsed(R"({"registration": {"state": "OPEN", "url": "/reg"}})")
                                       << QStringList{site} << false;
    // Only the JSON value true counts as having results; the text "true" and the number 1 do not.
    QTest::newRow("hasResults as text") << parsed(R"({"protocol": {"hasResults": "true"}})")
                                        << QStringList{site} << false;
    QTest::newRow("hasResults as 1") << parsed(R"({"protocol": {"hasResults": 1}})") << QStringList{site} << false;
    QTest::newRow("participants hidden") << parsed(R"({"participants": {"status": "hidden"}})")
                                         << QStringList{site} << false;
    // Sections of an unexpected type are treated as absent, so a malformed reply leaves the site
    // button and does not break the page.
    QTest::newRow("sections of the wrong type")
        << parsed(R"({"registration": [], "protocol": true, "participants": "available"})")
        << QStringList{site} << false;
}

void RaceContentTest::buttons()
{
    QFETCH(Json, reply);
    QFETCH(QStringList, labels);
    QFETCH(bool, closedNote);
    const RaceContent content = raceContent(reply, u"7"_s);
    QCOMPARE(buttonLabels(content), labels);
    QCOMPARE(content.registrationClosed, closedNote);
}

void RaceContentTest::buttonsLeadWhereTheyShould()
{
    const RaceContent content = raceContent(
        parsed(R"({"event": {"canonicalUrl": "https://kestrowan.example/events/7"},
                   "registration": {"state": "open", "url": "https://reg.example/7"},
                   "protocol": {"hasResults": true}, "participants": {"status": "available"}})"),
        u"7"_s);
    // Comes first because at() below requires valid indexes; a failed comparison leaves the test
    // before they are used.
    QCOMPARE(content.buttons.size(), 4);
    const RaceButton &registration = content.buttons.at(0);
    // Registration is the one button here that is both filled and external: it carries a link and
    // no destination, since signing up happens on another site.
    QVERIFY(registration.filled && registration.external);
    QCOMPARE(registration.link, std::optional(u"https://reg.example/7"_s));
    QVERIFY(!registration.destination);

    const RaceButton &results = content.buttons.at(1);
    QVERIFY(results.filled && !results.external);
    // The reply holds no id, so the "7" in the destination can only come from the second argument
    // of raceContent().
    QCOMPARE(results.destination, std::optional(Destination{u"protocol"_s, u"Результаты"_s, u"7"_s}));

    const RaceButton &participants = content.buttons.at(2);
    QVERIFY(!participants.filled && !participants.external);
    QCOMPARE(participants.destination, std::optional(Destination{u"participants"_s, u"Участники"_s, u"7"_s}));

    const RaceButton &site = content.buttons.at(3);
    QVERIFY(!site.filled && site.external);
    QCOMPARE(site.link, std::optional(u"https://kestrowan.example/events/7"_s));

    // Without a canonical address the button hands over an empty link (the site).
    QCOMPARE(raceContent(parsed("{}"), u"7"_s).buttons.at(0).link, std::optional(QString()));
}

void RaceContentTest::description()
{
    // The blocks are read from the top level of the reply; the description inside "event" is there
    // to show that it is ignored.
    const RaceContent content = raceContent(parsed(R"({"description": [
        {"heading": "О гонке", "text": "Сто километров гравия.", "items": [{"text": "Старт в 9:00"}, {"text": ""}, 5]},
        {"items": [{"text": "Только пункты"}]},
        {"heading": null, "text": null},
        "не блок",
        {"heading": "", "text": 12}
    ], "event": {"description": "not here"}})"),
                                                u"7"_s);
    // Five entries give five blocks: null fields and the plain text "не блок" yield an empty block
    // in their place instead of being skipped.
    QCOMPARE(content.description.size(), 5);
    // Headings are put in capitals and items get a bullet. An item with an empty text, or one that
    // is no object, such as 5, keeps its place as "• —". The outer parentheses stop the macro from
    // splitting the braces at their commas.
    QCOMPARE(content.description.at(0),
             (DescriptionBlock{u"О ГОНКЕ"_s, u"Сто километров гравия."_s,
                               {u"• Старт в 9:00"_s, u"• —"_s, u"• —"_s}}));
    QCOMPARE(content.description.at(1), (DescriptionBlock{std::nullopt, std::nullopt, {u"• Только пункты"_s}}));
    QCOMPARE(content.description.at(2), DescriptionBlock{});
    QCOMPARE(content.description.at(3), DescriptionBlock{});
    // An empty heading is present and becomes a dash, unlike the null one above, which stays
    // unset. The number 12 is shown as text, and no items means an empty list.
    QCOMPARE(content.description.at(4), (DescriptionBlock{u"—"_s, u"12"_s, {}}));
}

void RaceContentTest::schedule_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<QStringList>("rows"); // leading | title | subtitle

    // Categories are joined with " · " and the number 40 is turned into text. Without categories
    // the subtitle is empty, which leaves the closing bar in "11:30|Детский заезд|".
    QTest::newRow("two starts")
        << parsed(R"({"schedule": {"items": [
               {"startTime": "09:00", "title": "Марафон", "categories": ["M18", "Ж18", 40]},
               {"startTime": "11:30", "title": "Детский заезд"}]}})")
        << QStringList{u"09:00|Марафон|M18 · Ж18 · 40"_s, u"11:30|Детский заезд|"_s};
    QTest::newRow("empty list") << parsed(R"({"schedule": {"items": []}})") << QStringList{};
    QTest::newRow("no schedule") << parsed(R"({"event": {}})") << QStringList{};
    // Both entries still make a row. The 3 has no fields to read, so its time and title become
    // dashes just like those of the object.
    QTest::newRow("categories null, item not an object")
        << parsed(R"({"schedule": {"items": [{"categories": null}, 3]}})") << QStringList{u"—|—|"_s, u"—|—|"_s};
    // A single text in place of a list is shown as it is.
    QTest::newRow("categories a single text")
        << parsed(R"({"schedule": {"items": [{"title": "Open", "categories": "M18"}]}})")
        << QStringList{u"—|Open|M18"_s};
}

void RaceContentTest::schedule()
{
    QFETCH(Json, reply);
    QFETCH(QStringList, rows);
    QStringList shown;
    // The loop runs over a member of a temporary. Binding that member to the loop's hidden
    // reference keeps the whole RaceContent alive until the loop ends.
    for (const Row &row : raceContent(reply, u"7"_s).schedule) {
        shown << row.leading + u'|' + row.title + u'|' + row.subtitle;
        QVERIFY(!row.tappable());
    }
    QCOMPARE(shown, rows);
}

void RaceContentTest::links()
{
    const RaceContent content = raceContent(parsed(R"({"links": [
        {"type": "rules", "url": "/rules.pdf"},
        {"type": "video", "url": "https://video.example/1"},
        {"url": "https://example.org"},
        {"type": "series"}
    ], "event": {"links": [{"type": "rules"}]}})"),
                                            u"7"_s);
    QStringList labels;
    QStringList addresses;
    for (const Row &row : content.links) {
        labels << row.title;
        // The marker tells an unset link from an empty one. The last entry has no url, and the
        // QString() expected for it below means a link that is set but empty.
        addresses << row.link.value_or(u"(none)"_s);
        QCOMPARE(row.trailing, Trailing::External);
        QVERIFY(!row.destination);
    }
    // Four labels for four top-level entries: the "rules" link inside "event" adds no fifth. The
    // unknown type and the missing one share the general label.
    QCOMPARE(labels, (QStringList{u"Положение гонки"_s, u"Открыть ссылку"_s, u"Открыть ссылку"_s, u"Серия гонок"_s}));
    QCOMPARE(addresses, (QStringList{u"/rules.pdf"_s, u"https://video.example/1"_s, u"https://example.org"_s, QString()}));
}

// Ties the names used in destinations to what is registered under them: a misspelt or missing
// entry would otherwise show only when a row is tapped.
void RaceContentTest::racePagesAreRegistered()
{
    QCOMPARE(screenUrl(u"race"_s), QUrl(u"qrc:/qt/qml/Kestrowan/races/RaceDetail.qml"_s));
    QCOMPARE(screenUrl(u"participants"_s), QUrl(u"qrc:/qt/qml/Kestrowan/races/ParticipantsPage.qml"_s));
    QCOMPARE(detailKind(u"race"_s).path(u"7"_s), u"/api/app/events/7"_s);
    // The registered row builder must lead to the race page as eventRow() does, here with the
    // number 1 turned into the id "1".
    QCOMPARE(rowKind(u"event"_s).row(parsed(R"({"id": 1})")).destination->id, u"1"_s);
    QVERIFY(!rowKind(u"participant"_s).reader);
}

// These rules need no GUI application, so the test runs on a core application alone and without a
// display.
QTEST_GUILESS_MAIN(RaceContentTest)
#include "tst_race_content.moc"
