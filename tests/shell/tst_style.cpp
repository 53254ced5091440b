#include "AppWindowHarness.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

using kestrowan::testing::AppWindowHarness;
using namespace Qt::StringLiterals;

namespace {

const QColor accent(0xFF, 0x4A, 0x00);

// A strip of the program's restyled controls, drawn over the shell.
const QByteArray controlsQml = R"(
import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

Rectangle {
    width: 600; height: 400
    color: Theme.paper
    Column {
        x: 20; y: 20; spacing: 20
        SegmentedButton {
            objectName: "segments"
            segments: [{ value: "a", label: "ПЕРВЫЙ" }, { value: "b", label: "ВТОРОЙ" }]
            selectedValue: "a"
        }
        TextField { objectName: "focusedField"; width: 240 }
        TextField { objectName: "plainField"; width: 240 }
        Button { objectName: "filledButton"; text: "НАЙТИ"; highlighted: true }
        Button { objectName: "outlinedButton"; text: "ЗАГРУЗИТЬ ЕЩЁ" }
        Row {
            spacing: 20
            ToolButton { objectName: "iconButton"; icon.source: Icons.url("refresh") }
            ToolButton { objectName: "disabledIconButton"; icon.source: Icons.url("refresh"); enabled: false }
            ComboBox {
                objectName: "combo"
                width: 220
                model: ["Все дисциплины", "Шоссе", "МТБ"]
                currentIndex: 1
            }
        }
    }
}
)";

} // namespace

class StyleTest : public QObject {
    Q_OBJECT
private slots:
    void controls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");
        QTest::newRow("light") << 1 << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark") << 2 << QColor(Qt::white) << QColor(Qt::black);
    }

    void controls()
    {
        QFETCH(int, mode);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        AppWindowHarness app;
        app.setThemeMode(mode);
        QQuickItem *root = app.overlay(controlsQml);
        QQuickItem *focused = app.find(QStringLiteral("focusedField"), root);
        focused->forceActiveFocus();
        AppWindowHarness::settle(200);

        // Segments: the selected one black on orange, the other ink on paper.
        QQuickItem *segments = app.find(QStringLiteral("segments"), root);
        QQuickItem *selected = app.find(QStringLiteral("segment_a"), segments);
        QQuickItem *other = app.find(QStringLiteral("segment_b"), segments);
        QCOMPARE(app.pixel(selected, QPointF(6, 6)), accent);
        QCOMPARE(app.pixel(other, QPointF(8, 6)), paper);
        QCOMPARE(app.pixel(segments, QPointF(segments->width() / 2, 0.5)), ink); // the outline

        // Text fields: 3 units of accent around the focused one, 2 of ink otherwise.
        QQuickItem *plain = app.find(QStringLiteral("plainField"), root);
        const qreal middle = focused->height() / 2;
        QCOMPARE(app.pixel(focused, QPointF(0.5, middle)), accent);
        QCOMPARE(app.pixel(focused, QPointF(2.5, middle)), accent);
        QCOMPARE(app.pixel(focused, QPointF(3.5, middle)), paper);
        QCOMPARE(app.pixel(plain, QPointF(0.5, middle)), ink);
        QCOMPARE(app.pixel(plain, QPointF(1.5, middle)), ink);
        QCOMPARE(app.pixel(plain, QPointF(2.5, middle)), paper);

        // Filled: accent ground inside an ink outline. Outlined: paper ground, ink
        // outline, at least 44 by 48.
        QQuickItem *filled = app.find(QStringLiteral("filledButton"), root);
        QCOMPARE(app.pixel(filled, QPointF(filled->width() / 2, 3)), accent);
        QCOMPARE(app.pixel(filled, QPointF(filled->width() / 2, 0.5)), ink);
        QQuickItem *outlined = app.find(QStringLiteral("outlinedButton"), root);
        QCOMPARE(app.pixel(outlined, QPointF(outlined->width() / 2, 0.5)), ink);
        QCOMPARE(app.pixel(outlined, QPointF(6, outlined->height() / 2)), paper);
        QVERIFY(outlined->height() >= 48);
        QVERIFY(outlined->width() >= 44);

        // Keyboard focus shows as an accent ring just outside the button.
        QCOMPARE(app.pixel(outlined, QPointF(outlined->width() / 2, -3)), paper);
        outlined->forceActiveFocus(Qt::TabFocusReason);
        AppWindowHarness::settle(100);
        QCOMPARE(app.pixel(outlined, QPointF(outlined->width() / 2, -3)), accent);

        // A disabled icon button is faded: its icon is no longer full ink.
        QVERIFY(app.hasColour(app.find(QStringLiteral("iconButton"), root), ink));
        QVERIFY(!app.hasColour(app.find(QStringLiteral("disabledIconButton"), root), ink));

        // The drop-down: paper inside the standard ink outline.
        QQuickItem *combo = app.find(QStringLiteral("combo"), root);
        QCOMPARE(app.pixel(combo, QPointF(combo->width() / 2, 0.5)), ink);
        QCOMPARE(app.pixel(combo, QPointF(combo->width() / 2, 1.5)), ink);
        QCOMPARE(app.pixel(combo, QPointF(combo->width() - 40, 3)), paper);

        app.screenshot(QStringLiteral("style-controls-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The drop-down's list: paper inside an ink outline, the current entry in ink
    // on paper with an accent mark, in both themes.
    void comboPopup_data() { controls_data(); }
    void comboPopup()
    {
        QFETCH(int, mode);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        AppWindowHarness app;
        app.setThemeMode(mode);
        QQuickItem *root = app.overlay(controlsQml);
        QQuickItem *combo = app.find(QStringLiteral("combo"), root);
        app.click(combo);
        QObject *popup = combo->property("popup").value<QObject *>();
        QVERIFY(popup);
        // Its outline is compared to the exact ink: wait out the fade-in.
        QTRY_VERIFY(popup->property("opened").toBool() && popup->property("opacity").toReal() == 1.0);
        AppWindowHarness::settle(50);
        auto *list = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        QQuickItem *current = nullptr;
        for (QQuickItem *mark : app.findAll(QStringLiteral("currentMark"), list)) {
            if (mark->isVisible())
                current = mark->parentItem()->parentItem();
        }
        QVERIFY(current);
        QCOMPARE(current->property("text").toString(), QStringLiteral("Шоссе"));
        QVERIFY(app.hasColour(current, ink));
        QVERIFY(app.hasColour(current, accent));
        // Its ground stays paper (at most a light ink tint while highlighted).
        const QColor ground = app.pixel(current, QPointF(current->width() - 8, current->height() / 2));
        QVERIFY2(qAbs(ground.lightness() - paper.lightness()) < 40, qPrintable(ground.name()));
        // The list's outline, just outside the rows. Qt Quick's raster renderer
        // covers the rounded outline's straight edge to within one level.
        const QColor outline = app.pixel(list, QPointF(list->width() / 2, -5));
        QVERIFY2(qAbs(outline.red() - ink.red()) <= 1 && qAbs(outline.green() - ink.green()) <= 1
                     && qAbs(outline.blue() - ink.blue()) <= 1,
                 qPrintable(outline.name()));
        app.screenshot(QStringLiteral("style-combo-popup-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // Tool tips invert the theme: paper text on an ink ground.
    void toolTip_data() { controls_data(); }
    void toolTip()
    {
        QFETCH(int, mode);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        AppWindowHarness app;
        app.setThemeMode(mode);
        QQuickItem *root = app.overlay(R"qml(
import QtQuick
import QtQuick.Controls
import Kestrowan
Item {
    width: 300; height: 200
    property alias tip: tip
    ToolButton {
        x: 100; y: 100
        icon.source: Icons.url("refresh")
        ToolTip { id: tip; text: "Обновить список (F5)"; visible: true; delay: 0 }
    }
}
)qml");
        AppWindowHarness::settle(400);
        auto *popup = root->property("tip").value<QObject *>();
        QVERIFY(popup && popup->property("visible").toBool());
        auto *text = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(text);
        QCOMPARE(app.pixel(text, QPointF(-4, 1)), ink);
        QVERIFY(app.hasColour(text, paper));
        app.screenshot(QStringLiteral("style-tooltip-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void waitingIndicators_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("stepper");
        for (const auto &[mode, theme] : {std::pair{1, "light"}, std::pair{2, "dark"}}) {
            QTest::addRow("bar-%s", theme) << mode << u"ProgressBar { indeterminate: true; width: 400 }"_s
                                           << u"progressStepper"_s;
            QTest::addRow("spinner-%s", theme) << mode << u"BusyIndicator { running: true }"_s << u"spinnerStepper"_s;
        }
    }

    // A waiting indicator moves in steps and draws a frame for each step, not
    // for every frame the display could show; hidden, it does not step. In a
    // window of its own, so that nothing else draws.
    void waitingIndicators()
    {
        QFETCH(int, mode);
        QFETCH(QString, control);
        QFETCH(QString, stepper);
        AppWindowHarness app;
        app.setThemeMode(mode);
        QQmlComponent component(&app.engine());
        component.setData(u"import QtQuick\nimport QtQuick.Controls\nimport KestrowanStyle\n"
                          "Window { width: 480; height: 120; visible: true; color: Theme.paper\n"
                          "  property alias indicator: indicator\n"
                          "  %1 }"_s.arg(control.replace(u"{ "_s, u"{ id: indicator; x: 40; y: 30; "_s)).toUtf8(),
                          QUrl(u"qrc:/qt/qml/Kestrowan/tests/Waiting.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *indicator = object->property("indicator").value<QQuickItem *>();
        QObject *timer = indicator->findChild<QObject *>(stepper);
        QVERIFY(timer);
        const int interval = timer->property("interval").toInt();
        QVERIFY(timer->property("running").toBool());

        // Over one second: at most a frame for each step (and a spare for the
        // first), and it did move.
        QTest::qWait(300);
        const QImage before = window->grabWindow();
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        const qint64 elapsed = clock.elapsed(); // a loaded machine may wait longer
        QVERIFY2(frames.size() <= elapsed / interval + 2,
                 qPrintable(u"%1 frames in %2 ms"_s.arg(frames.size()).arg(elapsed)));
        QVERIFY2(frames.size() >= 2, qPrintable(QString::number(frames.size())));
        const QImage after = window->grabWindow();
        QVERIFY(before != after);

        // Drawn in the accent.
        bool accentSeen = false;
        for (int y = 0; y < after.height() && !accentSeen; ++y)
            for (int x = 0; x < after.width() && !accentSeen; ++x)
                accentSeen = QColor(after.pixel(x, y)) == accent;
        QVERIFY(accentSeen);
        after.save(kestrowan::testing::screenshotDir() + u"/style-waiting-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);

        indicator->setVisible(false);
        QVERIFY(!timer->property("running").toBool());
        frames.clear();
        QTest::qWait(500);
        QVERIFY2(frames.size() <= 1, qPrintable(QString::number(frames.size())));
    }

    void dialogDimsThePage_data() { controls_data(); }
    // The page behind a modal dialog turns darker, in the dark theme too.
    void dialogDimsThePage()
    {
        QFETCH(int, mode);
        AppWindowHarness app;
        app.setThemeMode(mode);
        QQuickItem *holder = app.overlay(R"(
import QtQuick
import QtQuick.Controls
Item {
    property alias dialog: dialog
    Dialog {
        id: dialog
        x: 20; y: 20; width: 200; height: 120
        modal: true
        title: "Проверка"
    }
}
)");
        QObject *dialog = holder->property("dialog").value<QObject *>();
        AppWindowHarness::settle(300);
        const QImage before = app.grab();
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        AppWindowHarness::settle(300);
        const QImage after = app.grab();
        app.screenshot(QStringLiteral("style-dialog-") + QString::fromLatin1(QTest::currentDataTag()));

        // The page beside the dialog: its ink dims (and light paper too).
        const QRect page(300, 200, before.width() - 300, before.height() - 200);
        QVERIFY(page.width() > 100 && page.height() > 100);
        const auto lightness = [&](const QImage &image) {
            qint64 sum = 0;
            for (int y = page.top(); y <= page.bottom(); y += 2) {
                for (int x = page.left(); x <= page.right(); x += 2)
                    sum += qGray(image.pixel(x, y));
            }
            return sum;
        };
        QVERIFY2(lightness(after) < lightness(before) * 0.8,
                 qPrintable(QStringLiteral("%1 against %2").arg(lightness(after)).arg(lightness(before))));
    }

    // Menus show plain paper, not a tinted surface, in the dark theme too.
    void menuOnPaper()
    {
        AppWindowHarness app;
        app.setThemeMode(2);
        app.click(app.findVisible(QStringLiteral("themeButtonWide")));
        AppWindowHarness::settle(400);
        QQuickItem *item = app.findVisible(QStringLiteral("themeMode1"));
        QVERIFY(item);
        // A point between the items and the menu's outline is paper.
        const QColor colour = app.pixel(item, QPointF(item->width() - 4, -3));
        QCOMPARE(colour, QColor(Qt::black));
        app.screenshot(QStringLiteral("theme-menu-dark"));
    }
};

QTEST_MAIN(StyleTest)
#include "tst_style.moc"
