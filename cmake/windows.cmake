# The Windows build: a cross build with mingw-w64 whose tests run under Wine.
#
# This machine has no Qt 6 and no gRPC for Windows, so only what needs neither is built: the
# Windows host (host/windows) with its resources, and the Windows forms of what the engine, the
# application module and the plug-ins need outside Qt (the monitor DPI, the secure random source,
# the application's own files and the mapped file, the libraries loaded on first use with their
# export marks and file names, the Firestore backend's loader and the roots its TLS trusts). The
# tests run them against stand-ins of ours that have the real interfaces: an engine library, the
# plug-ins, the modules and the window manager's library. All of it lands in tests/: nothing here
# is a program to ship.

enable_language(RC)
set(CMAKE_AUTOMOC OFF)

set(MORV_WIN_TESTS_DIR ${CMAKE_BINARY_DIR}/tests)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR})
# morvengine.dll, not libmorvengine.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        WINVER=0x0A00)

# GoogleTest from Debian's sources, built with the same compiler.
set(MORV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${MORV_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing from ${MORV_GOOGLETEST_SOURCE}: "
                      "run tools/install-deps.sh (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

enable_testing()

# Every test program runs under Wine in a session of its own: a private prefix, a virtual display
# and a wineserver that lives for the whole test run (tools/wine.sh).
set(MORV_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
set(MORV_WINE_SCRIPT ${PROJECT_SOURCE_DIR}/tools/wine.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${MORV_WINE_SCRIPT} run ${MORV_WINE_STATE})
add_test(NAME wine_session_start COMMAND bash ${MORV_WINE_SCRIPT} start ${MORV_WINE_STATE})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
add_test(NAME wine_session_stop COMMAND bash ${MORV_WINE_SCRIPT} stop ${MORV_WINE_STATE})
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

# morv_add_gtest(<name> SOURCES ... LIBS ...): one GoogleTest program, run under Wine as one ctest
# test (every start of a program under Wine costs about half a second, so cases aren't run apart).
function(morv_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS} morv_warnings)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${MORV_WIN_TESTS_DIR})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                                          LABELS "wine;${ARG_LABELS}")
endfunction()
