# The engine's parts that a Windows build needs outside Qt (included by cmake/windows.cmake): the
# monitor DPI, the program's names and the libraries loaded on first use; and tests of the
# application module's export marks.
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

# The marks and file names of our libraries whose entries are looked up by name.
add_library(morv_module_entry INTERFACE ${MORV_ENGINE_DIR}/module_entry.h)
target_include_directories(morv_module_entry INTERFACE ${MORV_ENGINE_DIR})

# Our libraries loaded on first use, from the folder of the binary that asks for them.
add_library(morv_lazy_library STATIC ${MORV_ENGINE_DIR}/lazy_library.h
  ${MORV_ENGINE_DIR}/lazy_library.cpp ${MORV_ENGINE_DIR}/lazy_library_win.cpp)
target_include_directories(morv_lazy_library PUBLIC ${MORV_ENGINE_DIR})
target_link_libraries(morv_lazy_library PUBLIC morv_module_entry PRIVATE morv_warnings)

# What the test loads: one library of each name beside it, one in lazy\ beside a library that
# loads it, and decoys in decoy\ (the working folder and the PATH of the test).
foreach(mark program module decoy)
  add_library(morv_lazy_target_${mark} MODULE ${MORV_ENGINE_DIR}/testing/lazy_target_module.cpp)
  target_compile_definitions(morv_lazy_target_${mark} PRIVATE MORV_TEST_MODULE_MARK="${mark}")
  target_link_libraries(morv_lazy_target_${mark} PRIVATE morv_warnings)
  set_target_properties(morv_lazy_target_${mark} PROPERTIES OUTPUT_NAME morv_lazy_target)
endforeach()
set_target_properties(morv_lazy_target_module PROPERTIES
                      LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/lazy)
set_target_properties(morv_lazy_target_decoy PROPERTIES
                      LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/decoy)
add_library(morv_lazy_stray_decoy MODULE ${MORV_ENGINE_DIR}/testing/lazy_target_module.cpp)
target_compile_definitions(morv_lazy_stray_decoy PRIVATE MORV_TEST_MODULE_MARK="decoy")
target_link_libraries(morv_lazy_stray_decoy PRIVATE morv_warnings)
set_target_properties(morv_lazy_stray_decoy PROPERTIES OUTPUT_NAME morv_lazy_stray
                      LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/decoy)
add_library(morv_lazy_user MODULE ${MORV_ENGINE_DIR}/testing/lazy_user_module.cpp)
target_link_libraries(morv_lazy_user PRIVATE morv_lazy_library morv_warnings)
set_target_properties(morv_lazy_user PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/lazy)

morv_add_gtest(morv_lazy_library_win_test
  SOURCES ${MORV_ENGINE_DIR}/lazy_library_win_test.cpp
          ${MORV_ENGINE_DIR}/lazy_library_errors_test.cpp
  LIBS morv_lazy_library morv_win_test_support)
add_dependencies(morv_lazy_library_win_test morv_lazy_target_program morv_lazy_target_module
                 morv_lazy_target_decoy morv_lazy_stray_decoy morv_lazy_user)

# Stand-ins for the libraries loaded on first use that need Qt for Windows, under their real names.
set(MORV_LOADED_MODULES morvbarchart barchart morvprintpreview printing morvlocalstore cloud)
set(MORV_LOADED_MODULE_TARGETS)
set(number 1)
while(MORV_LOADED_MODULES)
  list(POP_FRONT MORV_LOADED_MODULES module folder)
  add_library(morv_test_${module} MODULE ${MORV_ENGINE_DIR}/testing/test_loaded_modules.cpp)
  target_include_directories(morv_test_${module} PRIVATE ${PROJECT_SOURCE_DIR}/platform/${folder})
  target_compile_definitions(morv_test_${module} PRIVATE MORV_TEST_MODULE=${number})
  target_link_libraries(morv_test_${module} PRIVATE morv_module_entry morv_warnings)
  set_target_properties(morv_test_${module} PROPERTIES OUTPUT_NAME ${module})
  list(APPEND MORV_LOADED_MODULE_TARGETS morv_test_${module})
  math(EXPR number "${number} + 1")
endwhile()

morv_add_gtest(morv_module_entry_win_test SOURCES ${MORV_ENGINE_DIR}/module_entry_win_test.cpp
               LIBS morv_lazy_library)
target_include_directories(morv_module_entry_win_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/barchart
                           ${PROJECT_SOURCE_DIR}/platform/printing ${PROJECT_SOURCE_DIR}/platform/cloud)
add_dependencies(morv_module_entry_win_test ${MORV_LOADED_MODULE_TARGETS})
