import QtQuick
import Kestrowan
import KestrowanStyle

// The races of a protocol or the tables of an archive season: one row each with
// a divider below; a row with a table opens it.
RowList {
    id: rows

    property KestrowanApi api
    // Row object names: prefix + index.
    property string namePrefix: "tableRow_"

    delegate: ItemRow {
        required property var modelData
        required index
        objectName: rows.namePrefix + index
        leftPadding: 0
        divided: true
        title: modelData.title
        subtitle: modelData.subtitle
        trailing: modelData.trailing
        tappable: modelData.tappable
        onTapped: Navigation.openDestination(rows, rows.api, modelData.destination)
    }
}
