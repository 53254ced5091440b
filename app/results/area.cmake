list(APPEND KESTROWAN_APP_QML results/ResultsPage.qml results/RacersPage.qml)
