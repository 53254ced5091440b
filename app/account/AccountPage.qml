import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The account section: a progress indicator while the stored session is
// restored, then the two-step sign-in form or, once signed in, the profile with
// its buttons and the list of registrations. Every rule lives in AccountPageState;
// this file only lays out what it gives.
Item {
    id: page
    objectName: "AccountPage"

    property KestrowanApi api
    // Set when a code has been sent; the code field takes the focus as soon as it
    // can (it is disabled until the action has ended).
    property bool focusCodeWhenIdle: false


    AccountPageState {
        id: account
        objectName: "accountState"
        api: page.api
        onCodeRequested: page.focusCodeWhenIdle = true
        onStateChanged: {
            if (page.focusCodeWhenIdle && !account.busy && account.codeSent) {
                page.focusCodeWhenIdle = false
                codeField.forceActiveFocus()
            }
        }
    }

    function submitForm() {
        account.submit()
    }

    BusyIndicator {
        objectName: "restoreProgress"
        anchors.centerIn: parent
        visible: !account.ready
        running: visible
        Accessible.name: "Загрузка"
        Accessible.role: Accessible.Indicator
    }

    // The failure of a next page is shown beside "ЗАГРУЗИТЬ ЕЩЁ", at the end of
    // the page: scroll there once the panel has taken its place, which is only
    // known when the column has been laid out again (its height changes). When
    // the window has no room for both (a large zoom), the panel's top comes first.
    Connections {
        target: account
        function onStateChanged() {
            if (account.nextPageFailed)
                revealNextPageError.restart()
        }
    }
    Connections {
        target: scroller
        function onContentHeightChanged() {
            if (account.nextPageFailed)
                revealNextPageError.restart()
        }
    }
    Timer {
        id: revealNextPageError
        interval: 0
        onTriggered: scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                              nextPageError.y - Theme.px(8)))
    }

    Flickable {
        id: scroller
        objectName: "accountScroller"
        anchors.fill: parent
        visible: account.ready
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

            // The sign-in form.
            PageTitle {
                objectName: "signInTitle"
                width: column.innerWidth
                visible: !account.signedIn
                title: "Мой аккаунт"
                subtitle: "Войдите по почте, чтобы увидеть свои заявки и профиль."
            }

            Column {
                objectName: "signInForm"
                visible: !account.signedIn
                width: Math.min(Theme.px(480), column.innerWidth)
                spacing: Theme.px(12)

                Label {
                    objectName: "emailLabel"
                    width: parent.width
                    visible: !account.profilePending
                    text: "Электронная почта"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(13)
                    font.weight: 800
                    color: Theme.ink
                    Accessible.ignored: true
                }
                TextField {
                    id: emailField
                    objectName: "emailField"
                    width: parent.width
                    visible: !account.profilePending
                    enabled: !account.codeSent && !account.busy
                    text: account.emailText
                    onTextEdited: account.emailText = text
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    focus: true
                    onAccepted: page.submitForm()
                    Accessible.name: "Электронная почта"
                    Accessible.role: Accessible.EditableText
                }

                Label {
                    objectName: "sentToLine"
                    width: parent.width
                    visible: account.codeSent && !account.profilePending
                    text: "Код отправлен на " + account.sentEmail + ". Он действует 10 минут."
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(15)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.fine(15 * 1.4)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    Accessible.name: text
                    Accessible.role: Accessible.StaticText
                }
                Label {
                    objectName: "codeLabel"
                    width: parent.width
                    visible: account.codeSent && !account.profilePending
                    text: "Код из письма"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(13)
                    font.weight: 800
                    color: Theme.ink
                    Accessible.ignored: true
                }
                TextField {
                    id: codeField
                    objectName: "codeField"
                    width: parent.width
                    visible: account.codeSent && !account.profilePending
                    enabled: !account.busy
                    maximumLength: 6
                    text: account.codeText
                    onTextEdited: account.codeText = text
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    onAccepted: page.submitForm()
                    Accessible.name: "Код из письма"
                    Accessible.role: Accessible.EditableText
                }

                Label {
                    objectName: "profilePendingLine"
                    width: parent.width
                    visible: account.profilePending
                    text: "Вход выполнен, но профиль не загрузился. Загрузите его ещё раз — новый код не нужен."
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(15)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.fine(15 * 1.4)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    Accessible.name: text
                    Accessible.role: Accessible.StaticText
                }

                Button {
                    objectName: "mainButton"
                    width: parent.width
                    highlighted: true
                    enabled: !account.busy
                    text: account.busy ? "ПОДОЖДИТЕ…"
                        : account.profilePending ? "ЗАГРУЗИТЬ ПРОФИЛЬ"
                        : account.codeSent ? "ВОЙТИ" : "ПОЛУЧИТЬ КОД"
                    onClicked: page.submitForm()
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                Button {
                    objectName: "changeAddressButton"
                    width: parent.width
                    visible: account.codeSent && !account.profilePending
                    enabled: !account.busy
                    flat: true
                    text: "Изменить адрес / запросить код заново"
                    onClicked: {
                        account.changeAddress()
                        emailField.forceActiveFocus()
                    }
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                // A session that cannot be used (the profile keeps failing) can
                // still be given up, and a new sign-in started.
                Button {
                    objectName: "pendingSignOutButton"
                    width: parent.width
                    visible: account.profilePending
                    enabled: !account.busy
                    flat: true
                    text: "Выйти и войти заново"
                    onClicked: account.act(AccountPageState.SignOut)
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                Label {
                    objectName: "formError"
                    width: parent.width
                    visible: account.hasError
                    text: account.errorMessage
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.px(15)
                    font.weight: 800
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.fine(15 * 1.4)
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    Accessible.name: text
                    Accessible.role: Accessible.AlertMessage
                }
            }

            // The signed-in overview.
            PageTitle {
                objectName: "accountTitle"
                width: column.innerWidth
                visible: account.signedIn
                title: account.title
                subtitle: account.subtitle
            }

            Flow {
                objectName: "accountButtons"
                width: column.innerWidth
                visible: account.signedIn
                spacing: Theme.px(12)

                Button {
                    objectName: "profileButton"
                    visible: account.hasProfilePage
                    highlighted: true
                    text: "МОЙ ПРОФИЛЬ"
                    onClicked: Navigation.openDestination(page, page.api, account.profileDestination)
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                Button {
                    objectName: "settingsButton"
                    text: "НАСТРОЙКИ НА САЙТЕ"
                    icon.source: Icons.url("open_in_new")
                    onClicked: Navigation.openLink(page, "/account")
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                Button {
                    objectName: "refreshButton"
                    enabled: !account.busy
                    text: "ОБНОВИТЬ"
                    onClicked: account.act(AccountPageState.Refresh)
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
                Button {
                    objectName: "signOutButton"
                    enabled: !account.busy
                    text: "ВЫЙТИ"
                    onClicked: account.act(AccountPageState.SignOut)
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                }
            }

            Label {
                objectName: "registrationsHeading"
                width: column.innerWidth
                visible: account.signedIn
                text: "МОИ ЗАЯВКИ"
                textFormat: Text.PlainText
                font.family: Theme.displayFont
                font.pixelSize: Theme.px(30)
                font.weight: Font.Bold
                color: Theme.ink
                Accessible.name: text
                Accessible.role: Accessible.Heading
            }

            ProgressBar {
                objectName: "busyBar"
                width: column.innerWidth
                height: Theme.px(4)
                visible: account.signedIn && account.busy
                indeterminate: true
                Accessible.name: "Загрузка"
                Accessible.role: Accessible.ProgressBar
            }

            ErrorPanel {
                objectName: "accountErrorPanel"
                visible: account.signedIn && account.hasError && !account.nextPageFailed
                message: account.errorMessage
                onRetry: account.act(AccountPageState.Refresh)
            }

            Label {
                objectName: "noRegistrations"
                width: column.innerWidth
                visible: account.signedIn && account.showsEmptyText
                text: "Пока нет заявок на гонки."
                textFormat: Text.PlainText
                font.pixelSize: Theme.px(15)
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                Accessible.name: text
                Accessible.role: Accessible.StaticText
            }

            RowList {
                objectName: "registrationList"
                width: column.innerWidth
                visible: account.signedIn
                model: account.registrationRows
                delegate: ItemRow {
                    required property var modelData
                    required index
                    objectName: "registrationRow_" + index
                    leftPadding: 0
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailing: modelData.trailing
                    tappable: modelData.tappable
                    onTapped: Navigation.openDestination(page, page.api, modelData.destination)
                    Accessible.name: modelData.title + ", " + modelData.subtitle
                    Accessible.role: Accessible.ListItem
                }
            }

            // A next page that did not come: its failure beside the button that
            // asked for it, and its retry asks for the same page again.
            ErrorPanel {
                id: nextPageError
                objectName: "nextPageErrorPanel"
                visible: account.signedIn && account.nextPageFailed
                message: account.errorMessage
                onRetry: account.act(AccountPageState.LoadMore)
            }

            Button {
                objectName: "loadMoreButton"
                visible: account.signedIn && account.hasNextPage
                enabled: !account.busy
                text: "ЗАГРУЗИТЬ ЕЩЁ"
                onClicked: account.act(AccountPageState.LoadMore)
                Accessible.name: text
                Accessible.role: Accessible.Button
            }
        }
    }
}
