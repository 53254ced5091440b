list(APPEND KESTROWAN_APP_QML account/AccountPage.qml)
