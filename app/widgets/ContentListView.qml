import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The paged list as a screen shows it: the tool row (search, refresh, "НАЙТИ")
// and the rows, made on demand, with what the list's state calls for below them.
// A row's tap opens its destination or its link.
//
// The page's own heading (`above`) and the tool row stay above the rows. Zoomed
// in, once they would take more than half the height, they scroll with the rows
// as one page instead: they would otherwise leave the rows no room at all. They
// stay items of their own (not made by the list), so a filter keeps its keyboard
// focus when a new list replaces the old one; the list keeps room for them at
// its top and moves them as it scrolls.
Item {
    id: view

    property KestrowanApi api
    property string path
    property string itemsKey
    property var query: []
    property string searchKey
    property string searchHint: "Найти"
    property string rowKind
    // Rows and tool row start this far from the left and right edges.
    property int sideMargin: Theme.px(16)
    // Space above the tool row.
    property int topSpacing: 0
    // The page's heading and filters, drawn over the top of the list; it
    // declares `property Flickable scrollingList`, so that a control in it that
    // takes keyboard focus is scrolled into sight.
    property Item above: null

    readonly property alias list: list

    // A row without a page or link was tapped: its sheet of lines, for the screen
    // to show in a dialog.
    signal sheetRequested(var sheet)

    ContentList {
        id: list
        objectName: "contentList"
        api: view.api
        path: view.path
        itemsKey: view.itemsKey
        query: view.query
        searchKey: view.searchKey
        searchHint: view.searchHint
        rowKind: view.rowKind
    }

    readonly property real aboveHeight: above ? above.height : 0
    // The heading, the tool row and the gap below them.
    readonly property real headingHeight: aboveHeight + topSpacing + toolRow.height + Theme.px(8)
    // At the default zoom the heading stays put, whatever the window's height.
    readonly property bool headingScrolls: Theme.zoom > 1 && headingHeight > height / 2
    // Where the top of the heading is, in the view.
    readonly property real contentTop: headingScrolls && rows.headerItem ? rows.headerItem.y - rows.contentY : 0
    readonly property real rowsTop: toolRow.y + toolRow.height + Theme.px(8)

    // The header's room changes with the heading's size and with
    // headingScrolls; a list shown from its top goes on showing its top, the
    // heading included, and a list scrolled into its rows keeps its place.
    property bool showsTop: true
    onHeadingHeightChanged: if (headingScrolls) keepTop.restart()
    onHeadingScrollsChanged: keepTop.restart()
    Connections {
        target: rows
        function onContentYChanged() {
            if (!keepTop.running)
                view.showsTop = rows.contentY <= rows.originY + 1
        }
    }
    // Once the header has its new size.
    Timer {
        id: keepTop
        interval: 0
        onTriggered: if (view.showsTop) rows.positionViewAtBeginning()
    }

    Binding {
        when: view.above !== null
        target: view.above
        property: "y"
        value: view.mapToItem(view.above ? view.above.parent : view, 0, view.contentTop).y
    }
    Binding {
        when: view.above !== null
        target: view.above
        property: "scrollingList"
        value: view.headingScrolls ? rows : null
    }

    // A wheel turned over the heading or the tool row scrolls the rows too.
    function scrollBy(event) {
        const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * Theme.px(60)
        const bottom = rows.originY + Math.max(0, rows.contentHeight - rows.height)
        rows.contentY = Math.max(rows.originY, Math.min(bottom, rows.contentY - step))
    }
    WheelHandler {
        parent: view.above
        enabled: view.above !== null && view.headingScrolls
        target: null
        onWheel: event => view.scrollBy(event)
    }

    RowLayout {
        id: toolRow
        // Read by KeyboardFocus.reveal: the tool row may scroll with the rows.
        readonly property Flickable scrollingList: view.headingScrolls ? rows : null
        x: view.sideMargin
        y: view.contentTop + view.aboveHeight + view.topSpacing
        z: 1
        width: view.width - 2 * view.sideMargin
        spacing: Theme.px(8)

        WheelHandler {
            target: null
            enabled: view.headingScrolls
            onWheel: event => view.scrollBy(event)
        }

        TextField {
            id: searchField
            objectName: "searchField"
            visible: list.searchable
            Layout.fillWidth: true
            leftPadding: Theme.px(44)
            placeholderText: list.searchHint
            Accessible.name: list.searchHint
            Accessible.searchEdit: true
            maximumLength: 100
            text: list.searchText
            onTextEdited: list.searchText = text
            onAccepted: list.load(false)
            // Escape clears a field that holds text, and only then goes back
            // (the window's shortcut) as it does elsewhere. Clearing is no search:
            // Enter or "НАЙТИ" reloads the list.
            Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape && text.length > 0
            Keys.onEscapePressed: event => {
                if (text.length === 0) {
                    event.accepted = false
                    return
                }
                list.searchText = ""
            }
            focus: visible
            ToolTip.visible: hovered && !activeFocus
            ToolTip.text: WindowActions.hint("Поиск", "search")

            AppIcon {
                anchors { left: parent.left; leftMargin: Theme.px(14); verticalCenter: parent.verticalCenter }
                iconName: "search"
            }
        }
        Item { visible: !list.searchable; Layout.fillWidth: true }
        ToolButton {
            objectName: "refreshButton"
            icon.source: Icons.url("refresh")
            enabled: !list.loading
            ToolTip.visible: hovered
            ToolTip.text: WindowActions.hint("Обновить список", "refresh")
            Accessible.name: "Обновить список"
            onClicked: list.load(false)
        }
        Button {
            objectName: "searchButton"
            visible: list.searchable
            highlighted: true
            text: "НАЙТИ"
            enabled: !list.loading
            onClicked: list.load(false)
        }
    }

    BusyIndicator {
        objectName: "listProgress"
        Accessible.name: "Загрузка"
        x: (view.width - width) / 2
        y: view.rowsTop + (view.height - view.rowsTop - height) / 2
        visible: list.showsCentralProgress
        running: visible
    }

    RowList {
        id: rows
        objectName: "rows"
        anchors.fill: parent
        anchors.topMargin: view.headingScrolls ? 0 : view.headingHeight
        visible: !list.showsCentralProgress
        clip: true
        model: list
        reuseItems: true
        // Room for the heading and the tool row when they are drawn over it.
        header: Item {
            width: rows.width
            height: view.headingScrolls ? view.headingHeight : 0
        }
        ScrollBar.vertical: ScrollBar {}

        // A failure below rows (a next page that did not come) shows its panel
        // and retry in sight, instead of below the bottom edge. The footer
        // takes its new height when it is next laid out, which may come after
        // the failure's own turn of the event loop, so the view follows it
        // until the rider scrolls.
        property bool revealingFooter: false
        onMovementStarted: revealingFooter = false
        Connections {
            target: list
            // A fresh load is a new list: the keyboard starts at its first row.
            function onModelReset() {
                rows.usedIndex = 0
                rows.currentIndex = list.count > 0 ? 0 : -1
            }
            function onHasErrorChanged() {
                rows.revealingFooter = list.hasError && rows.count > 0
                if (rows.revealingFooter)
                    revealFooter.restart()
            }
        }
        Timer {
            id: revealFooter
            interval: 0
            onTriggered: rows.positionViewAtEnd()
        }

        delegate: ItemRow {
            required index
            required title
            required subtitle
            required leading
            required displayLeading
            required trailingText
            required trailing
            required tappable
            required property var destination
            required property var link
            required property var sheet

            objectName: "row_" + index
            leftPadding: view.sideMargin
            rightPadding: view.sideMargin
            divided: true
            onTapped: {
                if (destination)
                    Navigation.openDestination(view, view.api, destination)
                else if (link !== undefined && link !== null)
                    Navigation.openLink(view, link)
                else if (sheet)
                    view.sheetRequested(sheet)
            }
        }

        footer: Column {
            width: rows.width
            onHeightChanged: if (rows.revealingFooter) revealFooter.restart()
            topPadding: Theme.px(16)
            bottomPadding: Theme.px(24)
            spacing: Theme.px(16)

            // The retry of a failed next page and "ЗАГРУЗИТЬ ЕЩЁ" come after the
            // rows: Shift+Tab from them goes back to the current row, and one that
            // goes away with the focus (its page loads) hands it back there.
            ErrorPanel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: list.hasError
                message: list.errorMessage
                backtabTarget: rows.currentItem
                onRetry: list.retry()
                onVisibleChanged: if (!visible && retryButton.activeFocus) rows.focusCurrent()
            }
            Label {
                objectName: "emptyText"
                textFormat: Text.PlainText
                width: parent.width
                visible: list.showsEmptyText
                text: "Ничего не найдено. Попробуйте изменить фильтры."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: Theme.px(15)
                color: Theme.ink
            }
            BusyIndicator {
                objectName: "nextPageProgress"
                Accessible.name: "Загрузка"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: list.showsBottomProgress
                running: visible
            }
            Button {
                objectName: "loadMoreButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: list.showsLoadMore
                text: "ЗАГРУЗИТЬ ЕЩЁ"
                Keys.onBacktabPressed: rows.focusCurrent()
                onClicked: list.load(true)
                onVisibleChanged: if (!visible && activeFocus) rows.focusCurrent()
            }
        }
    }
}
