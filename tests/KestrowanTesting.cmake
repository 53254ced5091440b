# kestrowan_add_test(NAME SOURCES ... [LIBRARIES ...] [GUI] [LABELS ...])
#
# A Qt Test executable registered with CTest. GUI tests (label "gui") run in a
# real window, each on an X display of its own (tests/support/own-display);
# ./test runs the whole suite under xvfb-run inside a private D-Bus session. Every
# test knows where the source tree is, and where screenshots go (TestPaths.h).
function(kestrowan_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  qt_add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test kestrowan_test_paths ${ARG_LIBRARIES})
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
