import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The season archive of a race series: its heading, and under each season's
// heading the season's result tables; a table opens its result table. The reply
// stays with the page, so every table opened from it uses that reply's values.
Item {
    id: archive
    objectName: "ArchiveDetail"

    property KestrowanApi api
    property string identifier

    RemoteViewFrame {
        id: frame
        anchors.fill: parent
        api: archive.api
        kind: "archive"
        identifier: archive.identifier
        contentComponent: Flickable {
            id: scroller
            readonly property var content: frame.view.content

            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: scroller.width
                padding: Theme.px(24)
                spacing: Theme.px(16)
                readonly property real innerWidth: width - 2 * padding

                PageTitle {
                    width: column.innerWidth
                    title: scroller.content.title
                    subtitle: "Результаты по сезонам и дистанциям"
                }

                Repeater {
                    model: scroller.content.seasons
                    delegate: Column {
                        required property var modelData
                        required property int index
                        readonly property int seasonIndex: index
                        width: column.innerWidth
                        spacing: Theme.px(4)

                        Label {
                            objectName: "seasonHeading_" + index
                            width: parent.width
                            text: modelData.heading
                            textFormat: Text.PlainText
                            font.family: Theme.displayFont
                            font.pixelSize: Theme.px(30)
                            font.weight: Font.Bold
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Theme.fine(30 * 1.2)
                            color: Theme.ink
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        TableRows {
                            width: parent.width
                            api: archive.api
                            model: modelData.tables
                            namePrefix: "tableRow_" + seasonIndex + "_"
                        }
                    }
                }
            }
        }
    }
}
