// Contrast of every colour pair the screens draw, computed from the theme's own
// colours in both themes: text at least 4.5:1 (3:1 when large), outlines, focus
// rings and other marks a user must see at least 3:1. A colour with opacity is
// blended over the ground it is actually drawn on. The table in docs/contrast.md
// is this test's output; the test fails when the two differ, and
// KESTROWAN_WRITE_CONTRAST_TABLE=1 writes it afresh.

#include "AppTheme.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <functional>

using kestrowan::AppTheme;
using kestrowan::appTheme;
using kestrowan::Brightness;
using namespace Qt::StringLiterals;

namespace {

// Source over destination, both opaque after the step.
QColor over(const QColor &top, double alpha, const QColor &ground)
{
    // Each channel is weighted by alpha, so 1 gives the top colour and 0 the ground. Black at 0.5
    // over white gives 0 * 0.5 + 1 * 0.5 = 0.5. Any alpha the colours carry themselves is ignored.
    const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), ground.redF())),
                            static_cast<float>(mix(top.greenF(), ground.greenF())),
                            static_cast<float>(mix(top.blueF(), ground.blueF())));
}

// Relative luminance as the accessibility guidelines define it (sRGB).
double luminance(const QColor &colour)
{
    // Undoes the sRGB curve for a channel from 0 to 1: a straight line near black, a power above
    // it. A channel of 0.5 comes out at about 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. Opacity plays no part here, so a
    // translucent colour must go through over() first.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The lighter colour is always the numerator, so the order of the arguments does not matter and
// the result runs from 1 to 21. The 0.05 also keeps pure black from dividing by zero: white on
// black is 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class Kind { Text, LargeText, Mark };

// Whatever is not Text gets 3.0, so a kind added to the enum lands on the lower limit unless it is
// handled here.
double threshold(Kind kind)
{
    return kind == Kind::Text ? 4.5 : 3.0;
}

// These words are printed in the table's kind column, so rewording one makes docsShowTheTable()
// fail until the document is written again.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return "text";
    case Kind::LargeText:
        return "large text";
    case Kind::Mark:
        return "outline, ring, mark";
    }
    return "";
}

// One pair: what is drawn, on what, as each theme gives them (already blended).
struct Pair {
    QString name;
    QString where;
    Kind kind;
    // Called once per theme. The first colour is what is drawn, the second the ground; contrast()
    // ignores opacity, so both must be opaque.
    std::function<std::pair<QColor, QColor>(const AppTheme &)> colours;
};

// The list is built anew on each call, always in the same order. That order sets the rows of the
// table and lets an index from one call find the same pair in another.
QList<Pair> pairs()
{
    using Colours = std::pair<QColor, QColor>;
    const auto hovered = [](const AppTheme &t) { return over(t.ink, t.hoverAlpha, t.paper); };
    const auto pressed = [](const AppTheme &t) { return over(t.ink, t.pressedAlpha, t.paper); };
    // Ink at this opacity on a ground, and that ground.
    const auto inkOn = [](const AppTheme &t, double alpha, const QColor &ground) {
        // The ground serves twice, as the base of the blend and as the colour compared against.
        // The same opacity therefore gives a different ink on paper than on a hovered row.
        return Colours{over(t.ink, alpha, ground), ground};
    };
    // The entries capture the helper lambdas by copy because they outlive this function; captured
    // by reference, they would dangle once the list is returned.
    return {
        {u"ink on paper"_s, u"all text at rest, outlines, dividers"_s, Kind::Text,
         [](const AppTheme &t) { return Colours{t.ink, t.paper}; }},
        {u"ink on the hovered ground"_s, u"hovered rows, buttons, entries, menu items"_s, Kind::Text,
         [hovered](const AppTheme &t) { return Colours{t.ink, hovered(t)}; }},
        {u"ink on the pressed ground"_s, u"pressed rows, buttons, entries"_s, Kind::Text,
         [pressed](const AppTheme &t) { return Colours{t.ink, pressed(t)}; }},
        {u"secondary text on paper"_s, u"page subtitles, figure captions, hints, a drawing's failure, the copy menu's key"_s,
         Kind::Text, [=](const AppTheme &t) { return inkOn(t, t.secondaryTextAlpha, t.paper); }},
        {u"secondary text on the hovered ground"_s, u"the copy menu's key on its highlighted entry"_s, Kind::Text,
         [=](const AppTheme &t) { return inkOn(t, t.secondaryTextAlpha, hovered(t)); }},
        {u"row subtitle on paper"_s, u"list rows at rest"_s, Kind::Text,
         [=](const AppTheme &t) { return inkOn(t, t.rowSubtitleAlpha, t.paper); }},
        {u"row subtitle on the hovered ground"_s, u"hovered list rows"_s, Kind::Text,
         [=](const AppTheme &t) { return inkOn(t, t.rowSubtitleAlpha, hovered(t)); }},
        {u"row subtitle on the pressed ground"_s, u"pressed list rows"_s, Kind::Text,
         [=](const AppTheme &t) { return inkOn(t, t.rowSubtitleAlpha, pressed(t)); }},
        {u"placeholder on paper"_s, u"empty search and sign-in fields"_s, Kind::Text,
         [=](const AppTheme &t) { return inkOn(t, t.placeholderAlpha, t.paper); }},
        {u"black on the accent"_s, u"selected segment, section, destination; filled button; selected text (selectable texts)"_s, Kind::Text,
         [](const AppTheme &t) { return Colours{t.onAccent, t.accent}; }},
        {u"black on the pressed accent"_s, u"pressed filled button"_s, Kind::Text,
         [](const AppTheme &t) { return Colours{t.onAccent, t.accentPressed}; }},
        {u"paper on ink"_s, u"tool tips, snack bars"_s, Kind::Text,
         [](const AppTheme &t) { return Colours{t.paper, t.ink}; }},
        {u"white on black"_s, u"brand block (both themes)"_s, Kind::Text,
         [](const AppTheme &) { return Colours{Qt::white, Qt::black}; }},

        {u"outline on paper"_s, u"buttons, fields, drop-downs, segments, menus, dialogs, radio marks"_s, Kind::Mark,
         [](const AppTheme &t) { return Colours{t.outline, t.paper}; }},
        {u"outline on the hovered ground"_s, u"hovered buttons and drop-downs"_s, Kind::Mark,
         [hovered](const AppTheme &t) { return Colours{t.outline, hovered(t)}; }},
        {u"outline on the pressed ground"_s, u"pressed buttons and drop-downs"_s, Kind::Mark,
         [pressed](const AppTheme &t) { return Colours{t.outline, pressed(t)}; }},
        {u"accent on paper"_s, u"focus rings (a filled button's outside it, on paper), focused field, selected entries, radio dot, progress, route and power lines"_s,
         Kind::Mark, [](const AppTheme &t) { return Colours{t.accent, t.paper}; }},
        {u"ink ring on the accent"_s, u"the power marker's dot where it sits on the power line"_s, Kind::Mark,
         [](const AppTheme &t) { return Colours{t.ink, t.accent}; }},
        {u"marker line on paper"_s, u"the power chart marker's line across the chart"_s, Kind::Mark,
         [=](const AppTheme &t) { return inkOn(t, t.markerLineAlpha, t.paper); }},
        {u"black ring on the accent"_s, u"focused selected segment, section, destination"_s, Kind::Mark,
         [](const AppTheme &t) { return Colours{t.onAccent, t.accent}; }},
        {u"scroll handle on paper"_s, u"scroll bars at rest"_s, Kind::Mark,
         [=](const AppTheme &t) { return inkOn(t, t.scrollHandleAlpha, t.paper); }},
        {u"hovered scroll handle on its track"_s, u"scroll bars hovered"_s, Kind::Mark,
         [hovered](const AppTheme &t) {
             // The handle's ink is blended over paper but compared with the hovered ground, so
             // inkOn(), which takes one ground for both, does not fit.
             return Colours{over(t.ink, t.scrollHandleHoveredAlpha, t.paper), hovered(t)};
         }},
        {u"pressed scroll handle on its track"_s, u"scroll bars dragged"_s, Kind::Mark,
         [hovered](const AppTheme &t) {
             // Only the handle's opacity changes while dragging; the track is still the hovered
             // ground, not the pressed one.
             return Colours{over(t.ink, t.scrollHandlePressedAlpha, t.paper), hovered(t)};
         }},
    };
}

// For display only: the pass or fail decision in pairsReachTheirThreshold() uses the unrounded
// ratio.
QString ratioText(double ratio)
{
    // Rounded down, so a shown 4.50 is never a 4.497 that fails.
    return QString::number(std::floor(ratio * 100) / 100, 'f', 2);
}

QString table()
{
    const AppTheme light = appTheme(Brightness::Light);
    const AppTheme dark = appTheme(Brightness::Dark);
    QString text = u"| pair | where | kind | needs | light | dark |\n|---|---|---|---|---|---|\n"_s;
    for (const Pair &pair : pairs()) {
        const auto [lightTop, lightGround] = pair.colours(light);
        const auto [darkTop, darkGround] = pair.colours(dark);
        // One arg() call with all the strings fills the places in a single pass, so a percent sign
        // in a name or place could not be taken for a placeholder.
        text += u"| %1 | %2 | %3 | %4:1 | %5:1 | %6:1 |\n"_s.arg(
            pair.name, pair.where, QString::fromLatin1(kindName(pair.kind)),
            QString::number(threshold(pair.kind), 'f', 1), ratioText(contrast(lightTop, lightGround)),
            ratioText(contrast(darkTop, darkGround)));
    }
    return text;
}

// Both markers include their line break, so the table starts on the line after this one. The
// document is read without line-ending conversion, so these lines must end in a bare newline to be
// found.
const char *const tableStart = "<!-- contrast table: written by tst_contrast -->\n";
const char *const tableEnd = "<!-- end of contrast table -->\n";

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void formula_data();
    void formula();
    void pairsReachTheirThreshold_data();
    void pairsReachTheirThreshold();
    void docsShowTheTable();
};

// The guidelines' own reference points, and blending over a ground.
void ContrastTest::formula_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
    QTest::newRow("#767676 on white, the lightest grey for text") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    // Half black is a channel of 0.5, luminance about 0.214, so 1.05 / 0.264 = 3.98. Rounding the
    // blend to 8 bits (128) would give about 3.95 and miss the tolerance of 0.01.
    QTest::newRow("half black over white") << over(Qt::black, 0.5, Qt::white) << QColor(Qt::white) << 3.98;
}

void ContrastTest::formula()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(contrast(a, b) - ratio) < 0.01, qPrintable(QString::number(contrast(a, b))));
    QCOMPARE(contrast(a, b), contrast(b, a));
}

void ContrastTest::pairsReachTheirThreshold_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Brightness>("brightness");
    const QList<Pair> all = pairs();
    for (int i = 0; i < all.size(); ++i) {
        // Two rows per pair, so a failure names both the pair and the theme it fails in.
        QTest::newRow(qPrintable(all[i].name + u", light"_s)) << i << Brightness::Light;
        QTest::newRow(qPrintable(all[i].name + u", dark"_s)) << i << Brightness::Dark;
    }
}

void ContrastTest::pairsReachTheirThreshold()
{
    QFETCH(int, index);
    QFETCH(Brightness, brightness);
    // A copy, not a reference: the list is a temporary that is gone after this statement.
    const Pair pair = pairs().at(index);
    const auto [top, ground] = pair.colours(appTheme(brightness));
    const double ratio = contrast(top, ground);
    QVERIFY2(ratio >= threshold(pair.kind),
             qPrintable(u"%1 (%2): %3:1, needs %4:1"_s.arg(pair.name, pair.where).arg(ratio).arg(threshold(pair.kind))));
}

void ContrastTest::docsShowTheTable()
{
    QFile file(kestrowan::testing::sourceDir() + u"/docs/contrast.md"_s);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QString docs = QString::fromUtf8(file.readAll());
    // The same QFile is opened again for writing below, which fails while it is still open.
    file.close();
    const qsizetype start = docs.indexOf(QLatin1String(tableStart));
    const qsizetype end = docs.indexOf(QLatin1String(tableEnd));
    // A missing marker gives -1; markers in the wrong order are refused too, since the length
    // taken below would be negative.
    QVERIFY2(start >= 0 && end > start, "docs/contrast.md has no table markers");
    const qsizetype bodyStart = start + qstrlen(tableStart);
    const QString shown = docs.mid(bodyStart, end - bodyStart);
    const QString computed = table();
    // An unset or non-numeric variable reads as 0, so only an explicit 1 writes, and a document
    // that already matches is left untouched.
    if (qEnvironmentVariableIntValue("KESTROWAN_WRITE_CONTRAST_TABLE") == 1 && shown != computed) {
        // Only the text between the markers is replaced, so the prose around them and the markers
        // themselves survive. The run that writes passes without comparing; the next one compares.
        docs.replace(bodyStart, end - bodyStart, computed);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(docs.toUtf8());
        return;
    }
    QCOMPARE(shown, computed);
}

// No application object is created, as colours and files need none. A test here that needs an
// event loop would need another main macro.
QTEST_APPLESS_MAIN(ContrastTest)
#include "tst_contrast.moc"
