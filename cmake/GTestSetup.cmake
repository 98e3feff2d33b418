# Native builds use Debian's libgtest-dev; cross builds compile the googletest
# sources that Debian's googletest package ships, with the same compiler.
if(CMAKE_CROSSCOMPILING)
  set(QUENDRIX_GTEST_SRC "/usr/src/googletest" CACHE PATH "googletest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUENDRIX_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # A thread-safe googletest on Windows starts a watcher thread the first
  # time a thread touches its thread-local state (a SCOPED_TRACE, a failure,
  # a skip). Where i386 programs run through qemu-user, all guest threads
  # share one GDT, and wine keeps each thread's TEB (and glibc its TLS) in a
  # GDT entry: once that second thread exists, the first signal or exception
  # in the test thread moves it onto the watcher's TEB, and the test crashes
  # or hangs. So the 32-bit tests build googletest without threads; its
  # Windows death tests still need the handle class it then leaves out.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_definitions(gtest PUBLIC GTEST_IS_THREADSAFE=0)
    target_compile_options(gtest PRIVATE
      -include ${PROJECT_SOURCE_DIR}/tests/support/gtest_autohandle_win.h)
  endif()
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
