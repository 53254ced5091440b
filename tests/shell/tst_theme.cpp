#include "AppTheme.h"

#include <QTest>

using kestrowan::appTheme;
using kestrowan::Brightness;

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
        QCOMPARE(theme.accent.rgba(), 0xFFFF4A00u);
        QCOMPARE(theme.primary, theme.accent);
        QCOMPARE(theme.onAccent, QColor(Qt::black));
        QCOMPARE(theme.onPrimary, QColor(Qt::black));
        QCOMPARE(theme.surface, paper);
        QCOMPARE(theme.onSurface, ink);
        QCOMPARE(theme.onSurfaceVariant, ink);
        QCOMPARE(theme.outline, ink);
        QCOMPARE(theme.outlineVariant, ink);
        QCOMPARE(theme.surfaceTint.alpha(), 0);
        QCOMPARE(theme.outlineWidth, 2);
        QCOMPARE(theme.focusOutlineWidth, 3);
        QCOMPARE(theme.radius, 10);
    }
};

QTEST_APPLESS_MAIN(ThemeTest)
#include "tst_theme.moc"
