# Native builds use Debian's libgtest-dev; cross builds compile the googletest
# sources that Debian's googletest package ships, with the same compiler.
if(CMAKE_CROSSCOMPILING)
  set(QUENDRIX_GTEST_SRC "/usr/src/googletest" CACHE PATH "googletest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QUENDRIX_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
