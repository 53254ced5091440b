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
    // The model places the sample in the units of the look at 100 %, as the
    // chart is drawn; the items here are at the window's zoom.
    readonly property point at: Qt.point(model.position.x * Theme.zoom, model.position.y * Theme.zoom)

    visible: shown && model.label.length > 0

    Rectangle {
        objectName: "powerMarkerLine"
        x: Math.round(marker.at.x) - width / 2
        width: Theme.px(1)
        height: marker.height
        color: Theme.markerLine
    }
    Rectangle {
        objectName: "powerMarkerDot"
        x: marker.at.x - width / 2
        y: marker.at.y - height / 2
        width: Theme.px(10)
        height: Theme.px(10)
        radius: width / 2
        // Paper ringed in ink, to stand out on the orange line.
        color: Theme.paper
        border.width: Theme.px(2)
        border.color: Theme.ink
    }
    Rectangle {
        objectName: "powerMarkerTag"
        readonly property real gap: Theme.px(10)
        // Beside the dot, on its left when there is no room on its right, and
        // above it unless that leaves the chart.
        x: marker.at.x + gap + width <= marker.width ? marker.at.x + gap
                                                     : Math.max(0, marker.at.x - gap - width)
        y: Math.min(Math.max(0, marker.at.y - gap - height), marker.height - height)
        width: tagText.implicitWidth + Theme.px(12)
        height: tagText.implicitHeight + Theme.px(6)
        radius: Theme.px(4)
        color: Theme.paper
        border.width: Theme.px(1)
        border.color: Theme.ink

        Label {
            id: tagText
            objectName: "powerMarkerLabel"
            anchors.centerIn: parent
            text: marker.model.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.px(12)
            font.weight: Font.DemiBold
            color: Theme.ink
            Accessible.ignored: true
        }
    }
}
