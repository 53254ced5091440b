import QtQuick
import QtQuick.Templates as T

// A menu's divider in ink, at the window's zoom.
T.MenuSeparator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    verticalPadding: Theme.px(8)

    contentItem: Rectangle {
        implicitWidth: Theme.px(200)
        implicitHeight: Theme.dividerThickness
        color: Theme.ink
    }
}
