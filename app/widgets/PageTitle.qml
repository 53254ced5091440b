import QtQuick
import QtQuick.Controls
import KestrowanStyle

// The heading block at the top of a screen: the title in capitals in the display
// face, the subtitle below it in the body face.
Column {
    id: pageTitle
    objectName: "pageTitle"

    property string title
    property string subtitle

    spacing: Theme.px(6)

    // A plain Text: a Label's own role would replace the heading role.
    Text {
        objectName: "pageTitleText"
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
        width: pageTitle.width
        text: pageTitle.title.toUpperCase()
        font.family: Theme.displayFont
        font.pixelSize: Theme.px(44)
        font.weight: Font.Bold
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.fine(44 * 1.1)
        color: Theme.ink
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "pageSubtitleText"
        textFormat: Text.PlainText
        width: pageTitle.width
        visible: text.length > 0
        text: pageTitle.subtitle
        font.pixelSize: Theme.px(15)
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.fine(15 * 1.4)
        color: Theme.secondaryText
        wrapMode: Text.Wrap
    }
}
