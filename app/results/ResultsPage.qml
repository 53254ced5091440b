import QtQuick
import QtQuick.Layouts
import Kestrowan

// The results catalogue: heading and the searchable list of event protocols and
// series archives; a row opens its protocol or archive page.
Item {
    id: page
    objectName: "ResultsPage"

    property KestrowanApi api

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 16

        PageTitle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            title: "Результаты"
            subtitle: "Протоколы гонок. Найди свой финиш и соперников."
        }

        ContentListView {
            objectName: "protocolList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sideMargin: 24
            api: page.api
            path: Results.protocolsPath
            itemsKey: Results.protocolsKey
            searchKey: Results.searchKey
            searchHint: "Название гонки"
            rowKind: "protocolEntry"
        }
    }
}
