/*
 * Checks the theme colours for both brightnesses and the zoom steps of the window. Both tests are
 * table-driven: Qt Test runs each `_data` function first and then calls the test of the same name
 * once per row, so a new case needs only a new row.
 */
#include "AppTheme.h"

#include <QTest>

using kestrowan::appTheme;
using kestrowan::Brightness;
using kestrowan::nextZoomStep;

class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void colours_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");
        QTest::newRow("light") << Brightness::Light << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark") << Brightness::Dark << QColor(Qt::white) << QColor(Qt::black);
    }

    // Ink and paper swap; the accent and the black on it stay in both themes, and
    // every surface is plain paper, never tinted.
    void colours()
    {
        QFETCH(Brightness, brightness);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        const auto theme = appTheme(brightness);
        QCOMPARE(theme.ink, ink);
        QCOMPARE(theme.paper, paper);
        // rgba() packs the colour as alpha, red, green, blue, so this is an opaque colour with red
        // 0xFF, green 0x4A and blue 0x00.
        QCOMPARE(theme.accent.rgba(), 0xFFFF4A00u);
        QCOMPARE(theme.primary, theme.accent);
        QCOMPARE(theme.onAccent, QColor(Qt::black));
        QCOMPARE(theme.onPrimary, QColor(Qt::black));
        QCOMPARE(theme.surface, paper);
        QCOMPARE(theme.onSurface, ink);
        QCOMPARE(theme.onSurfaceVariant, ink);
        QCOMPARE(theme.outline, ink);
        QCOMPARE(theme.outlineVariant, ink);
        // Only the alpha is compared: a fully transparent tint leaves surfaces as plain paper
        // whatever its colour part holds.
        QCOMPARE(theme.surfaceTint.alpha(), 0);
        QCOMPARE(theme.outlineWidth, 2);
        QCOMPARE(theme.focusOutlineWidth, 3);
        QCOMPARE(theme.radius, 10);
    }

    void zoomMovesByStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("to");
        QTest::newRow("100 in") << 100 << 1 << 110;
        QTest::newRow("110 in") << 110 << 1 << 125;
        QTest::newRow("175 in") << 175 << 1 << 200;
        QTest::newRow("200 in stays") << 200 << 1 << 200;
        QTest::newRow("100 out") << 100 << -1 << 90;
        QTest::newRow("90 out") << 90 << -1 << 80;
        QTest::newRow("80 out stays") << 80 << -1 << 80;
        QTest::newRow("150 out") << 150 << -1 << 125;
        // A value between steps goes to the nearest step in the chosen direction: 130 lies between
        // 125 and 150, so in gives 150 and out gives 125.
        QTest::newRow("between steps in") << 130 << 1 << 150;
        QTest::newRow("between steps out") << 130 << -1 << 125;
        // From outside the range the window lands on the nearer end: 50 in gives 80, 300 out gives
        // 200.
        QTest::newRow("below the range in") << 50 << 1 << 80;
        QTest::newRow("above the range out") << 300 << -1 << 200;
    }

    // The window zooms through fixed steps and stops at both ends.
    void zoomMovesByStep()
    {
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, to);
        QCOMPARE(nextZoomStep(from, direction), to);
        // Pins the whole list, so a step added or removed must be changed here and in the rows
        // around it.
        QCOMPARE(kestrowan::zoomSteps(), (QList<int>{80, 90, 100, 110, 125, 150, 175, 200}));
    }
};

// No application object is created, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(ThemeTest)
#include "tst_theme.moc"
