# The files section: reading an activity file from the disk, its figures, the
# route sketch and the power chart.
list(APPEND KESTROWAN_APP_SOURCES
  files/FileFigures.cpp files/FileFigures.h
  files/RideTexts.cpp files/RideTexts.h
  files/StrokeRaster.cpp files/StrokeRaster.h
  files/RoutePainter.cpp files/RoutePainter.h
  files/PowerPainter.cpp files/PowerPainter.h
  files/PowerMarker.cpp files/PowerMarker.h
  files/ChannelPainter.cpp files/ChannelPainter.h
  files/ChannelMarker.cpp files/ChannelMarker.h
  files/FilesPageState.cpp files/FilesPageState.h
  files/ActivityDrawings.cpp files/ActivityDrawings.h
)
list(APPEND KESTROWAN_APP_QML
  files/FilesPage.qml
  files/FigureTile.qml
  files/PowerChartMarker.qml
  files/DrawingFailure.qml
  files/RideRows.qml
  files/SectionCaption.qml
)
list(APPEND KESTROWAN_APP_LIBRARIES kestrowan_activity)
