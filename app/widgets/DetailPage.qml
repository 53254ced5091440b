import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// A page pushed over the shell: an app bar with the back control and the title,
// and the page body below it.
Page {
    id: detail
    objectName: "detailPage"

    property string page
    property var pageProperties: ({})
    readonly property alias body: body.item

    // The page has left the navigation stack.
    signal closed()

    StackView.onRemoved: closed()

    background: Rectangle { color: Theme.paper }

    header: ToolBar {
        objectName: "detailAppBar"
        height: Theme.px(56)
        background: Rectangle {
            color: Theme.paper
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: Theme.px(2); color: Theme.ink }
        }
        RowLayout {
            anchors { fill: parent; leftMargin: Theme.px(4); rightMargin: Theme.px(16) }
            spacing: Theme.px(4)
            ToolButton {
                objectName: "backButton"
                icon.source: Icons.url("arrow_back")
                ToolTip.visible: hovered
                ToolTip.text: WindowActions.hint("Назад", "back")
                Accessible.name: "Назад"
                onClicked: detail.StackView.view.pop()
            }
            // A plain Text: a Label's own role would replace the heading role.
            Text {
                objectName: "detailTitle"
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                text: detail.title
                font.pixelSize: Theme.px(20)
                font.weight: 800
                color: Theme.ink
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    Loader {
        id: body
        objectName: "detailBody"
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(detail.page, detail.pageProperties)
    }
}
