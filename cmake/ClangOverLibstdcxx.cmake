# clang over libstdc++: every source starts with libstdcxx-tempbuf.h, which
# keeps one of libstdc++ 12's own deprecation warnings out of -Werror (the
# header says why). Included by the main project and by the fuzz targets'.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/libstdcxx-tempbuf.h")
endif()
