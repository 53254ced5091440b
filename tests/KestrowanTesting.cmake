# Qt Test, Qt Quick, QCoro and nlohmann::json are parsed once for all the tests:
# parsing them was about half of each test's compile time. Every test is
# compiled with this target's Qt modules, so that all of them can use its
# precompiled header (it is valid only for the same QT_*_LIB definitions).
add_library(kestrowan_test_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/support/TestHeaders.cpp)
target_link_libraries(kestrowan_test_headers PUBLIC
  Qt6::Test Qt6::Core Qt6::Gui Qt6::Network Qt6::DBus Qt6::Concurrent Qt6::Qml Qt6::Quick QCoro6::Core)
set_target_properties(kestrowan_test_headers PROPERTIES QT_TESTCASE_BUILDDIR ".")
# Qt Test defines each test's source folder, which differs from test to test and
# would void the header; the tests find their files through TestPaths instead.
# A test that cannot use the header fails to build rather than parsing it all.
target_compile_options(kestrowan_test_headers PUBLIC -UQT_TESTCASE_SOURCEDIR -Winvalid-pch)
target_precompile_headers(kestrowan_test_headers PRIVATE
  <QTest> <QSignalSpy> <QObject> <QString> <QVariant> <QUrl> <QPointer> <QProcess> <QFile>
  <QGuiApplication> <QQuickWindow> <QQuickItem> <QQmlProperty> <QQmlApplicationEngine>
  <QCoroTask> <nlohmann/json.hpp>
  <optional> <memory> <vector> <functional> <string>
)

# kestrowan_add_test(NAME SOURCES ... [LIBRARIES ...] [GUI] [WIDGETS] [LABELS ...])
#
# A Qt Test executable registered with CTest. GUI tests (label "gui") run in a
# real window, each on an X display of its own (tests/support/own-display);
# ./test runs the whole suite under xvfb-run inside a private D-Bus session. Every
# test knows where the source tree is, and where screenshots go (TestPaths.h).
function(kestrowan_add_test name)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  qt_add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestrowan_test_headers kestrowan_test_paths ${ARG_LIBRARIES})
  # With Qt Widgets, Qt Test's headers read differently (QTEST_MAIN makes a
  # QApplication): such a test parses them itself.
  if(NOT ARG_WIDGETS)
    target_precompile_headers(${name} REUSE_FROM kestrowan_test_headers)
  endif()
  # Qt Test compiles the build folder into every test's main; a fixed value keeps
  # the object the same in every clone (the tests find their files through TestPaths).
  set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR ".")
  set(labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND labels gui)
    # Each window test on a display of its own: side by side on one display,
    # their windows took each other's keyboard focus.
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own-display $<TARGET_FILE:${name}>)
    # Qt Quick's own raster renderer: under Xvfb the alternative is Mesa's
    # software OpenGL, which redraws the whole window for every frame and took
    # twice the processor time for the same tests. The package check starts the
    # built program on OpenGL. A window test takes from a quarter of a minute to
    # a minute, the others seconds: the cost starts the long ones first, also in
    # a fresh clone that has no measured times yet.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QUICK_BACKEND=software COST 30)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()
