import QtQuick
import Kestrowan
import KestrowanStyle

// A race's participants: the paged list with a search by name, and nothing else.
ContentListView {
    objectName: "ParticipantsPage"

    property string identifier

    topSpacing: Theme.px(16)
    path: Races.participantsPath(identifier)
    itemsKey: Races.participantsKey
    searchKey: Races.searchKey
    searchHint: "Имя участника"
    rowKind: "participant"
}
