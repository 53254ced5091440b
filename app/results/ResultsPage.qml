import QtQuick
import Kestrowan

// This section's screen arrives with its own work; until then it is empty.
Item {
    objectName: "ResultsPage"
    property KestrowanApi api
}
