import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The marker over the power chart's picture: a thin line across the chart at
// the sample, a dot on the power line and the sample's label beside it, kept
// inside the chart. Light items of their own, so moving them never draws the
// picture again.
Item {
    id: marker

    required property PowerMarker model
    property bool shown: false

    visible: shown && model.label.length > 0

    Rectangle {
        objectName: "powerMarkerLine"
        x: Math.round(marker.model.position.x) - width / 2
        width: 1
        height: marker.height
        color: Theme.inkAlpha(0.6)
    }
    Rectangle {
        objectName: "powerMarkerDot"
        x: marker.model.position.x - width / 2
        y: marker.model.position.y - height / 2
        width: 10
        height: 10
        radius: 5
        // Paper ringed in ink, to stand out on the orange line.
        color: Theme.paper
        border.width: 2
        border.color: Theme.ink
    }
    Rectangle {
        objectName: "powerMarkerTag"
        readonly property real gap: 10
        // Beside the dot, on its left when there is no room on its right, and
        // above it unless that leaves the chart.
        x: marker.model.position.x + gap + width <= marker.width ? marker.model.position.x + gap
                                                                   : Math.max(0, marker.model.position.x - gap - width)
        y: Math.min(Math.max(0, marker.model.position.y - gap - height), marker.height - height)
        width: tagText.implicitWidth + 12
        height: tagText.implicitHeight + 6
        radius: 4
        color: Theme.paper
        border.width: 1
        border.color: Theme.ink

        Label {
            id: tagText
            objectName: "powerMarkerLabel"
            anchors.centerIn: parent
            text: marker.model.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.ink
            Accessible.ignored: true
        }
    }
}
