list(APPEND KESTROWAN_APP_QML files/FilesPage.qml)
