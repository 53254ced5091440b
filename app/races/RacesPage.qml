import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The race calendar: heading, the period and discipline filters, and the paged
// list of races for them. A filter change gives the list a new identity, so a new
// list replaces the old one and loads from its first page.
Item {
    id: page
    objectName: "RacesPage"
    // The heading, when it scrolls with the rows, goes out of sight at the
    // page's top edge, not over the bars above it.
    clip: true

    property KestrowanApi api
    property string period: "upcoming"
    property string category: ""

    // Scrolls with the rows: see ContentListView's `above`.
    Column {
        id: heading
        property Flickable scrollingList
        x: Theme.px(24)
        z: 1
        width: page.width - 2 * Theme.px(24)
        topPadding: Theme.px(24)
        bottomPadding: Theme.px(16)
        spacing: Theme.px(16)

        PageTitle {
            width: parent.width
            title: "Календарь гонок"
            subtitle: "Найди следующий старт. Гонки, дистанции и участники."
        }

        Flow {
            width: parent.width
            spacing: Theme.px(12)

            SegmentedButton {
                objectName: "periodSegments"
                segments: Races.periods
                selectedValue: page.period
                onSelected: value => page.period = value
            }
            Row {
                spacing: Theme.px(8)
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    // The drop-down carries this text as its name.
                    Accessible.ignored: true
                    text: "Дисциплина"
                    font.pixelSize: Theme.px(13)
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
    }

    Repeater {
        model: [Races.calendarListKey(page.period, page.category)]
        delegate: ContentListView {
            objectName: "calendarList"
            width: page.width
            height: page.height
            above: heading
            sideMargin: Theme.px(24)
            api: page.api
            path: Races.eventsPath
            itemsKey: Races.eventsKey
            query: Races.calendarQuery(page.period, page.category)
            rowKind: "event"
        }
    }
}
