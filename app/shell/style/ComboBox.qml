import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// A drop-down in the stark look: the standard ink outline with radius 10 on
// paper, an accent outline while it has keyboard focus, and a popup on paper
// inside the same outline. The current entry is marked by weight and an accent
// bar, never by accent text, which would be unreadable on paper.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    leftPadding: Theme.px(14)
    rightPadding: Theme.px(14) + indicator.width + spacing
    // Wide enough for its longest entry, so no choice is cut short.
    implicitContentWidthPolicy: T.ComboBox.WidestTextWhenCompleted
    spacing: Theme.px(8)
    font.pixelSize: Theme.px(15)
    font.weight: 700
    opacity: enabled ? 1 : 0.38

    // The widest entry is measured when the drop-down is made; a new zoom
    // measures it again at the new size, once the font has followed.
    Timer {
        id: measureEntries
        interval: 0
        onTriggered: {
            control.implicitContentWidthPolicy = T.ComboBox.ContentItemImplicitWidth
            control.implicitContentWidthPolicy = T.ComboBox.WidestText
        }
    }
    Connections {
        target: Theme
        function onZoomChanged() { measureEntries.restart() }
    }
    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(control)

    // Enter opens the list as Space does; inside the open list it chooses.
    Keys.onReturnPressed: event => {
        if (!popup.visible)
            popup.open()
        else
            event.accepted = false
    }
    Keys.onEnterPressed: event => {
        if (!popup.visible)
            popup.open()
        else
            event.accepted = false
    }

    delegate: T.ItemDelegate {
        id: entry
        required property int index

        width: ListView.view.width
        implicitHeight: Theme.px(44)
        leftPadding: Theme.px(22)
        rightPadding: Theme.px(14)
        text: control.textAt(index)
        font.pixelSize: Theme.px(15)
        font.weight: control.currentIndex === index ? 800 : 500
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled

        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            color: Theme.ink
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: Theme.stateGround(entry.down, entry.highlighted, false, "transparent")
            Rectangle {
                objectName: "currentMark"
                visible: control.currentIndex === entry.index
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: Theme.px(8) }
                width: Theme.px(4)
                radius: Theme.px(2)
                color: Theme.accent
            }
        }
    }

    indicator: ColorImage {
        x: control.width - width - Theme.px(14)
        y: control.topPadding + (control.availableHeight - height) / 2
        color: Theme.ink
        // Drawn from its outline at the zoomed size, so it stays sharp.
        source: "arrow_drop_down.svg"
        sourceSize.width: Theme.px(24)
        sourceSize.height: Theme.px(24)
    }

    // A read-only text input: the widest-entry width works only with one.
    contentItem: T.TextField {
        text: control.displayText
        font: control.font
        color: Theme.ink
        enabled: false
        readOnly: true
        activeFocusOnTab: false
        verticalAlignment: Text.AlignVCenter
        background: null
        // The drop-down itself is read, with its value.
        Accessible.ignored: true
    }

    background: Rectangle {
        implicitWidth: Theme.px(160)
        implicitHeight: Theme.px(44)
        radius: Theme.radius
        color: Theme.stateGround(control.down, control.hovered, control.visualFocus, Theme.paper)
        border.width: control.visualFocus ? Theme.focusOutlineWidth : Theme.outlineWidth
        border.color: control.visualFocus ? Theme.accent : Theme.ink
    }

    popup: T.Popup {
        objectName: "comboPopup"
        y: control.height + Theme.px(4)
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: Theme.px(12)
        bottomMargin: Theme.px(12)
        padding: Theme.outlineWidth
        topPadding: Theme.px(6)
        bottomPadding: Theme.px(6)

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutQuint; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutQuint; duration: 100 }
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: Theme.radius
            color: Theme.paper
            border.width: Theme.outlineWidth
            border.color: Theme.ink
        }
    }
}
