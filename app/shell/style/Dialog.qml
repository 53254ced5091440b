import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material

// Dialogs on plain paper with the standard outline: no tinted surface.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: Theme.px(24)
    topPadding: Theme.px(20)

    background: Rectangle {
        radius: Theme.radius
        color: Theme.paper
        border.width: Theme.outlineWidth
        border.color: Theme.ink

        // Alt+Left steps back out of a dialog as Escape does.
        Shortcut {
            sequences: ["Alt+Left"]
            enabled: control.opened
            onActivated: control.reject()
        }
    }

    header: Label {
        textFormat: Text.PlainText
        text: control.title
        visible: control.title
        elide: Label.ElideRight
        padding: Theme.px(24)
        bottomPadding: 0
        font.pixelSize: Theme.px(20)
        font.weight: 800
        color: Theme.ink
    }

    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle { color: Theme.scrim }
    T.Overlay.modeless: Rectangle { color: Theme.faintScrim }
}
