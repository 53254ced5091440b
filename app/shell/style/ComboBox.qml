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

    leftPadding: 14
    rightPadding: 14 + indicator.width + spacing
    // Wide enough for its longest entry, so no choice is cut short.
    implicitContentWidthPolicy: T.ComboBox.WidestTextWhenCompleted
    spacing: 8
    font.pixelSize: 15
    font.weight: 700
    opacity: enabled ? 1 : 0.38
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
        implicitHeight: 44
        leftPadding: 22
        rightPadding: 14
        text: control.textAt(index)
        font.pixelSize: 15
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
            color: entry.highlighted || entry.down ? Theme.inkAlpha(entry.down ? 0.14 : 0.08) : "transparent"
            Rectangle {
                objectName: "currentMark"
                visible: control.currentIndex === entry.index
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 8 }
                width: 4
                radius: 2
                color: Theme.accent
            }
        }
    }

    indicator: ColorImage {
        x: control.width - width - 14
        y: control.topPadding + (control.availableHeight - height) / 2
        color: Theme.ink
        source: "qrc:/qt-project.org/imports/QtQuick/Controls/Material/images/drop-indicator.png"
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
        implicitWidth: 160
        implicitHeight: 44
        radius: Theme.radius
        color: control.down ? Theme.inkAlpha(0.14)
                            : (control.hovered ? Theme.inkAlpha(0.07) : Theme.paper)
        border.width: control.visualFocus ? Theme.focusOutlineWidth : Theme.outlineWidth
        border.color: control.visualFocus ? Theme.accent : Theme.ink
    }

    popup: T.Popup {
        objectName: "comboPopup"
        y: control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 12
        bottomMargin: 12
        padding: Theme.outlineWidth
        topPadding: 6
        bottomPadding: 6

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
