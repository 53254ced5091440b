/*
 * Builds one table of window actions and answers every question about shortcuts, menu texts and
 * tool tips from it. The first call of windowActions() fills the table through makeActions(), and
 * windowAction() searches it by name. The methods QML calls go through these two, and a name that
 * is not in the table gives an empty result instead of an error. Keys come out in two spellings:
 * native text for people to read, portable text for QML to parse.
 */
#include "WindowActions.h"

#include "DesktopShellState.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

using Menu = WindowAction::Menu;

QKeySequence control(Qt::Key key)
{
    // Command on macOS, where Qt's Ctrl is that key.
    return QKeySequence(Qt::CTRL | key);
}

// Both menuItems() and menuTitles() take their titles from here, so an item's "menu" value matches
// its menu's title exactly.
QString menuTitle(Menu menu)
{
    switch (menu) {
    case Menu::Application:
        return u"КЕСТРОВАН"_s;
    case Menu::File:
        return u"Файл"_s;
    case Menu::View:
        return u"Вид"_s;
    case Menu::Window:
        return u"Окно"_s;
    case Menu::Help:
        return u"Справка"_s;
    case Menu::None:
        break;
    }
    return {};
}

QList<WindowAction> makeActions()
{
    QList<WindowAction> actions = {
        {u"about"_s, u"О программе"_s, {}, Menu::Application},
        {u"quit"_s, u"Выйти"_s, {control(Qt::Key_Q)}, Menu::Application},
        // The files screen is shown first, from wherever the window is.
        {u"openFile"_s, u"Открыть…"_s, QKeySequence::keyBindings(QKeySequence::Open), Menu::File},
        // "Ctrl++" also takes the keypad's plus and Ctrl+Shift+= on layouts
        // where plus shares the key with "=".
        {u"zoomIn"_s, u"Увеличить"_s, {control(Qt::Key_Equal), control(Qt::Key_Plus)}, Menu::View},
        {u"zoomOut"_s, u"Уменьшить"_s, {control(Qt::Key_Minus)}, Menu::View},
        {u"zoomReset"_s, u"Масштаб 100 %"_s, {control(Qt::Key_0)}, Menu::View},
        {u"themeSystem"_s, u"Как в системе"_s, {}, Menu::View},
        {u"themeLight"_s, u"Светлая тема"_s, {}, Menu::View},
        {u"themeDark"_s, u"Тёмная тема"_s, {}, Menu::View},
        {u"refresh"_s, u"Обновить"_s, {QKeySequence(Qt::Key_F5), control(Qt::Key_R)}, Menu::View},
    };
    // The index makes both the name and the key: section 0 becomes "section0" with Ctrl+1, section
    // 8 "section8" with Ctrl+9. The digit keys end there, so this scheme holds for at most nine
    // sections. sectionHint() builds the same names.
    const QList<Section> &shown = sections();
    for (int i = 0; i < shown.size(); ++i)
        actions.append({u"section%1"_s.arg(i), shown[i].label, {control(Qt::Key(Qt::Key_1 + i))}, Menu::Window});
    // Appended after the sections because the list order is the menu order, and Help follows
    // Window.
    actions.append({u"site"_s, u"Сайт КЕСТРОВАН"_s, {}, Menu::Help});
    // Shortcuts without a menu item: they act on the screen on display.
    actions.append({u"back"_s, u"Назад"_s, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}, Menu::None});
    actions.append({u"search"_s, u"Поиск"_s, QKeySequence::keyBindings(QKeySequence::Find), Menu::None});
    actions.append({u"copy"_s, u"Копировать"_s, QKeySequence::keyBindings(QKeySequence::Copy), Menu::None});
    return actions;
}

} // namespace

const QList<WindowAction> &windowActions()
{
    // Built once and const from then on, so the pointers windowAction() hands out into it stay
    // valid.
    static const QList<WindowAction> actions = makeActions();
    return actions;
}

const WindowAction *windowAction(QStringView name)
{
    for (const WindowAction &action : windowActions()) {
        // The first match wins, so names must be unique: a later duplicate could not be reached.
        if (action.name == name)
            return &action;
    }
    return nullptr;
}

QString shortcutText(const WindowAction &action)
{
    // constFirst() needs a non-empty list, hence the check before it.
    return action.keys.isEmpty() ? QString() : action.keys.constFirst().toString(QKeySequence::NativeText);
}

QString shortcutsText(const WindowAction &action)
{
    QStringList texts;
    for (const QKeySequence &keys : action.keys)
        texts << keys.toString(QKeySequence::NativeText);
    return texts.join(u", "_s);
}

QVariantList WindowActions::sequences(const QString &name) const
{
    QVariantList texts;
    if (const WindowAction *action = windowAction(name)) {
        // Portable text spells the keys the same way on each platform ("Ctrl+Q"), whereas native
        // text on macOS uses symbols.
        for (const QKeySequence &keys : action->keys)
            texts << keys.toString(QKeySequence::PortableText);
    }
    return texts;
}

QString WindowActions::text(const QString &name) const
{
    const WindowAction *action = windowAction(name);
    return action ? action->text : QString();
}

QString WindowActions::shortcutText(const QString &name) const
{
    const WindowAction *action = windowAction(name);
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return action ? kestrowan::shortcutText(*action) : QString();
}

QString WindowActions::hint(const QString &words, const QString &name) const
{
    const WindowAction *action = windowAction(name);
    const QString keys = action ? shortcutsText(*action) : QString();
    // Both arguments go into one arg() call, which substitutes them in a single pass, so a "%2"
    // within the words is left as it is.
    return keys.isEmpty() ? words : u"%1 (%2)"_s.arg(words, keys);
}

QString WindowActions::sectionHint(int section) const
{
    const QString name = u"section%1"_s.arg(section);
    // With section 0 this gives its label followed by " (Ctrl+1)"; a number without a section
    // gives an empty text, as neither words nor keys are found.
    QString words = hint(text(name), name);
    if (section == filesSection)
        words += u". "_s + hint(u"Открыть файл"_s, u"openFile"_s);
    return words;
}

QVariantList WindowActions::menuItems() const
{
    QVariantList items;
    for (const WindowAction &action : windowActions()) {
        if (action.menu == Menu::None)
            continue;
        items << QVariantMap{
            {u"name"_s, action.name},
            {u"text"_s, action.text},
            {u"menu"_s, menuTitle(action.menu)},
            {u"shortcut"_s, action.keys.isEmpty() ? QString() : action.keys.constFirst().toString(QKeySequence::PortableText)},
        };
    }
    return items;
}

QStringList WindowActions::menuTitles() const
{
    // Written out by hand in menu order, so a new Menu value has to be added here as well as in
    // menuTitle().
    return {menuTitle(Menu::Application), menuTitle(Menu::File), menuTitle(Menu::View), menuTitle(Menu::Window),
            menuTitle(Menu::Help)};
}

} // namespace kestrowan
