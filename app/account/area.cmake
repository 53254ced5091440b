# The account section: sign-in by e-mail code, the profile, the registrations
# and sign-out.
list(APPEND KESTROWAN_APP_SOURCES
  account/AccountContent.cpp account/AccountContent.h
  account/AccountPageState.cpp account/AccountPageState.h
)
list(APPEND KESTROWAN_APP_QML account/AccountPage.qml)
