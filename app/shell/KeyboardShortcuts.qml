import QtQuick
import QtQuick.Controls
import Kestrowan

// The window's actions (WindowActions lists them with their keys): the
// shortcuts here, and on macOS the menu bar, which triggers the same ones.
// They act on what is on display: the top detail page when one is open,
// otherwise the shell's current section.
//   back (Escape, Alt+Left)    close the top detail page
//   search (Ctrl+F)            focus the search field of the list on display
//   refresh (F5, Ctrl+R)       refresh the list on display, or retry a failed page
//   section0 … section4 (Ctrl+1 … Ctrl+5)   switch sections
//   openFile (Ctrl+O)          the files screen's open-file dialog, from any section
//   zoomIn, zoomOut, zoomReset (Ctrl+=, Ctrl+-, Ctrl+0)   zoom the window
//   quit (Ctrl+Q)              close the window, which ends the program
//   themeSystem, themeLight, themeDark, site, about    menu bar only
// An open dialog, menu or drop-down takes Escape itself, and the window's
// shortcuts stay blocked while a modal dialog is open.
Item {
    id: shortcuts

    property StackView navigation
    property DesktopShell shell
    property KestrowanAppState appState
    readonly property DesktopShellState shellState: shell ? shell.shellState : null

    // The About box, which only the macOS menu bar offers.
    signal aboutRequested()

    // The first visible item below `item` with this objectName, in reading order
    // (hidden sections and pages are skipped with their whole subtree).
    function visibleItem(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const found = visibleItem(children[i], name)
            if (found)
                return found
        }
        return null
    }

    function screen() {
        return navigation ? navigation.currentItem : null
    }

    function closeDetailPage() {
        if (navigation && navigation.depth > 1 && !navigation.busy)
            navigation.pop()
    }

    function focusSearch() {
        const field = visibleItem(screen(), "searchField")
        if (field && field.enabled) {
            field.forceActiveFocus(Qt.ShortcutFocusReason)
            field.selectAll()
        }
    }

    // A list refreshes from its first page; a page that failed to load retries.
    function refresh() {
        const page = screen()
        const button = visibleItem(page, "refreshButton") || visibleItem(page, "retryButton")
        if (button && button.enabled)
            button.clicked()
    }

    // A section is shown over the shell, so the detail pages above it close;
    // false while a page is still moving.
    function showShell() {
        if (!navigation)
            return false
        if (navigation.depth > 1) {
            if (navigation.busy)
                return false
            navigation.pop(null)
        }
        return true
    }

    function showSection(section) {
        if (shellState && showShell())
            shellState.currentSection = section
    }

    // Refused, as the open button is, while a file is being read.
    readonly property bool canOpenFile: shell !== null && !shell.readingActivityFile
    function openFile() {
        if (canOpenFile && showShell())
            shell.chooseActivityFile()
    }

    function enabled(name) {
        switch (name) {
        case "back": return navigation !== null && navigation.depth > 1
        case "openFile": return canOpenFile
        }
        return true
    }

    function trigger(name) {
        if (!enabled(name))
            return
        if (name.startsWith("section")) {
            showSection(Number(name.slice("section".length)))
            return
        }
        switch (name) {
        case "back": closeDetailPage(); break
        case "search": focusSearch(); break
        case "refresh": refresh(); break
        case "openFile": openFile(); break
        case "zoomIn": if (appState) appState.zoomIn(); break
        case "zoomOut": if (appState) appState.zoomOut(); break
        case "zoomReset": if (appState) appState.resetZoom(); break
        case "themeSystem": if (appState) appState.themeMode = KestrowanAppState.ThemeMode.System; break
        case "themeLight": if (appState) appState.themeMode = KestrowanAppState.ThemeMode.Light; break
        case "themeDark": if (appState) appState.themeMode = KestrowanAppState.ThemeMode.Dark; break
        case "site": Navigation.openLink(shortcuts, ""); break
        case "about": shortcuts.aboutRequested(); break
        case "quit": shortcuts.Window.window.close(); break
        }
    }

    // Every action with keys but copy, which the rows and texts take themselves.
    Instantiator {
        model: {
            const names = ["back", "search", "refresh", "openFile", "zoomIn", "zoomOut", "zoomReset", "quit"]
            const sections = shortcuts.shellState ? shortcuts.shellState.labels.length : 0
            for (let index = 0; index < sections; ++index)
                names.push("section" + index)
            return names
        }
        delegate: Shortcut {
            required property string modelData
            objectName: "shortcut_" + modelData
            sequences: WindowActions.sequences(modelData)
            enabled: shortcuts.enabled(modelData)
            onActivated: shortcuts.trigger(modelData)
        }
    }
}
