// The window's actions: one list gives every shortcut its keys, every tool tip
// and menu text that names one its text, and the macOS menu bar its items.
// Checked here: the keys of each action, that no two actions share a key,
// that the texts on screen name the keys the window's shortcuts really use,
// written as QKeySequence writes them for this desktop, and that the menu bar
// (built on macOS only) loads from the same list and triggers the same actions.

#include "AppWindowHarness.h"
#include "FilesPageState.h"
#include "FilesTestSupport.h"
#include "KestrowanAppState.h"
#include "WindowActions.h"

#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSet>
#include <QTest>

using namespace kestrowan;
using kestrowan::testing::AppWindowHarness;
using namespace Qt::StringLiterals;

namespace {

QString nativeText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// The keys of the window's own shortcut for an action, as the Shortcut holds them.
QList<QKeySequence> shortcutKeys(AppWindowHarness &app, const QString &name)
{
    QObject *shortcut = app.window()->findChild<QObject *>(u"shortcut_"_s + name);
    if (!shortcut)
        return {};
    QList<QKeySequence> keys;
    for (const QVariant &sequence : shortcut->property("sequences").toList())
        keys << QKeySequence(sequence.toString(), QKeySequence::PortableText);
    return keys;
}

QString toolTip(QQuickItem *item)
{
    return QQmlProperty(item, u"ToolTip.text"_s, qmlContext(item)).read().toString();
}

FilesPageState *filesState(AppWindowHarness &app)
{
    QQuickItem *page = app.find(u"FilesPage"_s);
    return page ? page->property("pageState").value<FilesPageState *>() : nullptr;
}

} // namespace

class WindowActionsTest : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void noTwoActionsShareAKey();
    void textsNameTheShortcutsInUse();
    void menuBarIsMadeFromTheActions();
};

void WindowActionsTest::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QKeySequence>>("keys");
    const auto control = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    QTest::newRow("openFile") << u"openFile"_s << QKeySequence::keyBindings(QKeySequence::Open);
    QTest::newRow("zoomIn") << u"zoomIn"_s << QList{control(Qt::Key_Equal), control(Qt::Key_Plus)};
    QTest::newRow("zoomOut") << u"zoomOut"_s << QList{control(Qt::Key_Minus)};
    QTest::newRow("zoomReset") << u"zoomReset"_s << QList{control(Qt::Key_0)};
    QTest::newRow("refresh") << u"refresh"_s << QList{QKeySequence(Qt::Key_F5), control(Qt::Key_R)};
    QTest::newRow("section0") << u"section0"_s << QList{control(Qt::Key_1)};
    QTest::newRow("section4") << u"section4"_s << QList{control(Qt::Key_5)};
    QTest::newRow("back") << u"back"_s << QList{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)};
    QTest::newRow("search") << u"search"_s << QKeySequence::keyBindings(QKeySequence::Find);
    QTest::newRow("copy") << u"copy"_s << QKeySequence::keyBindings(QKeySequence::Copy);
    QTest::newRow("quit") << u"quit"_s << QList{control(Qt::Key_Q)};
    QTest::newRow("about") << u"about"_s << QList<QKeySequence>{};
    QTest::newRow("site") << u"site"_s << QList<QKeySequence>{};
}

// The keys of each action, and the text that names them: the first key as
// QKeySequence writes it for this desktop (⌘ on macOS).
void WindowActionsTest::keys()
{
    QFETCH(QString, name);
    QFETCH(QList<QKeySequence>, keys);
    const WindowAction *action = windowAction(name);
    QVERIFY(action);
    QCOMPARE(action->keys, keys);
    QCOMPARE(shortcutText(*action), keys.isEmpty() ? QString() : nativeText(keys.constFirst()));
    WindowActions forQml;
    QCOMPARE(forQml.shortcutText(name), shortcutText(*action));
    QStringList all;
    for (const QKeySequence &sequence : keys)
        all << nativeText(sequence);
    QCOMPARE(forQml.hint(u"Слова"_s, name), keys.isEmpty() ? u"Слова"_s : u"Слова ("_s + all.join(u", "_s) + u')');
}

void WindowActionsTest::noTwoActionsShareAKey()
{
    QSet<QString> names;
    QHash<QKeySequence, QString> owners;
    for (const WindowAction &action : windowActions()) {
        QVERIFY2(!names.contains(action.name), qPrintable(action.name));
        names << action.name;
        QVERIFY2(!action.text.isEmpty(), qPrintable(action.name));
        for (const QKeySequence &keys : action.keys) {
            QVERIFY2(!keys.isEmpty(), qPrintable(action.name));
            QVERIFY2(!owners.contains(keys),
                     qPrintable(u"%1 and %2 share %3"_s.arg(owners.value(keys), action.name, keys.toString())));
            owners.insert(keys, action.name);
        }
    }
}

// Each text on screen that names a shortcut names the first key of the
// window's own Shortcut for it.
void WindowActionsTest::textsNameTheShortcutsInUse()
{
    AppWindowHarness app;
    // Menus name the first key, tool tips all of them.
    const auto firstKeys = [&](const QString &name) {
        const QList<QKeySequence> keys = shortcutKeys(app, name);
        return keys.isEmpty() ? u"(no shortcut_%1)"_s.arg(name) : nativeText(keys.constFirst());
    };
    const auto allKeys = [&](const QString &name) {
        QStringList texts;
        for (const QKeySequence &keys : shortcutKeys(app, name))
            texts << nativeText(keys);
        return texts.isEmpty() ? u"(no shortcut_%1)"_s.arg(name) : texts.join(u", "_s);
    };

    for (int section = 0; section < 5; ++section) {
        QQuickItem *entry = app.findVisible(u"sectionEntry%1"_s.arg(section));
        QVERIFY(entry);
        const QString expected = entry->property("text").toString() + u" ("_s + allKeys(u"section%1"_s.arg(section))
                                 + u')' + (section == 3 ? u". Открыть файл ("_s + allKeys(u"openFile"_s) + u')' : QString());
        QCOMPARE(toolTip(entry), expected);
    }

    // The racer catalogue has a search field (the races have filters instead).
    app.click(app.findVisible(u"sectionEntry2"_s));
    QQuickItem *search = nullptr;
    QTRY_VERIFY((search = app.findVisible(u"searchField"_s)));
    QCOMPARE(toolTip(search), u"Поиск ("_s + allKeys(u"search"_s) + u')');
    QQuickItem *refresh = app.findVisible(u"refreshButton"_s);
    QVERIFY(refresh);
    QCOMPARE(toolTip(refresh), u"Обновить список ("_s + allKeys(u"refresh"_s) + u')');

    app.click(app.findVisible(u"themeButtonWide"_s));
    AppWindowHarness::settle();
    for (const QString &name : {u"zoomIn"_s, u"zoomOut"_s, u"zoomReset"_s}) {
        QQuickItem *item = app.findVisible(name);
        QVERIFY2(item, qPrintable(name));
        QCOMPARE(app.find(u"zoomShortcut"_s, item)->property("text").toString(), firstKeys(name));
    }
    app.key(Qt::Key_Escape);
    AppWindowHarness::settle();

    app.click(app.findVisible(u"sectionEntry3"_s));
    QQuickItem *open = nullptr;
    QTRY_VERIFY((open = app.findVisible(u"openFileButton"_s)));
    QCOMPARE(toolTip(open), u"Открыть файл ("_s + allKeys(u"openFile"_s) + u')');

    // The copy menu's key is the one rows and texts take (the standard copy keys).
    // (It opens as it is made, so it is made once the holder is in the window.)
    QQuickItem *menu = app.overlay("import QtQuick\nimport Kestrowan\n"
                                   "Item { Loader { active: parent.Window.window !== null; sourceComponent: CopyMenu { copyText: \"x\" } } }");
    QVERIFY(menu);
    QTRY_VERIFY(app.find(u"copyMenuKey"_s));
    QCOMPARE(app.find(u"copyMenuKey"_s)->property("text").toString(),
             nativeText(QKeySequence::keyBindings(QKeySequence::Copy).constFirst()));
}

// The menu bar is made on macOS only; here it is made by hand from the same
// file, over the window's actions. Its menus and items are the list's, and
// its items act as the shortcuts do.
void WindowActionsTest::menuBarIsMadeFromTheActions()
{
    AppWindowHarness app;
    QVERIFY(!app.window()->findChild<QObject *>(u"appMenuBar"_s)); // not on this system

    QObject *actions = app.window()->findChild<QObject *>(u"windowActions"_s);
    QVERIFY(actions);
    QQmlComponent component(&app.engine(), QUrl(u"qrc:/qt/qml/Kestrowan/shell/AppMenuBar.qml"_s));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Made without a warning (an unknown property, a failed binding).
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings << text;
    });
    std::unique_ptr<QObject> bar(component.createWithInitialProperties(
        {{u"actions"_s, QVariant::fromValue(actions)}, {u"window"_s, QVariant::fromValue(app.window())}}));
    AppWindowHarness::settle(100);
    qInstallMessageHandler(previous);
    QVERIFY2(bar, qPrintable(component.errorString()));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));

    // Menu by menu, the list's items in its order, with their keys.
    const WindowActions list;
    const auto objects = [](QObject *owner, const char *property) {
        const QQmlListReference list(owner, property);
        QList<QObject *> all;
        for (qsizetype i = 0; i < list.count(); ++i)
            all << list.at(i);
        return all;
    };
    QStringList titles;
    QVariantList items;
    QHash<QString, QObject *> byName;
    for (QObject *menu : objects(bar.get(), "menus")) {
        titles << menu->property("title").toString();
        for (QObject *item : objects(menu, "items")) {
            items << QVariantMap{{u"name"_s, item->property("name")},
                                 {u"text"_s, item->property("text")},
                                 {u"menu"_s, menu->property("title")},
                                 {u"shortcut"_s, item->property("shortcut")}};
            byName.insert(item->property("name").toString(), item);
        }
    }
    QCOMPARE(titles, (QStringList{u"КЕСТРОВАН"_s, u"Файл"_s, u"Вид"_s, u"Окно"_s, u"Справка"_s}));
    QCOMPARE(items, list.menuItems());
    QVERIFY(byName.contains(u"openFile"_s) && byName.contains(u"about"_s) && byName.contains(u"site"_s));
    QCOMPARE(byName[u"section3"_s]->property("text").toString(), u"МОИ ФАЙЛЫ"_s);

    const auto trigger = [&](const QString &name) {
        QVERIFY2(QMetaObject::invokeMethod(byName.value(name), "triggered"), qPrintable(name));
        AppWindowHarness::settle(100);
    };
    auto *state = qobject_cast<KestrowanAppState *>(app.appState());
    trigger(u"zoomIn"_s);
    QCOMPARE(state->zoom(), 110);
    trigger(u"zoomReset"_s);
    QCOMPARE(state->zoom(), 100);

    // The theme modes: the current one marked, also after a change made elsewhere.
    const auto marked = [&] {
        QStringList names;
        for (const QString &name : {u"themeSystem"_s, u"themeLight"_s, u"themeDark"_s}) {
            if (byName.value(name)->property("checked").toBool())
                names << name;
        }
        return names;
    };
    QCOMPARE(marked(), QStringList{u"themeSystem"_s});
    trigger(u"themeDark"_s);
    QCOMPARE(state->themeMode(), KestrowanAppState::ThemeMode::Dark);
    QCOMPARE(marked(), QStringList{u"themeDark"_s});
    trigger(u"themeDark"_s); // choosing the current one again leaves it marked
    QCOMPARE(marked(), QStringList{u"themeDark"_s});
    state->setThemeMode(KestrowanAppState::ThemeMode::Light);
    QCOMPARE(marked(), QStringList{u"themeLight"_s});

    trigger(u"section2"_s);
    QCOMPARE(app.window()->findChild<QObject *>(u"shellState"_s)->property("currentSection").toInt(), 2);

    // Открыть…: the files screen and its dialog, from another section; refused
    // while a file is read.
    trigger(u"openFile"_s);
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
    QCOMPARE(app.platform().filePicker->calls, 1);
    QTRY_VERIFY(!filesState(app)->reading());
    if (!testing::hasCorpus())
        QSKIP("the activity file corpus is not beside the repository");
    QMetaObject::invokeMethod(app.window(), "openActivityFile",
                              Q_ARG(QVariant, testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s)));
    QVERIFY(filesState(app)->reading());
    QVERIFY(!byName[u"openFile"_s]->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(byName.value(u"openFile"_s), "triggered"));
    QCOMPARE(app.platform().filePicker->calls, 1);
    QTRY_VERIFY(!filesState(app)->reading());
    QVERIFY(byName[u"openFile"_s]->property("enabled").toBool());
}

QTEST_MAIN(WindowActionsTest)
#include "tst_window_actions.moc"
