// Put before every source that clang compiles against libstdc++ 12 (see
// ClangOverLibstdcxx.cmake beside this file).
//
// libstdc++ 12 marks std::get_temporary_buffer deprecated, as C++17 does, and
// then calls it itself in std::_Temporary_buffer, which std::stable_sort and
// std::stable_partition use. g++ says nothing about a system header's own
// code; clang reports the call at every instantiation, which -Werror turns
// into an error in every source that sorts stably. libstdc++ 13 silences it
// in the header itself; here the header is read once, first, with that one
// warning off, and clang keeps that setting for the lines of the header, so
// later instantiations say nothing while a deprecated call in our own code
// is still an error.
#pragma once
#include <version>
#if defined(__clang__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE < 13
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#include <bits/stl_tempbuf.h>
#pragma clang diagnostic pop
#endif
