import QtQuick
import Kestrowan
import KestrowanStyle

// A result table: the searchable, paged results of one race or archive table
// (`identifier` is the results' path). A result linked to a racer opens the
// racer's page; any other opens the dialog of all its cells.
Item {
    id: table
    objectName: "ResultRows"

    property KestrowanApi api
    property string identifier

    ContentListView {
        objectName: "resultList"
        anchors.fill: parent
        topSpacing: Theme.px(16)
        api: table.api
        path: table.identifier
        itemsKey: Results.resultsKey
        searchKey: Results.searchKey
        searchHint: "Гонщик, команда или номер"
        rowKind: "result"
        onSheetRequested: sheet => cells.show(sheet)
    }

    ResultCellsDialog {
        id: cells
    }
}
