// Text from a reply, a file or a service message must never be read as markup:
// Qt Quick's text items default to AutoText, which renders anything that looks
// like a tag as HTML and fetches the source of an <img>. So every text item in
// the app's QML names its format explicitly; this test reads the QML sources and
// names each text item that does not.

#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The source with comments and string contents blanked out (line breaks kept, so
// positions still map to lines), so braces and names inside them do not count.
QString codeOnly(const QString &source)
{
    QString code = source;
    enum { Code, LineComment, BlockComment, String } state = Code;
    QChar quote;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/') {
                state = LineComment;
                code[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                code[i] = u' ';
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                state = String;
                quote = c;
            }
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            else
                code[i] = u' ';
            break;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                code[i] = code[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        case String:
            if (c == u'\\' && i + 1 < code.size()) {
                code[i] = u' ';
                if (next != u'\n')
                    code[i + 1] = u' ';
                ++i;
            } else if (c == quote) {
                state = Code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        }
    }
    return code;
}

// "file:line: Type" for each text item of the source without a textFormat
// binding of its own.
QStringList itemsWithoutFormat(const QString &fileName, const QString &source)
{
    static const QRegularExpression textItem(uR"((?<![\w.])(Text|Label|TextEdit|TextArea)\s*\{)"_s);
    static const QRegularExpression format(uR"((?:^|;)\s*textFormat\s*:)"_s, QRegularExpression::MultilineOption);
    const QString code = codeOnly(source);
    QStringList found;
    for (auto it = textItem.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        // The item's own bindings: its body with every nested block left out.
        QString ownBody;
        int depth = 1;
        qsizetype i = match.capturedEnd();
        for (; i < code.size() && depth > 0; ++i) {
            const QChar c = code.at(i);
            if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
            else if (depth == 1)
                ownBody += c;
            if (depth == 1 && c == u'}')
                ownBody += u'\n';
        }
        if (!format.match(ownBody).hasMatch()) {
            const auto line = code.left(match.capturedStart()).count(u'\n') + 1;
            found << u"%1:%2: %3"_s.arg(fileName).arg(line).arg(match.captured(1));
        }
    }
    return found;
}

} // namespace

class PlainTextRuleTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesItemsWithoutFormat_data();
    void recognisesItemsWithoutFormat();
    void everyTextItemOfTheAppNamesItsFormat();
};

void PlainTextRuleTest::recognisesItemsWithoutFormat_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("plain text") << u"Label {\n  text: title\n  textFormat: Text.PlainText\n}"_s << QStringList();
    QTest::newRow("escaped rich text") << u"TextEdit { textFormat: TextEdit.RichText; text: html }"_s << QStringList();
    QTest::newRow("no format") << u"Item {\n  Label {\n    text: title\n  }\n}"_s << QStringList{u"f.qml:2: Label"_s};
    QTest::newRow("delegate and content item")
        << u"ListView { delegate: Text { text: x }\n contentItem: Text { textFormat: Text.PlainText } }"_s
        << QStringList{u"f.qml:1: Text"_s};
    QTest::newRow("format of a nested item is not its own")
        << u"Label {\n  text: t\n  Rectangle { Text { textFormat: Text.PlainText } }\n}"_s << QStringList{u"f.qml:1: Label"_s};
    QTest::newRow("enum values and comments are no items")
        << u"Item { // Label { text: x }\n  property int w: Text.Wrap\n  /* Text { } */ }"_s << QStringList();
    QTest::newRow("names in strings are no items") << u"Item { property string s: \"Label { \" }"_s << QStringList();
    QTest::newRow("format after another binding on one line")
        << u"Label { text: t; textFormat: Text.PlainText }"_s << QStringList();
    QTest::newRow("text area") << u"TextArea {\n}"_s << QStringList{u"f.qml:1: TextArea"_s};
}

void PlainTextRuleTest::recognisesItemsWithoutFormat()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QCOMPARE(itemsWithoutFormat(u"f.qml"_s, source), found);
}

void PlainTextRuleTest::everyTextItemOfTheAppNamesItsFormat()
{
    const QString appDir = kestrowan::testing::sourceDir() + u"/app"_s;
    QStringList found;
    int files = 0;
    for (QDirIterator it(appDir, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        found << itemsWithoutFormat(path.mid(appDir.size() + 1), QString::fromUtf8(file.readAll()));
        ++files;
    }
    QVERIFY(files > 10);
    QVERIFY2(found.isEmpty(), qPrintable(u"text items without textFormat:\n"_s + found.join(u'\n')));
}

QTEST_MAIN(PlainTextRuleTest)
#include "tst_plain_text_rule.moc"
