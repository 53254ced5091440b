import QtQuick
import QtQuick.Templates as T

// Material's scroll bar at the window's zoom, with an ink handle.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: Theme.px(control.interactive ? 1 : 2)
    visible: control.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: Theme.px(control.interactive ? 13 : 4)
        implicitHeight: Theme.px(control.interactive ? 13 : 4)

        // Ink dark enough to stand out 3:1 from the page, unlike Material's grey.
        color: control.pressed ? Theme.scrollHandlePressed :
               control.interactive && control.hovered ? Theme.scrollHandleHovered : Theme.scrollHandle
        opacity: 0.0
    }

    background: Rectangle {
        implicitWidth: Theme.px(control.interactive ? 16 : 4)
        implicitHeight: Theme.px(control.interactive ? 16 : 4)
        color: Theme.hoverGround
        opacity: 0.0
        visible: control.interactive
    }

    states: State {
        name: "active"
        when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
    }

    transitions: [
        Transition {
            to: "active"
            NumberAnimation { targets: [control.contentItem, control.background]; property: "opacity"; to: 1.0 }
        },
        Transition {
            from: "active"
            SequentialAnimation {
                PropertyAction{ targets: [control.contentItem, control.background]; property: "opacity"; value: 1.0 }
                PauseAnimation { duration: 2450 }
                NumberAnimation { targets: [control.contentItem, control.background]; property: "opacity"; to: 0.0 }
            }
        }
    ]
}
