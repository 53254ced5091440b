import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import KestrowanStyle
import Kestrowan

// The application root: the Russian title, the two themes with the current mode,
// the one service client, and the navigation stack whose first page is the shell.
ApplicationWindow {
    id: window
    objectName: "kestrowanApp"

    title: "КЕСТРОВАН"
    width: 1240
    height: 820
    minimumWidth: 680
    minimumHeight: 560
    color: Theme.paper

    readonly property alias appState: appState
    readonly property alias navigation: navigation

    // Opens an activity file on the files screen (a drop, the command line),
    // over whatever page is on display; false when refused.
    function openActivityFile(path) {
        navigation.pop(null)
        return shell.openActivityFile(path)
    }

    KestrowanAppState {
        id: appState
    }

    Binding {
        target: Theme
        property: "dark"
        value: appState.dark
    }
    Binding {
        target: Theme
        property: "zoom"
        value: appState.zoom / 100
    }

    // Each zoom step says where it landed; a newer notice replaces the last one.
    property var _zoomNotice: null
    Connections {
        target: appState
        function onZoomStepped() {
            if (window._zoomNotice)
                window._zoomNotice.close()
            window._zoomNotice = Navigation.showSnackBar(window.contentItem, "Масштаб " + appState.zoom + " %", 2000)
        }
    }

    // The control set's colours follow the animated theme colours.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.paper
    Material.foreground: Theme.ink

    // Detail pages are pushed over the shell, which stays alive beneath them.
    StackView {
        id: navigation
        objectName: "navigation"
        anchors.fill: parent
        // Closing a page puts the screen beneath back in place at once. The
        // style's slide would move it under the pointer, and a StackView takes
        // no clicks while it animates: a row clicked just after Back would do
        // nothing.
        popEnter: null
        popExit: null
        initialItem: DesktopShell {
            id: shell
            objectName: "desktopShell"
            api: appState.api
            themeMode: appState.themeMode
            onThemeModeChosen: mode => appState.themeMode = mode
            onZoomChosen: step => step > 0 ? appState.zoomIn() : (step < 0 ? appState.zoomOut() : appState.resetZoom())
        }
    }

    KeyboardShortcuts {
        id: windowActions
        objectName: "windowActions"
        navigation: navigation
        shell: shell
        appState: appState
    }

    // macOS users find the program's actions in the menu bar at the top of the
    // screen; elsewhere the side panel's menu is all there is. Loaded by
    // address, so that other systems never load its module.
    Loader {
        id: menuBar
        active: Qt.platform.os === "osx"
        Component.onCompleted: if (active) setSource("AppMenuBar.qml", { actions: windowActions, window: window })
    }

    // A .fit or .gpx file dropped anywhere on the window opens on the files screen.
    DropArea {
        objectName: "activityFileDrop"
        anchors.fill: parent
        onEntered: drag => drag.accepted = ActivityFileDrop.localFile(drag.urls) !== ""
        onDropped: drop => {
            const path = ActivityFileDrop.localFile(drop.urls)
            if (path !== "" && window.openActivityFile(path))
                drop.accept(Qt.CopyAction)
        }
    }
}
