#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// What the window does on its own account, from the keyboard and, on macOS,
// from the menu bar: one list, so that a shortcut, the text that names it in a
// tool tip or menu, and its menu item cannot drift apart.
struct WindowAction {
    // The menu bar's menus, in order; None: a shortcut with no menu item.
    enum class Menu { None, Application, File, View, Window, Help };

    QString name;             // what the window's code calls it, e.g. "openFile"
    QString text;             // its menu item's text
    QList<QKeySequence> keys; // its shortcuts, the one named in texts first; may be none
    Menu menu = Menu::None;
};

// Every action, grouped by menu in menu order. Made at its first use, which
// must come after the application object (the desktop's standard keys are
// the platform's).
const QList<WindowAction> &windowActions();
// The action of that name, or nullptr.
const WindowAction *windowAction(QStringView name);

// The first shortcut as the desktop writes it ("Ctrl+O" here, "⌘O" on macOS);
// empty for an action without one. Menus name this one.
QString shortcutText(const WindowAction &action);
// Every shortcut of the action so written, joined by ", ". Tool tips name these.
QString shortcutsText(const WindowAction &action);

// The list for QML: the shortcuts and texts of the actions by name, and the
// menu bar's items.
class WindowActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One map for each action that has a menu item, in menu order:
    // { name, text, menu (its title), shortcut (the first key, as Shortcut and
    // MenuItem take it; empty when none) }.
    Q_PROPERTY(QVariantList menuItems READ menuItems CONSTANT)
    // The menu bar's menu titles, in order, as the menu field above names them.
    Q_PROPERTY(QStringList menuTitles READ menuTitles CONSTANT)
public:
    using QObject::QObject;

    // Every shortcut of the action, as Shortcut.sequences takes them (a list
    // of texts).
    Q_INVOKABLE QVariantList sequences(const QString &name) const;
    // The action's menu item text.
    Q_INVOKABLE QString text(const QString &name) const;
    // shortcutText() of the action.
    Q_INVOKABLE QString shortcutText(const QString &name) const;
    // A tool tip naming the action's shortcuts: "Открыть файл (Ctrl+O)",
    // "Назад (Esc, Alt+Left)".
    Q_INVOKABLE QString hint(const QString &words, const QString &name) const;

    // The tool tip of a section's entry in the side panel and the bottom bar:
    // its name and shortcut, and for the files section also the shortcut
    // that opens a file from anywhere.
    Q_INVOKABLE QString sectionHint(int section) const;

    QVariantList menuItems() const;
    QStringList menuTitles() const;
};

} // namespace kestrowan
