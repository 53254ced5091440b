import QtQuick
import Kestrowan
import KestrowanStyle

// The racer catalogue: heading and the searchable list of racers read from the
// service's layout document; a row opens the racer's page.
Item {
    id: page
    objectName: "RacersPage"
    // The heading, when it scrolls with the rows, goes out of sight at the
    // page's top edge, not over the bars above it.
    clip: true

    property KestrowanApi api

    ContentListView {
        objectName: "racerList"
        api: page.api
        path: Results.racersPath
        itemsKey: Results.racersKey
        query: Results.racersQuery
        searchKey: Results.racerSearchKey
        searchHint: "Имя, фамилия или команда"
        rowKind: "racer"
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
            title: "Гонщики"
            subtitle: "Команды, результаты и история стартов."
        }
    }
}
