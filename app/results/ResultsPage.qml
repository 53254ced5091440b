import QtQuick
import Kestrowan
import KestrowanStyle

// The results catalogue: heading and the searchable list of event protocols and
// series archives; a row opens its protocol or archive page.
Item {
    id: page
    objectName: "ResultsPage"
    // The heading, when it scrolls with the rows, goes out of sight at the
    // page's top edge, not over the bars above it.
    clip: true

    property KestrowanApi api

    ContentListView {
        objectName: "protocolList"
        api: page.api
        path: Results.protocolsPath
        itemsKey: Results.protocolsKey
        searchKey: Results.searchKey
        searchHint: "Название гонки"
        rowKind: "protocolEntry"
        anchors.fill: parent
        above: heading
        sideMargin: Theme.px(24)
    }

    // Scrolls with the rows: see ContentListView's `above`.
    Column {
        id: heading
        property Flickable scrollingList
        x: Theme.px(24)
        z: 1
        width: page.width - 2 * Theme.px(24)
        topPadding: Theme.px(24)
        bottomPadding: Theme.px(16)

        PageTitle {
            width: parent.width
            title: "Результаты"
            subtitle: "Протоколы гонок. Найди свой финиш и соперников."
        }
    }
}
