import QtQuick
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
        contentComponent: Item {
            id: body
            readonly property var content: frame.view.content
            // The heading, when it scrolls with the rows, goes out of sight at the
            // page's top edge, not over the bars above it.
            clip: true

            ContentListView {
                objectName: "racerResultList"
                anchors.fill: parent
                above: heading
                sideMargin: Theme.px(24)
                api: racer.api
                path: Results.racerResultsPath(racer.identifier)
                itemsKey: Results.resultsKey
                rowKind: "racerResult"
            }

            // Scrolls with the results: see ContentListView's `above`.
            Column {
                id: heading
                property Flickable scrollingList
                x: Theme.px(24)
                z: 1
                width: body.width - 2 * Theme.px(24)
                topPadding: Theme.px(24)
                bottomPadding: Theme.px(16)
                spacing: Theme.px(16)

                PageTitle {
                    width: parent.width
                    title: body.content.title
                    subtitle: body.content.subtitle
                }

                SelectableText {
                    objectName: "racerBio"
                    width: parent.width
                    visible: body.content.hasBio
                    plainText: body.content.bio
                    maximumLineCount: 4
                    lineHeight: Theme.fine(16 * 1.4)
                    font.pixelSize: Theme.px(16)
                }
            }
        }
    }
}
