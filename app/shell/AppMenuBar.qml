import QtQuick
import Qt.labs.platform as Platform
import Kestrowan

// The native menu bar of macOS, made from the window's actions (WindowActions):
// the application menu (About, Quit), Файл, Вид, Окно and Справка. Each item
// triggers the same action as its shortcut, with the same keys, and is
// disabled when the shortcut is; the theme modes mark the current one.
Platform.MenuBar {
    id: bar
    objectName: "appMenuBar"

    property KeyboardShortcuts actions

    Connections {
        target: bar.actions
        function onAboutRequested() { about.open() }
    }

    // The action name of the current theme mode.
    readonly property string themeAction: {
        if (!actions || !actions.appState)
            return ""
        switch (actions.appState.themeMode) {
        case KestrowanAppState.ThemeMode.Light: return "themeLight"
        case KestrowanAppState.ThemeMode.Dark: return "themeDark"
        }
        return "themeSystem"
    }

    Instantiator {
        model: WindowActions.menuTitles
        delegate: Platform.Menu {
            id: menu
            required property string modelData
            title: modelData

            property Instantiator itemMaker: Instantiator {
                model: {
                    const items = []
                    for (const item of WindowActions.menuItems) {
                        if (item.menu === menu.modelData)
                            items.push(item)
                    }
                    return items
                }
                delegate: Platform.MenuItem {
                    required property var modelData
                    readonly property string name: modelData.name
                    text: modelData.text
                    shortcut: modelData.shortcut
                    // Qt moves these two into the application menu and gives
                    // them the system's own places there.
                    role: name === "about" ? Platform.MenuItem.AboutRole
                        : name === "quit" ? Platform.MenuItem.QuitRole : Platform.MenuItem.NoRole
                    enabled: bar.actions !== null && bar.actions.enabled(name)
                    checkable: name.startsWith("theme")
                    checked: bar.themeAction === name
                    onTriggered: {
                        bar.actions.trigger(name)
                        // A checkable item checks itself; the mode decides.
                        if (checkable)
                            checked = Qt.binding(() => bar.themeAction === name)
                    }
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
        onObjectAdded: (index, object) => bar.insertMenu(index, object)
        onObjectRemoved: (index, object) => bar.removeMenu(object)
    }

    Platform.MessageDialog {
        id: about
        title: WindowActions.text("about")
        text: "КЕСТРОВАН"
        informativeText: "Твой велоспорт. Версия " + Qt.application.version + "."
        buttons: Platform.MessageDialog.Ok
    }
}
