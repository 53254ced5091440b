import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The race calendar: heading, the period and discipline filters, and the paged
// list of races for them. A filter change gives the list a new identity, so a new
// list replaces the old one and loads from its first page.
Item {
    id: page
    objectName: "RacesPage"

    property KestrowanApi api
    property string period: "upcoming"
    property string category: ""

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 16

        PageTitle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            title: "Календарь гонок"
            subtitle: "Найди следующий старт. Гонки, дистанции и участники."
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            spacing: 12

            SegmentedButton {
                objectName: "periodSegments"
                segments: Races.periods
                selectedValue: page.period
                onSelected: value => page.period = value
            }
            Row {
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    // The drop-down carries this text as its name.
                    Accessible.ignored: true
                    text: "Дисциплина"
                    font.pixelSize: 13
                    font.weight: 800
                    color: Theme.ink
                }
                ComboBox {
                    objectName: "disciplineMenu"
                    Accessible.name: "Дисциплина"
                    Accessible.description: displayText
                    model: Races.disciplines
                    textRole: "label"
                    valueRole: "value"
                    Component.onCompleted: currentIndex = indexOfValue(page.category)
                    onActivated: page.category = currentValue === undefined ? "" : currentValue
                }
            }
        }

        Repeater {
            model: [Races.calendarListKey(page.period, page.category)]
            delegate: ContentListView {
                objectName: "calendarList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sideMargin: 24
                api: page.api
                path: Races.eventsPath
                itemsKey: Races.eventsKey
                query: Races.calendarQuery(page.period, page.category)
                rowKind: "event"
            }
        }
    }
}
