import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The files section: open a FIT or GPX file from the disk and see its name,
// four figures, the route sketch and the power chart, computed on this computer.
// While another file is read the figures on display stay under the progress bar.
Item {
    id: page
    objectName: "FilesPage"

    readonly property alias pageState: pageState

    // Opens a file given by path (a drop on the window, the command line),
    // superseding a file being read.
    function openFile(path) {
        pageState.openFile(path)
    }

    FilesPageState {
        id: pageState
        objectName: "filesPageState"
    }

    ScrollView {
        id: scroller
        objectName: "filesScroller"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: column
            width: scroller.availableWidth
            spacing: Theme.px(16)

            Item { implicitHeight: Theme.px(8) }

            PageTitle {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(24)
                title: "Мои файлы"
                subtitle: "Открой FIT или GPX с компьютера. Файл обрабатывается локально."
            }

            Button {
                id: openButton
                objectName: "openFileButton"
                Layout.leftMargin: Theme.px(24)
                highlighted: true
                enabled: !pageState.reading
                text: pageState.reading ? "ЧИТАЕМ ФАЙЛ…" : "ОТКРЫТЬ FIT / GPX"
                icon.source: Icons.url("folder_open")
                ToolTip.visible: hovered
                ToolTip.text: WindowActions.hint("Открыть файл", "openFile")
                Accessible.name: text
                Accessible.role: Accessible.Button
                onClicked: pageState.choose()
            }

            ProgressBar {
                objectName: "readingProgress"
                visible: pageState.reading
                indeterminate: true
                Layout.fillWidth: true
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(24)
                Accessible.name: "ЧИТАЕМ ФАЙЛ…"
                Accessible.role: Accessible.ProgressBar
            }

            Label {
                objectName: "filesError"
                visible: pageState.errorText.length > 0
                text: pageState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.px(15)
                color: Theme.ink
                Layout.fillWidth: true
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(24)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // Before the first file: what the screen is for.
            Column {
                objectName: "filesEmptyState"
                visible: !pageState.hasSummary
                Layout.fillWidth: true
                Layout.topMargin: Theme.px(32)
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(24)
                spacing: Theme.px(12)

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    iconName: "route"
                    sourceSize.width: Theme.px(70)
                    sourceSize.height: Theme.px(70)
                    Accessible.ignored: true
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "МАРШРУТ И ЦИФРЫ ТВОЕЙ ПОЕЗДКИ"
                    textFormat: Text.PlainText
                    font.family: Theme.displayFont
                    font.pixelSize: Theme.px(28)
                    font.weight: Font.Bold
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "GPX: схема маршрута, дистанция и время.\nFIT: маршрут и мощность, если они записаны устройством.\nДо 32 МБ."
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(15)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.fine(15 * 1.6)
                    color: Theme.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // The file on display.
            ColumnLayout {
                objectName: "filesSummary"
                visible: pageState.hasSummary
                Layout.fillWidth: true
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(24)
                Layout.bottomMargin: Theme.px(24)
                spacing: Theme.px(16)

                Label {
                    objectName: "filesName"
                    Layout.fillWidth: true
                    text: pageState.fileName
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: Theme.px(20)
                    font.weight: 800
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Flow {
                    objectName: "filesFigures"
                    Layout.fillWidth: true
                    spacing: Theme.px(24)

                    FigureTile { objectName: "figureDistance"; caption: "ДИСТАНЦИЯ"; value: pageState.distanceText }
                    FigureTile { objectName: "figureElapsed"; caption: "ВРЕМЯ МЕЖДУ ТОЧКАМИ"; value: pageState.elapsedText }
                    FigureTile { objectName: "figurePower"; caption: "СРЕДНЯЯ МОЩНОСТЬ ПО ЗАПИСЯМ"; value: pageState.powerText }
                    FigureTile { objectName: "figurePoints"; caption: "ТОЧКИ МАРШРУТА"; value: pageState.pointCountText }
                }

                Label {
                    visible: pageState.showsRoute
                    text: "СХЕМА МАРШРУТА"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(11)
                    font.weight: 800
                    color: Theme.secondaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    objectName: "routeBox"
                    visible: pageState.showsRoute
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.px(340)
                    color: "transparent"
                    border.width: Theme.px(1)
                    border.color: Theme.ink
                    radius: Theme.px(12)
                    Accessible.ignored: true

                    RouteSketch {
                        id: routeSketch
                        objectName: "routeSketch"
                        anchors.fill: parent
                        anchors.margins: Theme.px(1)
                        track: pageState.track
                        zoom: Theme.zoom
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "Схема маршрута по GPS-точкам, без карты"

                        DrawingFailure {
                            objectName: "routeSketchFailure"
                            failure: routeSketch.failure
                        }

                        // A marked lap, effort or leg, over the sketch.
                        RouteStretch {
                            objectName: "routeStretch"
                            anchors.fill: parent
                            track: pageState.track
                            first: pageState.stretchFirst
                            end: pageState.stretchEnd
                            zoom: Theme.zoom
                            color: Theme.ink
                            Accessible.ignored: true
                        }
                        // Where the channel chart's marker is.
                        Rectangle {
                            objectName: "routeMarkerDot"
                            visible: channelMarkerItems.visible && channelMarker.hasRouteDot
                            x: channelMarker.routeDot.x * Theme.zoom - width / 2
                            y: channelMarker.routeDot.y * Theme.zoom - height / 2
                            width: Theme.px(12)
                            height: Theme.px(12)
                            radius: width / 2
                            color: Theme.paper
                            border.width: Theme.px(3)
                            border.color: Theme.ink
                        }
                    }
                }
                Label {
                    visible: pageState.showsRoute
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "Схема по координатам, без картографической подложки."
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(13)
                    color: Theme.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Label {
                    visible: pageState.showsPower
                    text: "МОЩНОСТЬ ПО ПОРЯДКУ ЗАПИСЕЙ"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(11)
                    font.weight: 800
                    color: Theme.secondaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                // Tab, then Left and Right, Home and End, Page Up and Page Down,
                // or the pointer, move a marker over the samples; its label is
                // also what a screen reader hears as the chart's description.
                PowerChart {
                    id: powerChart
                    objectName: "powerChart"
                    visible: pageState.showsPower
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.px(170)
                    track: pageState.track
                    zoom: Theme.zoom
                    color: Theme.ink
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: pageState.powerChartDescription
                    Accessible.description: chartMarker.visible ? powerMarker.label : ""
                    Accessible.focusable: true
                    Keys.onPressed: event => event.accepted = powerMarker.press(event.key, event.modifiers)
                    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(powerChart)

                    PowerMarker {
                        id: powerMarker
                        track: pageState.track
                        // In the units of the look at 100 %, as the chart is drawn.
                        size: Qt.size(powerChart.width / Theme.zoom, powerChart.height / Theme.zoom)
                    }
                    HoverHandler {
                        id: chartHover
                        onPointChanged: if (hovered) powerMarker.pointAt(point.position.x / Theme.zoom)
                    }
                    TapHandler {
                        onTapped: powerChart.forceActiveFocus(Qt.MouseFocusReason)
                    }
                    PowerChartMarker {
                        id: chartMarker
                        objectName: "powerMarker"
                        anchors.fill: parent
                        model: powerMarker
                        shown: powerChart.activeFocus || chartHover.hovered
                    }
                    Rectangle {
                        objectName: "powerChartFocusRing"
                        anchors.fill: parent
                        anchors.margins: -Theme.px(4)
                        visible: powerChart.activeFocus
                        color: "transparent"
                        radius: Theme.px(4)
                        border.width: Theme.focusOutlineWidth
                        border.color: Theme.accent
                    }

                    DrawingFailure {
                        objectName: "powerChartFailure"
                        failure: powerChart.failure
                    }
                }

                // The ride's own figures, computed while the file was read.
                SectionCaption {
                    visible: pageState.rideTiles.length > 0
                    Layout.topMargin: Theme.px(8)
                    text: "ЦИФРЫ ПОЕЗДКИ"
                }
                Flow {
                    objectName: "rideFigures"
                    visible: pageState.rideTiles.length > 0
                    Layout.fillWidth: true
                    spacing: Theme.px(24)

                    Repeater {
                        model: pageState.rideTiles
                        FigureTile {
                            required property var modelData
                            required property int index
                            objectName: "rideFigure_" + index
                            caption: modelData.caption
                            value: modelData.value
                            note: modelData.note
                        }
                    }
                }

                SectionCaption {
                    visible: pageState.showsChannels
                    Layout.topMargin: Theme.px(8)
                    text: "ВСЕ КАНАЛЫ"
                }
                // Short labels: the switch must fit the smallest window at 200 %.
                SegmentedButton {
                    objectName: "channelAxis"
                    visible: pageState.showsChannels
                    segments: [{ value: 0, label: "ВРЕМЯ" }, { value: 1, label: "ДИСТАНЦИЯ" }]
                    selectedValue: channelChart.axis
                    onSelected: value => channelChart.axis = value
                }
                // What every channel reads where the marker stands. Held in an
                // item of its own, whose height alone the page's layout sees:
                // a new text at every step of the marker would lay the whole
                // page out again.
                Item {
                    visible: pageState.showsChannels
                    Layout.fillWidth: true
                    implicitHeight: channelReading.implicitHeight

                    Label {
                        id: channelReading
                        objectName: "channelReading"
                        width: parent.width
                        text: channelMarker.reading
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.px(15)
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        Accessible.ignored: true
                    }
                }
                // Tab, then Left and Right, Home and End, Page Up and Page Down,
                // or the pointer, move a marker along the ride; the line above
                // reads every channel there, and is what a screen reader hears
                // as the chart's description.
                ChannelChart {
                    id: channelChart
                    objectName: "channelChart"
                    visible: pageState.showsChannels
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.px(channelMarker.bandHeight) * channelMarker.bandCount
                    track: pageState.track
                    zoom: Theme.zoom
                    color: Theme.ink
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: axis === 1 ? "График всех каналов по дистанции" : "График всех каналов по времени в движении"
                    Accessible.description: channelMarker.reading
                    Accessible.focusable: true
                    Keys.onPressed: event => event.accepted = channelMarker.press(event.key, event.modifiers)
                    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(channelChart)

                    ChannelMarker {
                        id: channelMarker
                        track: pageState.track
                        axis: channelChart.axis
                        // In the units of the look at 100 %, as the pictures are drawn.
                        size: Qt.size(channelChart.width / Theme.zoom, channelChart.height / Theme.zoom)
                        routeSize: Qt.size(routeSketch.width / Theme.zoom, routeSketch.height / Theme.zoom)
                        stretchFirst: pageState.stretchFirst
                        stretchEnd: pageState.stretchEnd
                    }
                    HoverHandler {
                        id: channelHover
                        onPointChanged: if (hovered) channelMarker.pointAt(point.position.x / Theme.zoom)
                    }
                    TapHandler {
                        onTapped: channelChart.forceActiveFocus(Qt.MouseFocusReason)
                    }
                    // The marked lap, effort or leg.
                    Rectangle {
                        objectName: "channelStretch"
                        visible: channelMarker.hasStretch
                        x: channelMarker.stretchLeft * Theme.zoom
                        width: Math.max(Theme.px(2), (channelMarker.stretchRight - channelMarker.stretchLeft) * Theme.zoom)
                        height: parent.height
                        color: Theme.inkAlpha(0.12)
                    }
                    Item {
                        id: channelMarkerItems
                        objectName: "channelMarker"
                        anchors.fill: parent
                        visible: channelChart.activeFocus || channelHover.hovered

                        Rectangle {
                            objectName: "channelMarkerLine"
                            x: Math.round(channelMarker.x * Theme.zoom) - width / 2
                            width: Theme.px(1)
                            height: parent.height
                            color: Theme.markerLine
                        }
                        // One dot per band, on its line; made once per ride, moved with the marker.
                        Repeater {
                            model: channelMarker.dotItems
                            Rectangle {
                                required property var modelData
                                required property int index
                                objectName: "channelMarkerDot_" + index
                                visible: modelData.shown
                                x: channelMarker.x * Theme.zoom - width / 2
                                y: modelData.y * Theme.zoom - height / 2
                                width: Theme.px(8)
                                height: Theme.px(8)
                                radius: width / 2
                                color: Theme.paper
                                border.width: Theme.px(2)
                                border.color: Theme.ink
                            }
                        }
                    }
                    Rectangle {
                        objectName: "channelChartFocusRing"
                        anchors.fill: parent
                        anchors.margins: -Theme.px(4)
                        visible: channelChart.activeFocus
                        color: "transparent"
                        radius: Theme.px(4)
                        border.width: Theme.focusOutlineWidth
                        border.color: Theme.accent
                    }
                    DrawingFailure {
                        objectName: "channelChartFailure"
                        failure: channelChart.failure
                    }
                }

                SectionCaption {
                    visible: pageState.legRows.length > 0
                    Layout.topMargin: Theme.px(8)
                    text: "ЭТАПЫ"
                }
                RideRows {
                    objectName: "legRows"
                    visible: pageState.legRows.length > 0
                    Layout.fillWidth: true
                    model: pageState.legRows
                    list: "leg"
                    pageState: pageState
                    namePrefix: "legRow_"
                }

                SectionCaption {
                    visible: pageState.lapRows.length > 0
                    Layout.topMargin: Theme.px(8)
                    text: "КРУГИ"
                }
                RideRows {
                    objectName: "lapRows"
                    visible: pageState.lapRows.length > 0
                    Layout.fillWidth: true
                    model: pageState.lapRows
                    list: "lap"
                    pageState: pageState
                    namePrefix: "lapRow_"
                }

                SectionCaption {
                    visible: pageState.effortRows.length > 0
                    Layout.topMargin: Theme.px(8)
                    text: "ЛУЧШАЯ СРЕДНЯЯ МОЩНОСТЬ"
                }
                RideRows {
                    objectName: "effortRows"
                    visible: pageState.effortRows.length > 0
                    Layout.fillWidth: true
                    model: pageState.effortRows
                    list: "effort"
                    pageState: pageState
                    namePrefix: "effortRow_"
                }
            }
        }
    }
}
