# The races section: the calendar, a race's page and its participants.
list(APPEND KESTROWAN_APP_SOURCES
  races/RaceRows.cpp races/RaceRows.h
  races/RaceContent.cpp races/RaceContent.h
  races/RaceCalendar.cpp races/RaceCalendar.h
)
list(APPEND KESTROWAN_APP_QML
  races/RacesPage.qml
  races/RaceDetail.qml
  races/ParticipantsPage.qml
)
