import QtQuick
import QtQuick.Controls
import Kestrowan

// One object of the service on a detail page: a progress indicator while it is
// requested, the error panel with retry when that failed, and the caller's
// `contentComponent` (reading `view.content`) once it has come.
Item {
    id: frame
    objectName: "remoteViewFrame"

    property KestrowanApi api
    property string kind
    property string identifier
    property Component contentComponent

    readonly property alias view: view

    RemoteView {
        id: view
        api: frame.api
        kind: frame.kind
        identifier: frame.identifier
    }

    BusyIndicator {
        objectName: "remoteProgress"
        Accessible.name: "Загрузка"
        anchors.centerIn: parent
        visible: view.status === RemoteView.Loading
        running: visible
    }

    ErrorPanel {
        anchors.centerIn: parent
        visible: view.status === RemoteView.Failed
        message: view.errorMessage
        onRetry: view.reload()
    }

    Loader {
        objectName: "remoteContent"
        anchors.fill: parent
        active: view.status === RemoteView.Loaded
        sourceComponent: frame.contentComponent
    }
}
