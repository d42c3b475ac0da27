# The application's own files on Windows, without Qt (included by cmake/windows.cmake): the
# system's part of platform/files, which the Qt part (private_files.cpp) turns into its interface.
set(MORV_FILES_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(morv_native_files STATIC
  ${MORV_FILES_DIR}/native_files.h ${MORV_FILES_DIR}/native_files.cpp
  ${MORV_FILES_DIR}/internal/native_support.h ${MORV_FILES_DIR}/native_files_win.cpp)
target_include_directories(morv_native_files PUBLIC ${MORV_FILES_DIR}/..)
target_link_libraries(morv_native_files PRIVATE morv_warnings)

add_executable(morv_lock_holder_probe ${MORV_FILES_DIR}/testing/lock_holder_probe.cpp)
target_link_libraries(morv_lock_holder_probe PRIVATE morv_native_files morv_warnings)
target_link_options(morv_lock_holder_probe PRIVATE -municode)

morv_add_gtest(morv_files_win_test
  SOURCES ${MORV_FILES_DIR}/native_files_win_test.cpp ${MORV_FILES_DIR}/mapped_view_test.cpp
  LIBS morv_native_files morv_win_test_support)
add_dependencies(morv_files_win_test morv_lock_holder_probe)
# Wine writes a program's files with the Unix write() of its own process, so a file-size limit on
# that process cuts a write short as a full disk does (tools/wine.sh sets it, and the test reads it
# back).
set_tests_properties(morv_files_win_test PROPERTIES ENVIRONMENT MORV_WINE_FILE_SIZE_LIMIT=8388608)
