// The pure rules of the shared views: date labels, link resolution, the error
// text of a failure, the paging offset of a list reply, and the text of rows and
// selectable texts as they are shown and copied.

#include "ApiException.h"
#include "ContentList.h"
#include "DateLabel.h"
#include "ErrorMessage.h"
#include "LinkResolution.h"
#include "TextLines.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <stdexcept>

using namespace kestrowan;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kestrowan::Json)

namespace {

Json parsed(const char *document)
{
    return Json::parse(document);
}

} // namespace

class WidgetRulesTest : public QObject {
    Q_OBJECT
private slots:
    void dateLabelReadsIsoDates_data();
    void dateLabelReadsIsoDates();
    void resolveLink_data();
    void resolveLink();
    void siteIsTheServiceOrigin();
    void errorMessageNeverShowsDetails_data();
    void errorMessageNeverShowsDetails();
    void nextOffsetComesFromThePage_data();
    void nextOffsetComesFromThePage();
    void rowLinesAreTheShownLines_data();
    void rowLinesAreTheShownLines();
    void cutToLinesKeepsWhatFits_data();
    void cutToLinesKeepsWhatFits();
    void selectableTextIsNeverMarkup();
};

void WidgetRulesTest::dateLabelReadsIsoDates_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("label");

    const QString unknown = u"Дата уточняется"_s;
    QTest::newRow("missing") << Json() << unknown;
    QTest::newRow("empty") << Json("") << unknown;
    QTest::newRow("free text") << Json("скоро") << unknown;
    QTest::newRow("day first with dots") << Json("18.05.2025") << unknown;
    QTest::newRow("year and month") << Json("2025-05") << unknown;
    QTest::newRow("number") << Json(20250518) << u"18 мая 2025"_s; // its text form is the basic form
    QTest::newRow("text around") << Json(" 2025-05-18") << unknown;
    QTest::newRow("zone without time") << Json("2025-05-18Z") << unknown;
    QTest::newRow("month 13") << Json("2025-13-01") << unknown;
    QTest::newRow("30 February") << Json("2025-02-30") << unknown;
    QTest::newRow("hour 25") << Json("2025-05-18T25:00") << unknown;
    QTest::newRow("offset minutes 60") << Json("2025-05-18T12:00+03:60") << unknown;
    QTest::newRow("three-digit year") << Json("925-05-18") << unknown;
    QTest::newRow("trailing line break") << Json("2025-05-18\n") << unknown;
    QTest::newRow("date-time and line break") << Json("2025-05-18T07:30:00Z\n") << unknown;
    QTest::newRow("fraction after the hours") << Json("2025-05-18T07.5") << unknown;
    QTest::newRow("fraction after the minutes") << Json("2025-05-18T07:30,5") << unknown;

    QTest::newRow("extended date") << Json("2025-05-18") << u"18 мая 2025"_s;
    QTest::newRow("basic date") << Json("20250518") << u"18 мая 2025"_s;
    QTest::newRow("basic date-time") << Json("20250518T073000") << u"18 мая 2025"_s;
    QTest::newRow("extended date-time") << Json("2025-05-18T07:30:00") << u"18 мая 2025"_s;
    QTest::newRow("space and hours only") << Json("2025-05-18 07") << u"18 мая 2025"_s;
    QTest::newRow("fraction with comma") << Json("2025-05-18T07:30:00,25") << u"18 мая 2025"_s;
    QTest::newRow("first day of the year") << Json("2025-01-01") << u"1 января 2025"_s;
    QTest::newRow("December") << Json("2024-12-31") << u"31 декабря 2024"_s;
    QTest::newRow("six-digit year") << Json("+020250-03-08") << u"8 марта 20250"_s;

    // A zone makes an instant: its UTC date counts.
    QTest::newRow("east of UTC, previous day") << Json("2025-01-01T01:00:00+03:00") << u"31 декабря 2024"_s;
    QTest::newRow("same without zone") << Json("2025-01-01T01:00:00") << u"1 января 2025"_s;
    QTest::newRow("west of UTC, next day") << Json("2025-02-28T22:30-0500") << u"1 марта 2025"_s;
    QTest::newRow("Z") << Json("2025-05-18T23:59:59.999Z") << u"18 мая 2025"_s;
    QTest::newRow("lower-case z after a space") << Json("2025-05-18T00:00 z") << u"18 мая 2025"_s;
    QTest::newRow("hours-only offset") << Json("2025-06-01T02:00+05") << u"31 мая 2025"_s;
}

void WidgetRulesTest::dateLabelReadsIsoDates()
{
    QFETCH(Json, value);
    QFETCH(QString, label);
    QCOMPARE(dateLabel(value), label);
}

void WidgetRulesTest::resolveLink_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("site path") << Json("/account") << u"https://kestrowan.example/account"_s;
    QTest::newRow("relative path") << Json("events/7?tab=1") << u"https://kestrowan.example/events/7?tab=1"_s;
    QTest::newRow("empty") << Json("") << u"https://kestrowan.example"_s;
    QTest::newRow("missing") << Json() << u"https://kestrowan.example"_s;
    QTest::newRow("other site over http") << Json("http://example.org/a?b=c#d") << u"http://example.org/a?b=c#d"_s;
    QTest::newRow("scheme in capitals") << Json("HTTPS://example.org/") << u"https://example.org/"_s;
    QTest::newRow("network-path reference") << Json("//example.org/x") << u"https://example.org/x"_s;
    QTest::newRow("dot segments") << Json("/a/../b/./c") << u"https://kestrowan.example/b/c"_s;

    QTest::newRow("mailto") << Json("mailto:org@example.org") << QString();
    QTest::newRow("ftp") << Json("ftp://example.org/file") << QString();
    QTest::newRow("javascript") << Json("javascript:alert(1)") << QString();
    QTest::newRow("file") << Json("file:///etc/passwd") << QString();
    QTest::newRow("user and password") << Json("https://user:secret@example.org/") << QString();
    QTest::newRow("user only") << Json("https://user@example.org/") << QString();
    QTest::newRow("empty user information") << Json("https://@example.org/") << QString();
    QTest::newRow("not a URI reference") << Json("http://exa mple.org/") << QString();
}

void WidgetRulesTest::resolveLink()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    const auto resolved = kestrowan::resolveLink(value, QUrl(u"https://kestrowan.example"_s));
    if (expected.isEmpty()) {
        QVERIFY2(!resolved, qPrintable(resolved ? resolved->toString() : QString()));
    } else {
        QVERIFY(resolved);
        QCOMPARE(resolved->toString(), expected);
    }
}

void WidgetRulesTest::siteIsTheServiceOrigin()
{
    const QUrl base(KestrowanApi::builtInBaseUrl());
    const QUrl site = siteAddress();
    QCOMPARE(site.scheme(), base.scheme());
    QCOMPARE(site.host(), base.host());
    QCOMPARE(site.port(), base.port());
    QVERIFY(site.path().isEmpty());
    QCOMPARE(kestrowan::resolveLink(Json("/account"), site)->path(), u"/account"_s);
}

void WidgetRulesTest::errorMessageNeverShowsDetails_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("message");

    const QString generic = u"Не удалось выполнить действие. Попробуйте ещё раз."_s;
    QTest::newRow("service failure")
        << std::make_exception_ptr(ApiException(u"Сервер вернул неподдерживаемый формат списка."_s))
        << u"Сервер вернул неподдерживаемый формат списка."_s;
    QTest::newRow("service failure with status")
        << std::make_exception_ptr(ApiException(u"Не удалось загрузить данные (500)."_s, 500))
        << u"Не удалось загрузить данные (500)."_s;
    QTest::newRow("programming fault")
        << std::make_exception_ptr(std::invalid_argument("API path must be local")) << generic;
    QTest::newRow("JSON type error") << [] {
        try {
            (void)Json("x").get<int>();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    }() << generic;
    QTest::newRow("not an exception") << std::make_exception_ptr(42) << generic;
    QTest::newRow("none") << std::exception_ptr() << generic;
}

void WidgetRulesTest::errorMessageNeverShowsDetails()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, message);
    QCOMPARE(errorMessage(failure), message);
}

void WidgetRulesTest::nextOffsetComesFromThePage_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<qint64>("offset"); // -1: no further page

    QTest::newRow("has more") << parsed(R"({"page": {"hasMore": true, "nextOffset": 30}})") << qint64(30);
    QTest::newRow("fraction truncated") << parsed(R"({"page": {"hasMore": true, "nextOffset": 59.9}})") << qint64(59);
    QTest::newRow("negative fraction toward zero") << parsed(R"({"page": {"hasMore": true, "nextOffset": -0.5}})") << qint64(0);
    QTest::newRow("no more") << parsed(R"({"page": {"hasMore": false, "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("hasMore as text") << parsed(R"({"page": {"hasMore": "true", "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("hasMore as 1") << parsed(R"({"page": {"hasMore": 1, "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("without nextOffset") << parsed(R"({"page": {"hasMore": true}})") << qint64(-1);
    QTest::newRow("nextOffset as text") << parsed(R"({"page": {"hasMore": true, "nextOffset": "30"}})") << qint64(-1);
    QTest::newRow("nextOffset too large") << parsed(R"({"page": {"hasMore": true, "nextOffset": 1e300}})") << qint64(-1);
    QTest::newRow("page missing") << parsed(R"({"events": []})") << qint64(-1);
    QTest::newRow("page a list") << parsed(R"({"page": [true, 30]})") << qint64(-1);
}

void WidgetRulesTest::nextOffsetComesFromThePage()
{
    QFETCH(Json, reply);
    QFETCH(qint64, offset);
    const auto next = nextOffsetOf(reply);
    QCOMPARE(next.value_or(-1), offset);
}

void WidgetRulesTest::rowLinesAreTheShownLines_data()
{
    QTest::addColumn<QStringList>("parts"); // leading, title, subtitle, trailing text
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("result row")
        << QStringList{u"1"_s, u"Иванов Иван"_s, u"Велоклуб · Москва"_s, u"1:02:03"_s}
        << QStringList{u"1"_s, u"Иванов Иван"_s, u"Велоклуб · Москва"_s, u"1:02:03"_s};
    QTest::newRow("title only") << QStringList{u""_s, u"Положение гонки"_s, u""_s, u""_s}
                                << QStringList{u"Положение гонки"_s};
    QTest::newRow("subtitle and trailing text on two lines")
        << QStringList{u""_s, u"Гран-при"_s, u"18 мая 2025\nЛес"_s, u"3\n1:10:00"_s}
        << QStringList{u"Гран-при"_s, u"18 мая 2025"_s, u"Лес"_s, u"3"_s, u"1:10:00"_s};
    QTest::newRow("blank lines left out, others kept as written")
        << QStringList{u" "_s, u"  Гонка "_s, u"\n \n<b>x</b>\n"_s, u""_s}
        << QStringList{u"  Гонка "_s, u"<b>x</b>"_s};
    QTest::newRow("nothing") << QStringList{u""_s, u""_s, u""_s, u""_s} << QStringList{};
}

void WidgetRulesTest::rowLinesAreTheShownLines()
{
    QFETCH(QStringList, parts);
    QFETCH(QStringList, lines);
    QCOMPARE(rowLines(parts.at(0), parts.at(1), parts.at(2), parts.at(3)), lines);
    QCOMPARE(TextLines::rowText(parts.at(0), parts.at(1), parts.at(2), parts.at(3)), lines.join(u'\n'));
    QCOMPARE(TextLines::rowSpoken(parts.at(0), parts.at(1), parts.at(2), parts.at(3)), lines.join(u", "_s));
}

void WidgetRulesTest::cutToLinesKeepsWhatFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthInWords"); // the width: this many "слово " side by side
    QTest::addColumn<int>("maximumLineCount");
    QTest::addColumn<QString>("shown");    // empty: cut somewhere inside a paragraph

    const QString word = u"слово "_s;
    QTest::newRow("fits") << u"слово слово"_s << 3 << 4 << u"слово слово"_s;
    QTest::newRow("exactly four lines") << u"a\nb\nc\nd"_s << 3 << 4 << u"a\nb\nc\nd"_s;
    QTest::newRow("no limit") << word.repeated(40) << 3 << 0 << word.repeated(40);
    QTest::newRow("five paragraphs: the fourth gets the ellipsis")
        << u"a\nb\nc\nd\ne"_s << 3 << 4 << u"a\nb\nc\nd…"_s;
    QTest::newRow("trailing line break is one more line") << u"a\nb\n"_s << 3 << 2 << u"a\nb…"_s;
    QTest::newRow("a long paragraph is cut in its fourth line")
        << word.repeated(20).trimmed() << 3 << 4 << QString();
    QTest::newRow("a short paragraph, then a long one")
        << u"Коротко.\n"_s + word.repeated(20).trimmed() << 3 << 4 << QString();
    QTest::newRow("one line") << word.repeated(5).trimmed() << 3 << 1 << QString();
}

// Cut texts are checked by what matters: the lines shown are the text's own
// beginning, the last ends in the ellipsis, and laid out again at the same
// width they take no more than the lines allowed.
void WidgetRulesTest::cutToLinesKeepsWhatFits()
{
    QFETCH(QString, text);
    QFETCH(int, widthInWords);
    QFETCH(int, maximumLineCount);
    QFETCH(QString, shown);
    QFont font;
    font.setPixelSize(16);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(u"слово "_s.repeated(widthInWords)) + 1;
    const QString cut = cutToLines(text, font, width, maximumLineCount);
    if (!shown.isEmpty()) {
        QCOMPARE(cut, shown);
    } else {
        QVERIFY2(cut.endsWith(u'…'), qPrintable(cut));
        const QString kept = cut.chopped(1);
        QVERIFY2(text.startsWith(kept), qPrintable(cut));
    }
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setTextWidth(width);
    document.setPlainText(cut);
    document.size(); // lays the document out
    int lines = 0;
    qreal lastLineWidth = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int count = block.layout()->lineCount();
        QVERIFY(count > 0);
        lines += count;
        lastLineWidth = block.layout()->lineAt(count - 1).naturalTextWidth();
    }
    if (maximumLineCount > 0)
        QVERIFY2(lines <= maximumLineCount, qPrintable(QString::number(lines)));
    if (shown.isEmpty()) {
        // Every line is used, and the last is filled up to its ellipsis.
        QCOMPARE(lines, maximumLineCount);
        QVERIFY2(lastLineWidth > width / 2, qPrintable(cut));
    }
    QCOMPARE(cutToLines(text, font, 0, maximumLineCount), text); // not laid out yet
}

void WidgetRulesTest::selectableTextIsNeverMarkup()
{
    // The item shows plain text; the line height goes to every paragraph of
    // its document and leaves the text as it was.
    const QString text = u"<b>Старт</b> & <a href=\"x\">финиш</a>\nвторая строка"_s;
    QTextDocument document;
    document.setPlainText(text);
    fixLineHeight(&document, 25.5);
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(document.blockCount(), 2);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(block.blockFormat().lineHeight(), 25.5);
    }
    fixLineHeight(&document, 0);
    QCOMPARE(document.begin().blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
    // What a text item reports as its selection goes out as plain lines.
    QCOMPARE(plainLines(u"a"_s + QChar(QChar::ParagraphSeparator) + u"b"_s + QChar(QChar::LineSeparator) + u"c"_s),
             u"a\nb\nc"_s);
}

// Needs the fonts of a GUI application for the line layout.
QTEST_MAIN(WidgetRulesTest)
#include "tst_widget_rules.moc"
