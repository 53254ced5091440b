# The shared views: the paged list, the remote loader, the page furniture and the
# registry through which screen areas plug their rows and pages into them.
list(APPEND KESTROWAN_APP_SOURCES
  widgets/Row.cpp widgets/Row.h
  widgets/ScreenRegistry.cpp widgets/ScreenRegistry.h
  widgets/DateLabel.cpp widgets/DateLabel.h
  widgets/ErrorMessage.cpp widgets/ErrorMessage.h
  widgets/LinkResolution.cpp widgets/LinkResolution.h
  widgets/LinkOpener.cpp widgets/LinkOpener.h
  widgets/TextLines.cpp widgets/TextLines.h
  widgets/ContentList.cpp widgets/ContentList.h
  widgets/RemoteView.cpp widgets/RemoteView.h
)
set_source_files_properties(widgets/Navigation.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND KESTROWAN_APP_QML
  widgets/PageTitle.qml
  widgets/ErrorPanel.qml
  widgets/DetailPage.qml
  widgets/ItemRow.qml
  widgets/RowList.qml
  widgets/CopyMenu.qml
  widgets/SelectableText.qml
  widgets/SnackBar.qml
  widgets/Navigation.qml
  widgets/ContentListView.qml
  widgets/RemoteViewFrame.qml
)
