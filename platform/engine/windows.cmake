# The engine's parts that a Windows build needs outside Qt (included by cmake/windows.cmake): the
# monitor DPI and the program's names; and tests of the application module's export marks.
set(MORV_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The monitor DPI of an HMONITOR.
add_library(morv_monitor_dpi STATIC ${MORV_ENGINE_DIR}/monitor_dpi.h
                                    ${MORV_ENGINE_DIR}/monitor_dpi_win.cpp)
target_include_directories(morv_monitor_dpi PUBLIC ${MORV_ENGINE_DIR})
target_link_libraries(morv_monitor_dpi PUBLIC shcore PRIVATE morv_warnings)

# The names in the running program's version block, for Qt's organisation and application names.
add_library(morv_program_names STATIC ${MORV_ENGINE_DIR}/program_names.h
                                      ${MORV_ENGINE_DIR}/program_names_win.cpp)
target_include_directories(morv_program_names PUBLIC ${MORV_ENGINE_DIR})
target_link_libraries(morv_program_names PUBLIC version PRIVATE morv_warnings)

add_executable(morv_monitor_dpi_probe ${MORV_ENGINE_DIR}/testing/monitor_dpi_probe.cpp)
target_link_libraries(morv_monitor_dpi_probe PRIVATE morv_monitor_dpi morv_warnings)

# A stand-in application module with the module's export marks, in data\ as the real one.
add_library(morv_test_app_module MODULE ${MORV_ENGINE_DIR}/testing/test_app_module.cpp)
target_include_directories(morv_test_app_module PRIVATE ${MORV_ENGINE_DIR})
target_link_libraries(morv_test_app_module PRIVATE morv_warnings)
set_target_properties(morv_test_app_module PROPERTIES OUTPUT_NAME app
                      LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/data)

# With the host's resources, so that the running program has morvhost.exe's version block.
morv_add_gtest(morv_engine_win_test
  SOURCES ${MORV_ENGINE_DIR}/monitor_dpi_win_test.cpp
          ${MORV_ENGINE_DIR}/engine_app_binding_win_test.cpp
          ${MORV_ENGINE_DIR}/program_names_win_test.cpp $<TARGET_OBJECTS:morv_host_resources>
  LIBS morv_program_names morv_win_test_support)
target_include_directories(morv_engine_win_test PRIVATE ${MORV_ENGINE_DIR})
add_dependencies(morv_engine_win_test morv_monitor_dpi_probe morv_test_app_module morvhost
                 morv_test_engine)
# It changes the system's scale setting, which the host's program tests rely on.
set_tests_properties(morv_engine_win_test PROPERTIES RESOURCE_LOCK wine_scale_setting)
