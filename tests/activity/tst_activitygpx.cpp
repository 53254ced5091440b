// parseActivity's own rules (size, name) and reading GPX documents.

#include "ActivityTestSupport.h"
#include "DateTime.h"

#include <QtTest>

using namespace kestrowan;
using namespace kestrowan::testing;

namespace {

// Runs GPX text, written inline or loaded as fixtures, through parse and checks either the summary
// or the exact Russian message. The first slots fix the order of the checks made before any
// reading: size, then the extension of the name, which selects the reader. The later ones cover
// how points, powers and times are collected from nested elements, and what stops the reading with
// a line and column. The helpers below reduce a summary to plain lists and numbers, and the slots
// share only constants, so they can run in any order.
const char *const tooBigOrEmpty = "Файл пустой или больше 32 МБ.";
const char *const wrongExtension = "Выберите файл .fit или .gpx.";
const char *const notGpx = "Это не GPX-файл.";
const char *const noPoints = "В GPX нет корректных точек маршрута.";

// Has neither time nor power, so a test that uses it gets a summary with nothing but a point and a
// distance of zero.
const std::string onePoint = R"(<gpx><trk><trkseg><trkpt lat="1" lon="2"/></trkseg></trk></gpx>)";

// The fixture name is also the name given to parse, so its extension picks the reader. The view
// points into bytes, which therefore has to live until parse returns, and the explicit size keeps
// zero bytes from ending the text early.
Outcome parseFixture(const QString &name)
{
    const QByteArray bytes = fixture(name);
    return parse(name.toStdString(), std::string_view(bytes.constData(), bytes.size()));
}

// Copies into a QList, keeping the order, so that it can be compared with the table columns and a
// mismatch is reported by element.
QList<double> powersOf(const ActivitySummary &s) { return QList<double>(s.powers->begin(), s.powers->end()); }

// Cuts fractions of a second toward zero and gives -1 when there is no elapsed time.
qint64 elapsedSeconds(const ActivitySummary &s)
{
    return s.elapsed ? qint64(std::chrono::duration_cast<std::chrono::seconds>(*s.elapsed).count()) : -1;
}

} // namespace

class ActivityGpxTest : public QObject {
    Q_OBJECT

private slots:
    void sizeComesFirst()
    {
        VERIFY_FORMAT_ERROR(parse("ride.gpx", std::string()), tooBigOrEmpty);
        // The extension is wrong as well, so getting the size message proves which check runs
        // first.
        VERIFY_FORMAT_ERROR(parse("notes.txt", std::string()), tooBigOrEmpty);
        VERIFY_FORMAT_ERROR(parse("ride.fit", std::string()), tooBigOrEmpty);
    }

    void sizeLimit()
    {
        // A document padded with white space to exactly the limit is read;
        // one byte more is refused before anything else.
        std::string bytes = onePoint;
        // White space after the root element is legal XML, so the padding changes the size without
        // changing the document.
        bytes.resize(maxActivityFileSize, ' ');
        VERIFY_SUMMARY(parse("big.gpx", bytes));
        bytes.push_back(' ');
        VERIFY_FORMAT_ERROR(parse("big.gpx", bytes), tooBigOrEmpty);
        // Past the limit even a name that would be refused gets the size message, as with empty
        // input.
        VERIFY_FORMAT_ERROR(parse("big.txt", bytes), tooBigOrEmpty);
    }

    void nameChoosesTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("gpx") << "ride.gpx" << "gpx";
        QTest::newRow("upper-case GPX") << "RIDE.GPX" << "gpx";
        QTest::newRow("mixed case Gpx") << "ride.Gpx" << "gpx";
        QTest::newRow("Cyrillic name") << "Заезд.gpx" << "gpx";
        QTest::newRow("fit") << "ride.fit" << "fit";
        QTest::newRow("upper-case FIT") << "RIDE.FIT" << "fit";
        QTest::newRow(".Fit") << "ride.Fit" << "fit";
        QTest::newRow("only the extension") << ".gpx" << "gpx";
        QTest::newRow("tcx") << "ride.tcx" << "tcx";
        QTest::newRow("upper-case TCX") << "RIDE.TCX" << "tcx";
        QTest::newRow("gz of no known format") << "ride.txt.gz" << "refused";
        QTest::newRow("gz alone") << "ride.gz" << "refused";
        QTest::newRow("no extension") << "ride" << "refused";
        QTest::newRow("gpx.txt") << "ride.gpx.txt" << "refused";
        QTest::newRow("gpx without the point") << "ridegpx" << "refused";
        QTest::newRow("dotted capital I is not i") << "ride.F\u0130T" << "refused";
    }
    void nameChoosesTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        // The same bytes are a GPX document and neither a FIT file nor a TCX
        // document.
        const Outcome o = parse(name.toStdString(), onePoint);
        if (outcome == u"gpx")
            VERIFY_SUMMARY(o);
        else if (outcome == u"fit")
            VERIFY_FORMAT_ERROR(o, "Это не FIT-файл.");
        else if (outcome == u"tcx")
            VERIFY_FORMAT_ERROR(o, "Это не TCX-файл.");
        else
            VERIFY_FORMAT_ERROR(o, wrongExtension);
        if (o.summary)
            QCOMPARE(QString::fromStdString(o.summary->name), name);
    }

    void segmentsAndFigures()
    {
        const Outcome o = parseFixture(QStringLiteral("segments.gpx"));
        VERIFY_SUMMARY(o);
        const ActivitySummary &s = *o.summary;
        // The empty segment between the two takes number 1.
        const std::vector<TrackPoint> expected{{0, 0, 0}, {0, 1, 0}, {1, 1, 2}, {1, 2, 2}};
        QVERIFY(*s.points == expected);
        // Four points but two powers: a point without power adds nothing, while a recorded zero is
        // kept.
        QCOMPARE(powersOf(s), (QList<double>{200, 0}));
        // (200 + 0) / 2 = 100, so the zero counts in the average.
        QCOMPARE(*s.averagePower(), 100.0);
        // 10:00, 09:00 and 11:30 below points; the metadata and waypoint
        // times do not count.
        QCOMPARE(elapsedSeconds(s), qint64(9000));
        QCOMPARE(*s.distanceKm, segmentDistance(expected));
    }

    void singlePointHasZeroDistance()
    {
        const Outcome o = parse("one.gpx", onePoint);
        VERIFY_SUMMARY(o);
        // One point gives a distance that is present and zero, which is not the same as no
        // distance.
        QCOMPARE(o.summary->distanceKm, std::optional(0.0));
        QVERIFY(!o.summary->elapsed);
        QVERIFY(o.summary->powers->empty());
        // With no powers the average is absent rather than a division by zero.
        QVERIFY(!o.summary->averagePower());
    }

    void valuesBelowPoints()
    {
        const Outcome o = parseFixture(QStringLiteral("values.gpx"));
        VERIFY_SUMMARY(o);
        const ActivitySummary &s = *o.summary;
        QCOMPARE(s.points->size(), std::size_t(6));
        // The limits themselves, latitude 90 and longitude -180, are valid positions.
        QCOMPARE(s.points->front(), (TrackPoint{90, -180, 0}));
        // " 250 ", "0", CDATA "1e2" and a character reference count; "-5",
        // "NaN", hexadecimal, "Infinity" and an empty text do not.
        QCOMPARE(powersOf(s), (QList<double>{250, 0, 100, 300}));
        // 08:00Z, 08:00:30.5 and 09:00 (split by a comment and an empty
        // element) read; the times with a space around them do not.
        QCOMPARE(elapsedSeconds(s), qint64(3600));
    }

    void namespacesAreNeverExamined()
    {
        const Outcome o = parseFixture(QStringLiteral("namespaced.gpx"));
        VERIFY_SUMMARY(o);
        const ActivitySummary &s = *o.summary;
        // The point with only prefixed lat/lon is skipped with its time and
        // power; the prefixed power in a prefixed extension counts.
        const std::vector<TrackPoint> expected{{50.0, 8.0, 0}, {50.002, 8.0, 0}};
        QVERIFY(*s.points == expected);
        QCOMPARE(powersOf(s), QList<double>{250});
        QCOMPARE(elapsedSeconds(s), qint64(10));

        // A reader that resolves namespaces would reject a prefix that is never declared. Here the
        // document reads and its power counts.
        const Outcome undeclared = parseFixture(QStringLiteral("undeclared-prefix.gpx"));
        VERIFY_SUMMARY(undeclared);
        QCOMPARE(powersOf(*undeclared.summary), QList<double>{300});
    }

    void containersInDocumentOrder()
    {
        // Containers are numbered by their start tags; points are direct
        // children only; a value below nested points counts once, for the
        // innermost of them, and every container's points and powers come
        // before the next container's.
        const Outcome o = parseFixture(QStringLiteral("containers.gpx"));
        VERIFY_SUMMARY(o);
        const std::vector<TrackPoint> expected{{10, 10, 0}, {10, 11, 0}, {10, 12, 0}, {30, 30, 1}, {40, 40, 2}, {41, 41, 3}};
        QVERIFY(*o.summary->points == expected);
        // Powers follow the numbering of the containers, just as the points do, so the two lists
        // are ordered by the same rule.
        QCOMPARE(powersOf(*o.summary), (QList<double>{5, 7, 50, 100}));
        QCOMPARE(*o.summary->distanceKm, segmentDistance(expected));
    }

    void valueBelowNestedPointsCountsOnce()
    {
        // Three points nested in each other, one power each: three powers,
        // not one for every point above the value.
        const Outcome o = parseFixture(QStringLiteral("nested-points.gpx"));
        VERIFY_SUMMARY(o);
        const std::vector<TrackPoint> expected{{1, 1, 0}, {2, 2, 1}, {3, 3, 2}};
        QVERIFY(*o.summary->points == expected);
        QCOMPARE(powersOf(*o.summary), (QList<double>{100, 200, 300}));
        QCOMPARE(elapsedSeconds(*o.summary), qint64(10));
    }

    void nestedValues_data()
    {
        QTest::addColumn<QString>("values"); // inside one point
        QTest::addColumn<QList<double>>("powers");
        QTest::addColumn<qint64>("elapsedSeconds");

        // Every "power" reads its whole inner text, nested ones included.
        QTest::newRow("the same text three times")
            << "<power><power><power>250</power></power></power>" << QList<double>{250, 250, 250} << qint64(-1);
        QTest::newRow("white space around the inner value")
            << "<power> <power>\n 250 </power>\t</power>" << QList<double>{250, 250} << qint64(-1);
        QTest::newRow("digits around the inner value")
            << "<power>1<power>2</power>3</power>" << QList<double>{2, 123} << qint64(-1);
        QTest::newRow("siblings inside a value")
            << "<power><power>4</power><x/><power>5</power></power>" << QList<double>{4, 5, 45} << qint64(-1);
        QTest::newRow("a time inside a power")
            << "<power><time>2024-05-01T08:00:00Z</time></power><time>2024-05-01T08:00:07Z</time>"
            << QList<double>{} << qint64(7);
        QTest::newRow("the same time twice")
            << "<time><time>2024-05-01T08:00:00Z</time></time><time>2024-05-01T08:00:03Z</time>"
            << QList<double>{} << qint64(3);
        // A value of up to 256 characters (white space around a number not
        // counted) reads; a longer one is skipped.
        QTest::newRow("256 characters")
            << "<power>  " + QString(253, u'0') + "250  </power>" << QList<double>{250} << qint64(-1);
        QTest::newRow("257 characters")
            << "<power>" + QString(254, u'0') + "250</power><power>7</power>" << QList<double>{7} << qint64(-1);
        // Powers above 100,000 W are skipped like unreadable ones.
        QTest::newRow("100,000 W")
            << "<power>100000</power><power>100000.001</power>" << QList<double>{100000} << qint64(-1);
        QTest::newRow("1.7e308 W") << "<power>1.7e308</power><power>250</power>" << QList<double>{250} << qint64(-1);
        QTest::newRow("a power of 253 digits")
            << "<power>48" + QString(251, u'0') + "</power>" << QList<double>{} << qint64(-1);
        QTest::newRow("a time with a 230-digit fraction")
            << "<time>2024-05-01T08:00:00." + QString(230, u'5') + "Z</time><time>2024-05-01T08:00:02Z</time>"
            << QList<double>{} << qint64(1);
    }
    void nestedValues()
    {
        QFETCH(QString, values);
        QFETCH(QList<double>, powers);
        QFETCH(qint64, elapsedSeconds);
        const std::string doc = R"(<gpx><trk><trkseg><trkpt lat="1" lon="1">)" + values.toStdString()
            + "</trkpt></trkseg></trk></gpx>";
        const Outcome o = parse("values.gpx", doc);
        VERIFY_SUMMARY(o);
        QCOMPARE(powersOf(*o.summary), powers);
        QCOMPARE(::elapsedSeconds(*o.summary), elapsedSeconds);
    }

    void spanNearTheDateBound_data()
    {
        QTest::addColumn<QString>("early");
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("bothRead");

        // 260,000 years are about 8.2e18 microseconds, which still fits a signed 64-bit count that
        // ends near 9.2e18.
        QTest::newRow("year -130000 to 130000") << "-130000-01-01T00:00:00Z" << "+130000-01-01T00:00:00Z" << true;
        // Each of these dates would fit such a count alone, but the 400,000 years between them,
        // about 1.26e19 microseconds, would not. So neither is read.
        QTest::newRow("year -200000 to 200000") << "-200000-01-01T00:00:00Z" << "+200000-01-01T00:00:00Z" << false;
    }
    void spanNearTheDateBound()
    {
        // The elapsed time is never negative: instants that read are close
        // enough to 1970 for any two to be subtracted.
        QFETCH(QString, early);
        QFETCH(QString, late);
        QFETCH(bool, bothRead);
        // The later time is written first, so subtracting in document order would give a negative
        // span.
        const std::string doc = R"(<gpx><trk><trkseg><trkpt lat="1" lon="1"><time>)" + late.toStdString()
            + "</time><time>" + early.toStdString() + "</time></trkpt></trkseg></trk></gpx>";
        const Outcome o = parse("span.gpx", doc);
        VERIFY_SUMMARY(o);
        QCOMPARE(o.summary->elapsed.has_value(), bothRead);
        if (bothRead) {
            // The optionals are dereferenced only in rows whose dates are expected to read.
            const auto expected = *parseDateTime(late.toStdString()) - *parseDateTime(early.toStdString());
            QVERIFY(expected.count() > 0);
            QCOMPARE(o.summary->elapsed->count(), expected.count());
        }
    }

    void encodings()
    {
        // A byte-order mark is accepted and a declared encoding other than
        // UTF-8 is ignored: the bytes are UTF-8 all the same.
        const Outcome o = parseFixture(QStringLiteral("bom-utf8-declared-latin1.gpx"));
        VERIFY_SUMMARY(o);
        QCOMPARE(powersOf(*o.summary), QList<double>{120});
        // Known, unknown and single-byte encoding names are all tried, since the declared name
        // must have no effect on how the bytes are read.
        for (const char *encoding : {"UTF-16", "x-unknown-charset", "windows-1251"}) {
            const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + onePoint;
            VERIFY_SUMMARY(parse("declared.gpx", doc));
        }
    }

    void formatFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");

        QTest::newRow("root is kml") << "kml-root.gpx" << notGpx;
        QTest::newRow("no valid point") << "invalid-points.gpx" << noPoints;
        QTest::newRow("tags do not nest")
            << "not-well-formed.gpx"
            << "Ошибка XML в строке 4, столбце 30: закрывающий тег не соответствует открывающему.";
        QTest::newRow("not UTF-8")
            << "bad-utf8.gpx" << "Ошибка кодировки UTF-8 в строке 3, столбце 21: недопустимая последовательность байтов (0xC0).";
        // The entities themselves are well formed, so the refusal comes from a bound on how much
        // text they may expand to.
        QTest::newRow("entity expansion bomb")
            << "entity-bomb.gpx" << "Ошибка XML в строке 12, столбце 63: сущности раскрываются в слишком большой объём текста.";
    }
    void formatFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const Outcome o = parseFixture(file);
        // Has to come before the comparison: it leaves the test when there is no message, so the
        // empty optional is never dereferenced.
        QVERIFY2(o.formatError.has_value(), qPrintable(describe(o)));
        QCOMPARE(QString::fromStdString(*o.formatError), message);
    }

    // Lines and columns count from 1, and the column is that of the character at fault or, in a
    // document that breaks off, the place just after its end.
    void malformedDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");

        QTest::newRow("two roots") << QByteArray("<gpx></gpx>\n<gpx/>")
                                   << "Ошибка XML в строке 2, столбце 1: после корневого элемента есть лишнее содержимое.";
        QTest::newRow("no element") << QByteArray("<?xml version=\"1.0\"?>\n")
                                    << "Ошибка XML в строке 2, столбце 1: документ оборвался: корневой элемент отсутствует или не закрыт.";
        // The text is 10 characters long, so its end is reported as column 11.
        QTest::newRow("unclosed root") << QByteArray("<gpx><trk>")
                                       << "Ошибка XML в строке 1, столбце 11: документ оборвался: корневой элемент отсутствует или не закрыт.";
        QTest::newRow("undefined entity") << QByteArray("<gpx>&nbsp;</gpx>")
                                          << "Ошибка XML в строке 1, столбце 6: ссылка на неопределённую сущность.";
        // Points at the name of the second attribute: five characters up to the first space, five
        // for a="1", another space, then column 12.
        QTest::newRow("duplicate attribute") << QByteArray("<gpx a=\"1\" a=\"2\"/>")
                                             << "Ошибка XML в строке 1, столбце 12: атрибут указан дважды.";
        // Five characters of tag and six Cyrillic letters put the first stray bracket in column
        // 12, and the error falls on the one after it, 13. Counted in bytes it would be 19.
        QTest::newRow("column counts characters") << QByteArray("<gpx>Пробег<</gpx>")
                                                  << "Ошибка XML в строке 1, столбце 13: недопустимый символ или нарушена разметка.";
        // The size is given because the text contains zero bytes, at which the plain constructor
        // would stop.
        QTest::newRow("UTF-16 is not UTF-8") << QByteArray("\xff\xfe<\0g\0p\0x\0/\0>\0", 14)
                                            << "Ошибка кодировки UTF-8 в строке 1, столбце 1: недопустимая последовательность байтов (0xFF).";
        QTest::newRow("UTF-8 surrogate") << QByteArray("<gpx>\xed\xa0\x80</gpx>")
                                         << "Ошибка кодировки UTF-8 в строке 1, столбце 6: недопустимая последовательность байтов (0xED).";
        QTest::newRow("overlong UTF-8") << QByteArray("<gpx>\r\n\xc1\x81</gpx>")
                                        << "Ошибка кодировки UTF-8 в строке 2, столбце 1: недопустимая последовательность байтов (0xC1).";
        // The root is already closed here, but the bytes after it are still checked: D0 starts a
        // two-byte character that never ends.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("<gpx/>\xd0")
                                            << "Ошибка кодировки UTF-8 в строке 1, столбце 7: недопустимая последовательность байтов (0xD0).";
    }
    void malformedDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const Outcome o = parse("x.gpx", std::string_view(document.constData(), document.size()));
        QVERIFY2(o.formatError.has_value(), qPrintable(describe(o)));
        QCOMPARE(QString::fromStdString(*o.formatError), message);
    }

    void deepNesting()
    {
        // Read without recursion: 50,000 levels below a point are fine (and
        // the power at the bottom counts); beyond 100,000 the document is
        // refused instead of filling memory.
        auto nested = [](int levels) {
            std::string s = R"(<gpx><trk><trkseg><trkpt lat="1" lon="1">)";
            // Seven characters per level are the three of the opening tag and the four of the
            // closing one. The 64 cover the power and the last closing tags, 46 characters in all.
            s.reserve(s.size() + levels * 7 + 64);
            for (int i = 0; i < levels; ++i)
                s += "<a>";
            s += "<power>42</power>";
            for (int i = 0; i < levels; ++i)
                s += "</a>";
            s += "</trkpt></trkseg></trk></gpx>";
            return s;
        };
        const Outcome deep = parse("deep.gpx", nested(50'000));
        VERIFY_SUMMARY(deep);
        QCOMPARE(powersOf(*deep.summary), QList<double>{42});

        // At 200,000 levels the text is only about 1.4 MB, so the depth limit refuses it and not
        // the size limit.
        const Outcome tooDeep = parse("deep.gpx", nested(200'000));
        QVERIFY2(tooDeep.formatError.has_value(), qPrintable(describe(tooDeep)));
        // Only the two ends of the message are compared, which leaves the exact column of the
        // failure open.
        QVERIFY(QString::fromStdString(*tooDeep.formatError).startsWith(u"Ошибка XML в строке 1, столбце "));
        QVERIFY(QString::fromStdString(*tooDeep.formatError).endsWith(u"элементы вложены глубже 100000 уровней."));
    }

    void overlongValueTextIsSkipped()
    {
        // A value text that no device writes (here 100,000 spaces around a
        // number) is skipped rather than collected whole.
        const std::string doc = R"(<gpx><trk><trkseg><trkpt lat="1" lon="1"><power>)" + std::string(100'000, ' ')
            + "250</power><power>260</power></trkpt></trkseg></trk></gpx>";
        const Outcome o = parse("long.gpx", doc);
        VERIFY_SUMMARY(o);
        QCOMPARE(powersOf(*o.summary), QList<double>{260});
    }

    void listsAreNewForEverySummary()
    {
        const Outcome a = parse("a.gpx", onePoint);
        const Outcome b = parse("a.gpx", onePoint);
        VERIFY_SUMMARY(a);
        VERIFY_SUMMARY(b);
        // Compares the pointers, so equal input must still give separate lists. The contents are
        // compared further down.
        QVERIFY(a.summary->points != b.summary->points);
        QVERIFY(a.summary->powers != b.summary->powers);
        QVERIFY(*a.summary->points == *b.summary->points);
    }
};

// Runs the slots without an application object. The moc output has to be included after the class,
// because the class is defined in this .cpp file.
QTEST_APPLESS_MAIN(ActivityGpxTest)
#include "tst_activitygpx.moc"
