import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// Material's bar at the window's zoom: the accent straight on the page, where
// it stands out 3:1 in both themes (a tinted track would not on white).
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: ProgressBarImpl {
        implicitHeight: Theme.px(4)

        scale: control.mirrored ? -1 : 1
        color: Theme.accent
        progress: control.position
        indeterminate: control.visible && control.indeterminate
    }

    background: Rectangle {
        implicitWidth: Theme.px(200)
        implicitHeight: Theme.px(4)
        y: (control.height - height) / 2
        height: Theme.px(4)

        color: "transparent"
    }
}
