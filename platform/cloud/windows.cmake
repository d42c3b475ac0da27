# The cloud layer's parts that a Windows build needs outside Qt and gRPC (included by
# cmake/windows.cmake).
set(MORV_CLOUD_DIR ${CMAKE_CURRENT_LIST_DIR})

# Loading the Firestore backend's library on first use, from the program's own folder.
add_library(morv_firestore_loader STATIC
  ${MORV_CLOUD_DIR}/firestore_loader.h ${MORV_CLOUD_DIR}/firestore_loader.cpp)
target_include_directories(morv_firestore_loader PUBLIC ${MORV_CLOUD_DIR})
target_link_libraries(morv_firestore_loader PRIVATE morv_lazy_library morv_warnings)

# Stand-ins for the backend's library: one beside the probe, one decoy that is never to be taken.
foreach(mark beside decoy)
  add_library(morv_test_firestore_${mark} MODULE
              ${MORV_CLOUD_DIR}/testing/test_firestore_module.cpp)
  target_include_directories(morv_test_firestore_${mark} PRIVATE ${MORV_CLOUD_DIR})
  target_compile_definitions(morv_test_firestore_${mark} PRIVATE MORV_TEST_MODULE_MARK="${mark}")
  target_link_libraries(morv_test_firestore_${mark} PRIVATE morv_module_entry morv_warnings)
  set_target_properties(morv_test_firestore_${mark} PROPERTIES OUTPUT_NAME morvfirestore)
endforeach()
set_target_properties(morv_test_firestore_decoy PROPERTIES
                      LIBRARY_OUTPUT_DIRECTORY ${MORV_WIN_TESTS_DIR}/decoy)

add_executable(morv_firestore_loader_probe ${MORV_CLOUD_DIR}/testing/firestore_loader_probe.cpp)
target_link_libraries(morv_firestore_loader_probe PRIVATE morv_firestore_loader morv_warnings)
target_link_options(morv_firestore_loader_probe PRIVATE -municode)

morv_add_gtest(morv_firestore_loader_win_test
  SOURCES ${MORV_CLOUD_DIR}/firestore_loader_win_test.cpp LIBS morv_module_entry morv_win_test_support)
target_include_directories(morv_firestore_loader_win_test PRIVATE ${MORV_CLOUD_DIR})
add_dependencies(morv_firestore_loader_win_test morv_firestore_loader_probe
                 morv_test_firestore_beside morv_test_firestore_decoy)

# The roots that the system trusts, for the backend's TLS.
add_library(morv_system_roots STATIC
  ${MORV_CLOUD_DIR}/firestore/system_roots.h ${MORV_CLOUD_DIR}/firestore/system_roots_win.cpp
  ${MORV_CLOUD_DIR}/firestore/internal/certificate_store_win.h)
target_include_directories(morv_system_roots PUBLIC ${MORV_CLOUD_DIR}/firestore)
target_link_libraries(morv_system_roots PUBLIC crypt32 PRIVATE morv_warnings)

morv_add_gtest(morv_system_roots_win_test
  SOURCES ${MORV_CLOUD_DIR}/firestore/system_roots_win_test.cpp LIBS morv_system_roots)
