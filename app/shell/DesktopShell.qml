import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The five sections and the theme menu. Wide windows get the side panel; narrow
// ones a top bar and a bottom navigation bar. The content area is one item in both
// layouts, so a layout change never recreates a section's screen.
Item {
    id: shell

    property KestrowanApi api
    property int themeMode: KestrowanAppState.ThemeMode.System
    signal themeModeChosen(int mode)
    // +1 zoom in, -1 zoom out, 0 back to 100 %.
    signal zoomChosen(int step)

    readonly property alias shellState: shellState
    // As a browser does: the layout follows the width the zoomed look has room for.
    readonly property bool wide: shellState.wide(width / Theme.zoom)
    // A file is being read on the files screen; the open button and Ctrl+O are
    // refused meanwhile (a dropped file supersedes it).
    readonly property bool readingActivityFile: filesSlot.item !== null && (filesSlot.item as FilesPage).pageState.reading

    // The narrow layout's bars are made the first time the window is narrow
    // (at its zoom) and kept from then on; a window that opens wide does not
    // make them before its first frame.
    property bool narrowBarsMade: false
    function noteNarrowWidth() {
        if (width > 0 && !wide)
            narrowBarsMade = true
    }
    onWidthChanged: noteNarrowWidth()
    onWideChanged: noteNarrowWidth()
    Component.onCompleted: noteNarrowWidth()

    // Shows the files screen and reads the file there (superseding a file
    // being read); false when the screen is not there to read it.
    function openActivityFile(path) {
        shellState.currentSection = 3
        const page = filesSlot.item as FilesPage
        if (page === null)
            return false
        page.openFile(path)
        return true
    }

    // Shows the files screen and opens its file dialog there; false when
    // refused because a file is being read.
    function chooseActivityFile() {
        if (readingActivityFile)
            return false
        shellState.currentSection = 3
        const files = filesSlot.item as FilesPage
        if (files === null)
            return false
        files.pageState.choose()
        return true
    }

    DesktopShellState {
        id: shellState
        objectName: "shellState"
    }

    SidePanel {
        id: sidePanel
        objectName: "sidePanel"
        visible: shell.wide
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Theme.px(230)
        labels: shellState.labels
        icons: shellState.icons
        currentSection: shellState.currentSection
        themeMode: shell.themeMode
        onSectionSelected: section => shellState.currentSection = section
        onThemeModeChosen: mode => shell.themeModeChosen(mode)
        onZoomChosen: step => shell.zoomChosen(step)
    }

    // The panel's right border.
    Rectangle {
        objectName: "sidePanelBorder"
        visible: shell.wide
        anchors { left: sidePanel.right; top: parent.top; bottom: parent.bottom }
        width: Theme.px(2)
        color: Theme.ink
    }

    Loader {
        id: topBar
        active: shell.narrowBarsMade
        visible: !shell.wide
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? Theme.px(56) : 0
        sourceComponent: ToolBar {
            objectName: "topBar"
            background: Rectangle {
                color: Theme.paper
                Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: Theme.px(2); color: Theme.ink }
            }
            RowLayout {
                anchors { fill: parent; leftMargin: Theme.px(16); rightMargin: Theme.px(8) }
                Label {
                    textFormat: Text.PlainText
                    text: "КЕСТРОВАН"
                    font.family: Theme.displayFont
                    font.pixelSize: Theme.px(24)
                    font.weight: Font.Bold
                    color: Theme.ink
                    Layout.fillWidth: true
                }
                ThemeButton {
                    objectName: "themeButtonNarrow"
                    themeMode: shell.themeMode
                    onThemeModeChosen: mode => shell.themeModeChosen(mode)
                    onZoomChosen: step => shell.zoomChosen(step)
                }
            }
        }
    }

    StackLayout {
        id: content
        objectName: "sectionContent"
        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            bottom: parent.bottom
            leftMargin: shell.wide ? sidePanel.width + Theme.outlineWidth : 0
            topMargin: shell.wide ? 0 : topBar.height
            bottomMargin: shell.wide ? 0 : bottomBar.height
        }
        currentIndex: shellState.currentSection

        // A slot stays empty until its section is first opened; then its screen
        // lives for the rest of the run.
        Loader {
            objectName: "sectionSlot0"
            active: shellState.created[0]
            sourceComponent: Component { RacesPage { api: shell.api } }
        }
        Loader {
            objectName: "sectionSlot1"
            active: shellState.created[1]
            sourceComponent: Component { ResultsPage { api: shell.api } }
        }
        Loader {
            objectName: "sectionSlot2"
            active: shellState.created[2]
            sourceComponent: Component { RacersPage { api: shell.api } }
        }
        Loader {
            id: filesSlot
            objectName: "sectionSlot3"
            active: shellState.created[3]
            sourceComponent: Component { FilesPage {} }
        }
        Loader {
            objectName: "sectionSlot4"
            active: shellState.created[4]
            sourceComponent: Component { AccountPage { api: shell.api } }
        }
    }

    Loader {
        id: bottomBar
        active: shell.narrowBarsMade
        visible: !shell.wide
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? implicitHeight : 0
        sourceComponent: BottomNavigationBar {
            objectName: "bottomBar"
            labels: shellState.labels
            icons: shellState.icons
            currentSection: shellState.currentSection
            onSectionSelected: section => shellState.currentSection = section
        }
    }
}
