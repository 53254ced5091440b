# The application root, the navigation shell and the pieces of the look that are
# not controls of the style (icons, the typeface, segmented buttons, dividers).
list(APPEND KESTROWAN_APP_SOURCES
  shell/AppEntry.cpp shell/AppEntry.h
  shell/ApiType.h
  shell/KestrowanAppState.cpp shell/KestrowanAppState.h
  shell/DesktopShellState.cpp shell/DesktopShellState.h
  shell/SystemAppearance.cpp shell/SystemAppearance.h
  shell/WindowActions.cpp shell/WindowActions.h
)
# On Linux the desktop's light/dark preference comes from the desktop portal over D-Bus.
if(UNIX AND NOT APPLE)
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  list(APPEND KESTROWAN_APP_LIBRARIES Qt6::DBus)
  target_compile_definitions(kestrowan_app PUBLIC KESTROWAN_DESKTOP_PORTAL=1)
endif()
set_source_files_properties(shell/Icons.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND KESTROWAN_APP_QML
  shell/KestrowanApp.qml
  shell/DesktopShell.qml
  shell/SidePanel.qml
  shell/BottomNavigationBar.qml
  shell/ThemeButton.qml
  shell/KeyboardShortcuts.qml
  shell/AppMenuBar.qml
  shell/AppIcon.qml
  shell/SegmentedButton.qml
  shell/Divider.qml
  shell/Icons.qml
)
file(GLOB shell_icons RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/shell/icons/*.svg)
list(APPEND KESTROWAN_APP_RESOURCES
  shell/fonts/Oswald-Regular.ttf shell/fonts/Oswald-Bold.ttf
  ${shell_icons}
)
list(APPEND KESTROWAN_APP_LIBRARIES kestrowan_api)
