import QtQuick
import QtQuick.Controls
import Kestrowan

// The window's keyboard shortcuts. They act on what is on display: the top
// detail page when one is open, otherwise the shell's current section.
//   Escape, Alt+Left  close the top detail page
//   Ctrl+F            focus the search field of the list on display
//   F5, Ctrl+R        refresh the list on display, or retry a failed page
//   Ctrl+1 … Ctrl+5   switch sections
//   Ctrl+= (Ctrl++), Ctrl+-, Ctrl+0   zoom the window in, out, back to 100 %
//   Ctrl+Q            close the window, which ends the program
// An open dialog, menu or drop-down takes Escape itself, and the window's
// shortcuts stay blocked while a modal dialog is open.
Item {
    id: shortcuts

    property StackView navigation
    property DesktopShellState shellState
    property KestrowanAppState appState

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

    // A section is shown over the shell, so the detail pages above it close.
    function showSection(section) {
        if (!navigation || !shellState)
            return
        if (navigation.depth > 1) {
            if (navigation.busy)
                return
            navigation.pop(null)
        }
        shellState.currentSection = section
    }

    Shortcut {
        sequences: ["Escape", "Alt+Left"]
        enabled: shortcuts.navigation !== null && shortcuts.navigation.depth > 1
        onActivated: shortcuts.closeDetailPage()
    }
    Shortcut {
        sequences: ["Ctrl+F"]
        onActivated: shortcuts.focusSearch()
    }
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: shortcuts.refresh()
    }
    Instantiator {
        model: shortcuts.shellState ? shortcuts.shellState.labels.length : 0
        delegate: Shortcut {
            required property int index
            sequence: "Ctrl+" + (index + 1)
            onActivated: shortcuts.showSection(index)
        }
    }
    // "Ctrl++" also takes the keypad's plus and Ctrl+Shift+= on layouts where
    // plus shares the key with "=".
    Shortcut {
        sequences: ["Ctrl+=", "Ctrl++"]
        onActivated: if (shortcuts.appState) shortcuts.appState.zoomIn()
    }
    Shortcut {
        sequences: ["Ctrl+-"]
        onActivated: if (shortcuts.appState) shortcuts.appState.zoomOut()
    }
    Shortcut {
        sequences: ["Ctrl+0"]
        onActivated: if (shortcuts.appState) shortcuts.appState.resetZoom()
    }
    Shortcut {
        sequences: ["Ctrl+Q"]
        onActivated: shortcuts.Window.window.close()
    }
}
