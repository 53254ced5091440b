import QtQuick
import Kestrowan
import KestrowanStyle

// The races of a protocol or the tables of an archive season: one row each with
// a divider below; a row with a table opens it.
Column {
    id: rows

    property KestrowanApi api
    property var model: []
    // Row object names: prefix + index.
    property string namePrefix: "tableRow_"

    Repeater {
        model: rows.model
        delegate: Column {
            required property var modelData
            required property int index
            width: rows.width

            ItemRow {
                objectName: rows.namePrefix + index
                width: parent.width
                leftPadding: 0
                title: modelData.title
                subtitle: modelData.subtitle
                trailing: modelData.trailing
                tappable: modelData.tappable
                onTapped: Navigation.openDestination(rows, rows.api, modelData.destination)
            }
            Divider { width: parent.width }
        }
    }
}
