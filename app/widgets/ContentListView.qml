import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The paged list as a screen shows it: the tool row (search, refresh, "НАЙТИ")
// and the rows, made on demand, with what the list's state calls for below them.
// A row's tap opens its destination or its link.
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
    property int sideMargin: 16
    // Space above the tool row.
    property int topSpacing: 0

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

    RowLayout {
        id: toolRow
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: view.topSpacing; leftMargin: view.sideMargin; rightMargin: view.sideMargin }
        spacing: 8

        TextField {
            id: searchField
            objectName: "searchField"
            visible: list.searchable
            Layout.fillWidth: true
            leftPadding: 44
            placeholderText: list.searchHint
            Accessible.name: list.searchHint
            Accessible.searchEdit: true
            maximumLength: 100
            text: list.searchText
            onTextEdited: list.searchText = text
            onAccepted: list.load(false)
            focus: visible

            AppIcon {
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                iconName: "search"
            }
        }
        Item { visible: !list.searchable; Layout.fillWidth: true }
        ToolButton {
            objectName: "refreshButton"
            icon.source: Icons.url("refresh")
            enabled: !list.loading
            ToolTip.visible: hovered
            ToolTip.text: "Обновить список (F5)"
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
        anchors.centerIn: rows
        visible: list.showsCentralProgress
        running: visible
    }

    ListView {
        id: rows
        objectName: "rows"
        anchors { left: parent.left; right: parent.right; top: toolRow.bottom; bottom: parent.bottom; topMargin: 8 }
        visible: !list.showsCentralProgress
        clip: true
        model: list
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A failure below rows (a next page that did not come) shows its panel
        // and retry in sight, instead of below the bottom edge.
        Connections {
            target: list
            function onHasErrorChanged() {
                if (list.hasError && rows.count > 0)
                    revealFooter.restart()
            }
        }
        // Once the footer has taken its new height.
        Timer {
            id: revealFooter
            interval: 0
            onTriggered: rows.positionViewAtEnd()
        }

        delegate: Column {
            id: entry
            required property int index
            required property string title
            required property string subtitle
            required property string leading
            required property bool displayLeading
            required property string trailingText
            required property string trailing
            required property bool tappable
            required property var destination
            required property var link
            required property var sheet

            width: rows.width

            ItemRow {
                objectName: "row_" + entry.index
                width: parent.width
                leftPadding: view.sideMargin
                rightPadding: view.sideMargin
                title: entry.title
                subtitle: entry.subtitle
                leading: entry.leading
                displayLeading: entry.displayLeading
                trailingText: entry.trailingText
                trailing: entry.trailing
                tappable: entry.tappable
                onTapped: {
                    if (entry.destination)
                        Navigation.openDestination(view, view.api, entry.destination)
                    else if (entry.link !== undefined && entry.link !== null)
                        Navigation.openLink(view, entry.link)
                    else if (entry.sheet)
                        view.sheetRequested(entry.sheet)
                }
            }
            Divider { width: parent.width }
        }

        footer: Column {
            width: rows.width
            topPadding: 16
            bottomPadding: 24
            spacing: 16

            ErrorPanel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: list.hasError
                message: list.errorMessage
                onRetry: list.retry()
            }
            Label {
                objectName: "emptyText"
                textFormat: Text.PlainText
                width: parent.width
                visible: list.showsEmptyText
                text: "Ничего не найдено. Попробуйте изменить фильтры."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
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
                onClicked: list.load(true)
            }
        }
    }
}
