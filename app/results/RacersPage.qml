import QtQuick
import QtQuick.Layouts
import Kestrowan

// The racer catalogue: heading and the searchable list of racers read from the
// service's layout document; a row opens the racer's page.
Item {
    id: page
    objectName: "RacersPage"

    property KestrowanApi api

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 16

        PageTitle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            title: "Гонщики"
            subtitle: "Команды, результаты и история стартов."
        }

        ContentListView {
            objectName: "racerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sideMargin: 24
            api: page.api
            path: Results.racersPath
            itemsKey: Results.racersKey
            query: Results.racersQuery
            searchKey: Results.racerSearchKey
            searchHint: "Имя, фамилия или команда"
            rowKind: "racer"
        }
    }
}
