// The lenient readers of reply values: text, object and records.
#include "JsonValues.h"
#include "ReplyLimits.h"

#include <QTest>

using kestrowan::Json;
using namespace Qt::StringLiterals;

// Checks how reply values of any JSON type become display text, objects and record lists without
// failing on a wrong type. The test slots that have a matching _data slot run once per row of it,
// and QFETCH reads the columns by name, so the names and types must agree on both sides. Text rows
// are wrapped as the member "v" of a small object, read back through field and passed to text.
// Object and record rows are parsed directly, and their results are compared as compact dumps. The
// slots share no state and can run in any order.
class JsonValuesTest : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("document"); // the value under "v"; empty: "v" is missing
        QTest::addColumn<QString>("fallback");    // null: the default fallback
        QTest::addColumn<QString>("expected");

        const QString dash = QStringLiteral("\u2014");
        QTest::newRow("missing key") << QByteArray() << QString() << dash;
        // QString("") is empty but not null, so text() passes it on as a real fallback, while
        // QString() selects the default one.
        QTest::newRow("missing key, empty fallback") << QByteArray() << QString("") << QString("");
        QTest::newRow("null") << QByteArray("null") << QString() << dash;
        QTest::newRow("empty text") << QByteArray(R"("")") << QString() << dash;
        QTest::newRow("empty text, fallback 0") << QByteArray(R"("")") << QString("0") << QString("0");
        QTest::newRow("white space is not missing") << QByteArray(R"(" ")") << QString() << QString(" ");
        QTest::newRow("text") << QByteArray(R"("Кубок")") << QString() << QString("Кубок");
        QTest::newRow("integer") << QByteArray("42") << QString() << QString("42");
        QTest::newRow("negative integer") << QByteArray("-7") << QString() << QString("-7");
        QTest::newRow("zero is not missing") << QByteArray("0") << QString() << QString("0");
        // This is 2^64 - 1, above the signed 64-bit range, so reading the value as a signed
        // integer would give the wrong digits.
        QTest::newRow("large unsigned") << QByteArray("18446744073709551615") << QString()
                                        << QString("18446744073709551615");
        QTest::newRow("fraction") << QByteArray("4.5") << QString() << QString("4.5");
        QTest::newRow("whole fraction keeps .0") << QByteArray("3.0") << QString() << QString("3.0");
        QTest::newRow("shortest round trip") << QByteArray("0.1") << QString() << QString("0.1");
        QTest::newRow("negative fraction") << QByteArray("-2.25") << QString() << QString("-2.25");
        // The exponent makes the parser store a floating-point number, so 1e2 gives "100.0" and
        // not "100".
        QTest::newRow("exponent read as fraction") << QByteArray("1e2") << QString() << QString("100.0");
        QTest::newRow("very large") << QByteArray("1e21") << QString() << QString("1.0e+21");
        QTest::newRow("very small") << QByteArray("1.5e-7") << QString() << QString("1.5e-7");
        QTest::newRow("false is not missing") << QByteArray("false") << QString() << QString("false");
        QTest::newRow("true") << QByteArray("true") << QString() << QString("true");
        // Inside a list, strings lose their quotes and null is written as the word null; the
        // fallback applies only to the outer value.
        QTest::newRow("list") << QByteArray(R"([1, "a", null, 2.0])") << QString()
                              << QString("[1, a, null, 2.0]");
        QTest::newRow("empty list is not missing") << QByteArray("[]") << QString() << QString("[]");
        QTest::newRow("object in document order") << QByteArray(R"({"z": 1, "a": [true]})") << QString()
                                                  << QString("{z: 1, a: [true]}");
    }

    // Every text from a reply is bounded in length and lines before a text item
    // gets it; past a bound it is cut and ends in "…".
    void boundedTexts_data()
    {
        using kestrowan::replyLimits::maxTextLength;
        using kestrowan::replyLimits::maxTextLines;
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");

        // Adds the quotes but escapes nothing, so rows whose text has line breaks must escape them
        // afterwards.
        const auto quoted = [](const QString &text) { return "\"" + text.toUtf8() + "\""; };
        // Each ж is one UTF-16 unit but two UTF-8 bytes, so this row would fail if the bound were
        // counted in bytes.
        const QString word(maxTextLength, u'ж');
        const QString cut = u"\u2026"_s;
        QTest::newRow("a word at the bound") << quoted(word) << word;
        QTest::newRow("a word one over") << quoted(word + u'ж') << word + cut;
        QTest::newRow("a word of a million") << quoted(QString(1000000, u'ж')) << word + cut;
        // 😀 is two UTF-16 units: a cut between them would leave half a character.
        QTest::newRow("a pair of units across the bound")
            << quoted(QString(maxTextLength - 1, u'a') + u"😀"_s) << QString(maxTextLength - 1, u'a') + cut;

        const QString lines = QStringList(maxTextLines, u"строка"_s).join(u'\n');
        // JSON forbids raw line breaks inside a string, so each one becomes the two characters \n
        // before parsing. Lines are counted, not breaks: maxTextLines lines hold maxTextLines - 1
        // breaks.
        QTest::newRow("lines at the bound") << quoted(lines).replace("\n", "\\n") << lines;
        // The cut falls before the break that would open the extra line, so the mark joins the
        // last permitted line.
        QTest::newRow("a line over") << quoted(lines + u"\nещё"_s).replace("\n", "\\n") << lines + cut;
        // The x is on the first line and the remaining permitted lines are empty, which leaves
        // maxTextLines - 1 breaks before the mark.
        QTest::newRow("250,000 line breaks")
            << QByteArray("\"x") + QByteArray("\\n").repeated(250000) + '"'
            << u"x"_s + QString(maxTextLines - 1, u'\n') + cut;
        // The separator is already escaped here. Counting CR and LF separately would nearly double
        // the number of lines and cut this text.
        QTest::newRow("CR LF is one break") << quoted(QStringList(maxTextLines, u"a"_s).join(u"\\r\\n"_s))
                                            << QStringList(maxTextLines, u"a"_s).join(u"\r\n"_s);
        // Only the carriage return needs escaping below, since JSON permits U+2028 and U+2029 raw
        // in strings. The input has one line too many, and mid(1) drops one of the equal lines to
        // get the expected text.
        for (const QString &lineBreak : {u"\r"_s, u"\u2028"_s, u"\u2029"_s}) {
            const QStringList many(maxTextLines + 1, u"a"_s);
            QTest::addRow("lines broken by U+%04X", lineBreak.front().unicode())
                << quoted(many.join(lineBreak)).replace("\r", "\\r")
                << many.mid(1).join(lineBreak) + cut;
        }
        // Lists and objects are not walked past the bound.
        QByteArray list = "[";
        for (int i = 0; i < 100000; ++i)
            list += (i ? ",\"" : "\"") + QByteArray(9, 'a') + '"';
        list += ']';
        QString listForm = u"["_s;
        // Builds just enough of the expected form: "[" and nine letters, then 11 characters for
        // each further item. The loop ends past the bound, so left() has enough to cut at exactly
        // maxTextLength.
        while (listForm.size() <= maxTextLength)
            listForm += (listForm.size() > 1 ? u", "_s : QString()) + QString(9, u'a');
        QTest::newRow("a long list") << list << listForm.left(maxTextLength) + cut;
    }

    void boundedTexts()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        const Json reply = Json::parse("{\"v\": " + document.toStdString() + "}");
        const QString actual = kestrowan::text(kestrowan::field(reply, "v"));
        // Comparing sizes first makes a wrong cut show up as two numbers, before the long texts
        // are compared.
        QCOMPARE(actual.size(), expected.size());
        QCOMPARE(actual, expected);
    }

    void text()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // An empty document stands for an object without "v", which differs from "v" holding null,
        // though both give the fallback.
        const Json reply = document.isEmpty() ? Json::object()
                                              : Json::parse("{\"v\": " + document.toStdString() + "}");
        const Json &value = kestrowan::field(reply, "v");
        // The one-argument call is needed to exercise the default fallback; passing a null QString
        // would not test it.
        const QString actual = fallback.isNull() ? kestrowan::text(value) : kestrowan::text(value, fallback);
        QCOMPARE(actual, expected);
    }

    void fieldOfANonObjectIsNull()
    {
        // A list, a string and null have no members, so field gives null for them, and text then
        // turns that into its fallback.
        QVERIFY(kestrowan::field(Json::array({1, 2}), "v").is_null());
        QVERIFY(kestrowan::field(Json("text"), "v").is_null());
        QVERIFY(kestrowan::field(Json(), "v").is_null());
    }

    void object_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("object keeps order and types") << QByteArray(R"({"b": 3.0, "a": "x", "c": null})")
                                                      << QByteArray(R"({"b":3.0,"a":"x","c":null})");
        QTest::newRow("list") << QByteArray("[{\"a\": 1}]") << QByteArray("{}");
        QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
        // The value is a string that happens to contain braces; it must not be parsed a second
        // time.
        QTest::newRow("text") << QByteArray(R"("{}")") << QByteArray("{}");
        QTest::newRow("number") << QByteArray("5") << QByteArray("{}");
        QTest::newRow("boolean") << QByteArray("true") << QByteArray("{}");
    }

    void object()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        const Json result = kestrowan::object(Json::parse(value.toStdString()));
        QVERIFY(result.is_object());
        // The dump shows member order and keeps 3.0 distinct from 3.
        QCOMPARE(QByteArray::fromStdString(result.dump()), expected);
    }

    void objectIsACopy()
    {
        Json original = Json::parse(R"({"a": {"b": 1}})");
        Json copy = kestrowan::object(original);
        QVERIFY(copy == original);
        // Writing to the nested object would reveal a copy that shares its inner values with the
        // original; the new key below tests the top level.
        copy["a"]["b"] = 2;
        copy["c"] = true;
        QCOMPARE(QByteArray::fromStdString(original.dump()), QByteArray(R"({"a":{"b":1}})"));
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArrayList>("expected");
        // Four items give four records, so a record keeps the index of its item even when the item
        // is not an object.
        QTest::newRow("non-objects become empty objects")
            << QByteArray(R"([{"a": 1}, 5, null, {"b": 2}])")
            << QByteArrayList{R"({"a":1})", "{}", "{}", R"({"b":2})"};
        QTest::newRow("nested list is not flattened") << QByteArray(R"([[{"a": 1}]])") << QByteArrayList{"{}"};
        QTest::newRow("empty list") << QByteArray("[]") << QByteArrayList{};
        // A lone object gives no records: it is neither wrapped as a single record nor searched
        // for a list inside.
        QTest::newRow("object") << QByteArray(R"({"a": [1]})") << QByteArrayList{};
        QTest::newRow("text") << QByteArray(R"("[]")") << QByteArrayList{};
        QTest::newRow("null") << QByteArray("null") << QByteArrayList{};
    }

    void records()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArrayList, expected);
        QByteArrayList actual;
        // Before C++23 the parsed temporary is destroyed before the loop body runs, so the records
        // must own their data.
        for (const Json &record : kestrowan::records(Json::parse(value.toStdString())))
            actual << QByteArray::fromStdString(record.dump());
        QCOMPARE(actual, expected);
    }

    void recordsAreCopies()
    {
        const Json original = Json::parse(R"([{"a": 1}])");
        auto list = kestrowan::records(original);
        list.front()["a"] = 2;
        QCOMPARE(original[0]["a"].get<int>(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(JsonValuesTest)
#include "tst_json_values.moc"
