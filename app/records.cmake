# The records layer: check-in records, the record store, the store session and the date format.
add_library(morv_app_records STATIC
  models/date_time.cpp models/date_time.h
  models/score_map.cpp models/score_map.h
  models/checkin_record.cpp models/checkin_record.h
  models/record_list.cpp models/record_list.h
  services/record_store.cpp services/record_store.h
  services/store_session.cpp services/store_session.h
  utils/date_format.cpp utils/date_format.h)
target_include_directories(morv_app_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(morv_app_records PUBLIC morv_preferences Qt6::Core QCoro6::Core
                                              nlohmann_json::nlohmann_json
                                       PRIVATE morv_json morv_warnings)

morv_add_gtest(morv_date_time_test SOURCES models/date_time_test.cpp LIBS morv_app_records)
morv_add_gtest(morv_checkin_record_test SOURCES models/checkin_record_test.cpp
               LIBS morv_app_records morv_json)
# Another instance on the same profile, for the record store's tests.
add_executable(morv_record_store_peer services/record_store_peer.cpp)
target_link_libraries(morv_record_store_peer PRIVATE morv_app_records morv_private_profile
                                                     morv_warnings)
set_target_properties(morv_record_store_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                        ${CMAKE_BINARY_DIR}/tests)

morv_add_gtest(morv_record_store_test SOURCES services/record_store_test.cpp LIBS morv_app_records)
target_compile_definitions(morv_record_store_test PRIVATE
                           MORV_RECORD_STORE_PEER="$<TARGET_FILE:morv_record_store_peer>")
add_dependencies(morv_record_store_test morv_record_store_peer)
morv_add_gtest(morv_store_session_test SOURCES services/store_session_test.cpp
               LIBS morv_app_records)
morv_add_gtest(morv_date_format_test SOURCES utils/date_format_test.cpp LIBS morv_app_records)
