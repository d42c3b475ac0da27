# cmake -DLIBRARY=<shared library> -DHEADER=<C header> -P check_exports.cmake
#
# Fails unless the functions that LIBRARY exports are exactly those that HEADER marks with an
# export macro (MORV_..._EXPORT): nothing of the library's C++ side is reachable from outside, and
# every entry of the C interface is there.
find_program(MORV_NM NAMES nm REQUIRED)
execute_process(COMMAND ${MORV_NM} -D --defined-only --format=posix ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
  # "name type value size": functions and data.
  if(line MATCHES "^([^ ]+) [TtDdBbRrVWiu] ")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
# The linker's own marks of the sections, in every library.
list(REMOVE_ITEM exported _init _fini _edata _end __bss_start)
list(SORT exported)

file(READ ${HEADER} header)
string(REGEX MATCHALL "MORV_[A-Z_]+_EXPORT[^;(]*[ *](Morv[A-Za-z0-9_]+)\\(" marked "${header}")
set(declared)
foreach(entry IN LISTS marked)
  string(REGEX REPLACE ".*[ *](Morv[A-Za-z0-9_]+)\\($" "\\1" name "${entry}")
  list(APPEND declared ${name})
endforeach()
list(SORT declared)

if(NOT declared)
  message(FATAL_ERROR "${HEADER} marks no function for export")
endif()
if(NOT exported STREQUAL declared)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${declared})
  set(missing ${declared})
  list(REMOVE_ITEM missing ${exported})
  list(JOIN extra "\n  " extra)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${LIBRARY} exports what ${HEADER} doesn't declare:\n  ${extra}\n"
                      "and lacks what it declares:\n  ${missing}")
endif()
list(LENGTH declared count)
message(STATUS "${LIBRARY} exports exactly the ${count} functions of ${HEADER}")
