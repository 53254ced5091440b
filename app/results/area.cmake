# The results and racers sections: the results catalogue, protocol and archive
# pages, result tables, the racer catalogue and racer pages.
list(APPEND KESTROWAN_APP_SOURCES
  results/ResultsCatalogue.cpp results/ResultsCatalogue.h
  results/ProtocolContent.cpp results/ProtocolContent.h
  results/ResultRow.cpp results/ResultRow.h
  results/RacerCatalogue.cpp results/RacerCatalogue.h
  results/RacerContent.cpp results/RacerContent.h
  results/Results.cpp results/Results.h
)
list(APPEND KESTROWAN_APP_QML
  results/ResultsPage.qml
  results/ProtocolDetail.qml
  results/ArchiveDetail.qml
  results/TableRows.qml
  results/ResultRows.qml
  results/ResultCellsDialog.qml
  results/RacersPage.qml
  results/RacerDetail.qml
)
