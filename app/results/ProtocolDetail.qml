import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The result protocol of one event: its heading and its races; a race opens its
// result table. The reply stays with the page, so every table opened from it
// uses the values of that reply.
Item {
    id: protocol
    objectName: "ProtocolDetail"

    property KestrowanApi api
    property string identifier

    RemoteViewFrame {
        id: frame
        anchors.fill: parent
        api: protocol.api
        kind: "protocol"
        identifier: protocol.identifier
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
                    subtitle: "Выберите заезд"
                }

                Label {
                    objectName: "protocolUnpublished"
                    width: column.innerWidth
                    visible: scroller.content.races.length === 0
                    text: "Протокол пока не опубликован."
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(16)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                TableRows {
                    width: column.innerWidth
                    api: protocol.api
                    model: scroller.content.races
                    namePrefix: "raceRow_"
                }
            }
        }
    }
}
