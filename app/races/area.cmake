list(APPEND KESTROWAN_APP_QML races/RacesPage.qml)
