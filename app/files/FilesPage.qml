import QtQuick

// This section's screen arrives with its own work; until then it is empty.
Item {
    objectName: "FilesPage"
}
