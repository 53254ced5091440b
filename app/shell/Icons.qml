pragma Singleton
import QtQuick

// Where the bundled outlined icons live.
QtObject {
    function url(name) {
        return "qrc:/qt/qml/Kestrowan/shell/icons/" + name + ".svg"
    }
}
