import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The page of one race, laid out from the content that the race's reply gives:
// heading, organiser, action buttons, registration note, description, schedule
// and links.
Item {
    id: race
    objectName: "RaceDetail"

    property KestrowanApi api
    property string identifier

    function activate(action) {
        if (action.destination)
            Navigation.openDestination(race, race.api, action.destination)
        else
            Navigation.openLink(race, action.link)
    }

    RemoteViewFrame {
        id: frame
        anchors.fill: parent
        api: race.api
        kind: "race"
        identifier: race.identifier
        contentComponent: Flickable {
            id: scroller
            readonly property var content: frame.view.content

            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: scroller.width
                padding: Theme.px(24)
                spacing: Theme.px(16)
                readonly property real innerWidth: width - 2 * padding

                PageTitle {
                    width: column.innerWidth
                    title: scroller.content.title
                    subtitle: scroller.content.subtitle
                }

                Label {
                    objectName: "organizer"
                    textFormat: Text.PlainText
                    width: column.innerWidth
                    visible: scroller.content.hasOrganizer
                    text: scroller.content.organizer
                    font.pixelSize: Theme.px(16)
                    font.weight: Font.Bold
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }

                Flow {
                    width: column.innerWidth
                    spacing: Theme.px(12)
                    Repeater {
                        model: scroller.content.buttons
                        delegate: Button {
                            required property var modelData
                            objectName: "raceButton_" + modelData.name
                            text: modelData.label
                            highlighted: modelData.filled
                            icon.source: modelData.external ? Icons.url("open_in_new") : ""
                            onClicked: race.activate(modelData)
                        }
                    }
                }

                Label {
                    objectName: "registrationClosed"
                    textFormat: Text.PlainText
                    visible: scroller.content.registrationClosed
                    text: "Регистрация закрыта."
                    font.pixelSize: Theme.px(15)
                    color: Theme.ink
                }

                Repeater {
                    model: scroller.content.description
                    delegate: Column {
                        required property var modelData
                        width: column.innerWidth
                        spacing: Theme.px(8)

                        // A plain Text: a Label's own role would replace the heading role.
                        Text {
                            width: parent.width
                            visible: modelData.hasHeading
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                            text: modelData.heading
                            font.family: Theme.displayFont
                            font.pixelSize: Theme.px(24)
                            font.weight: Font.Bold
                            color: Theme.ink
                            wrapMode: Text.Wrap
                        }
                        SelectableText {
                            objectName: "descriptionText"
                            width: parent.width
                            visible: modelData.hasText
                            plainText: modelData.text
                            lineHeight: Theme.fine(17 * 1.5)
                            font.pixelSize: Theme.px(17)
                            font.weight: Font.DemiBold
                        }
                        Repeater {
                            model: modelData.bullets
                            delegate: SelectableText {
                                required property string modelData
                                objectName: "descriptionBullet"
                                width: parent.width
                                plainText: modelData
                                lineHeight: Theme.fine(17 * 1.5)
                                font.pixelSize: Theme.px(17)
                            }
                        }
                    }
                }

                PageTitle {
                    objectName: "scheduleTitle"
                    width: column.innerWidth
                    visible: scroller.content.schedule.length > 0
                    title: "Расписание"
                    subtitle: "Группы старта"
                }
                RowList {
                    objectName: "scheduleList"
                    width: column.innerWidth
                    model: scroller.content.schedule
                    delegate: ItemRow {
                        required property var modelData
                        required index
                        objectName: "scheduleRow_" + index
                        leftPadding: 0
                        divided: true
                        title: modelData.title
                        subtitle: modelData.subtitle
                        leading: modelData.leading
                        trailing: modelData.trailing
                        tappable: modelData.tappable
                    }
                }

                RowList {
                    objectName: "linkList"
                    width: column.innerWidth
                    model: scroller.content.links
                    delegate: ItemRow {
                        required property var modelData
                        required index
                        objectName: "linkRow_" + index
                        leftPadding: 0
                        divided: true
                        title: modelData.title
                        trailing: modelData.trailing
                        tappable: modelData.tappable
                        onTapped: race.activate(modelData)
                    }
                }
            }
        }
    }
}
