import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The page of one racer: name, team and number of results, the biography cut at
// four lines, and the racer's results, paged from the racer's own address; a
// result with a page on the site opens it in the browser.
Item {
    id: racer
    objectName: "RacerDetail"

    property KestrowanApi api
    property string identifier

    RemoteViewFrame {
        id: frame
        anchors.fill: parent
        api: racer.api
        kind: "racer"
        identifier: racer.identifier
        contentComponent: ColumnLayout {
            id: body
            readonly property var content: frame.view.content
            spacing: 16

            PageTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                title: body.content.title
                subtitle: body.content.subtitle
            }

            SelectableText {
                objectName: "racerBio"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                visible: body.content.hasBio
                plainText: body.content.bio
                maximumLineCount: 4
                lineHeight: 16 * 1.4
                font.pixelSize: 16
            }

            ContentListView {
                objectName: "racerResultList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sideMargin: 24
                api: racer.api
                path: Results.racerResultsPath(racer.identifier)
                itemsKey: Results.resultsKey
                rowKind: "racerResult"
            }
        }
    }
}
