# What each layer may include, held by the build (docs/layout.md says what each target exposes).
#
# Our own headers are reached only through the public folders of the targets a target links, so a
# crossing to another layer's internals finds no file. System headers are another matter: gRPC,
# SQLite and the native window systems install theirs where every compiler looks. For a layer that
# must never use them, morv_forbid_system_headers writes a folder of stand-ins, one for each of
# those headers, that stop the compile with the reason; the layer puts that folder ahead of every
# other.
#
# morv_add_crossing_check proves it: a test compiles, with the compile command of one of the
# layer's own sources (from compile_commands.json), a file that includes an allowed header (which
# must compile) and then one that includes each forbidden header (which must fail for want of it,
# or on its stand-in).

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(MORV_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# morv_forbid_system_headers(<layer> <what> REASON <text> [HEADERS <path>...] [TREES <folder>...])
# Adds to ${MORV_LAYERS_DIR}/<layer>/ stand-ins for the system's headers <path> (found in an
# include folder of the compiler's or not, as windows.h on Linux) and for every header under the
# system's <folder>s, each of which stops the compile: "<layer>/ never includes <what>
# (<header>): <text>".
function(morv_forbid_system_headers layer what)
  cmake_parse_arguments(ARG "" "REASON" "HEADERS;TREES" ${ARGN})
  set(folder ${MORV_LAYERS_DIR}/${layer})
  get_property(started GLOBAL PROPERTY MORV_FORBIDDEN_${layer})
  if(NOT started)
    file(REMOVE_RECURSE ${folder})
    set_property(GLOBAL PROPERTY MORV_FORBIDDEN_${layer} TRUE)
  endif()
  set(headers ${ARG_HEADERS})
  foreach(root IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    foreach(tree IN LISTS ARG_TREES)
      if(IS_DIRECTORY ${root}/${tree})
        file(GLOB_RECURSE found RELATIVE ${root} ${root}/${tree}/*)
        list(APPEND headers ${found})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  foreach(header IN LISTS headers)
    file(WRITE ${folder}/${header}
         "#error \"${layer}/ never includes ${what} (${header}): ${ARG_REASON}\"\n")
  endforeach()
endfunction()

# morv_add_crossing_check(<name> FORBIDDEN <header>... [STAND_INS <name>]
#                         SOURCES <file> <allowed header> [<file> <allowed header>]...)
# A test: with the compile command of each <file>, its allowed header compiles and no FORBIDDEN
# header does. Headers are named as an #include names them: engine.h, grpcpp/grpcpp.h.
function(morv_add_crossing_check name)
  cmake_parse_arguments(ARG "" "STAND_INS" "FORBIDDEN;SOURCES" ${ARGN})
  set(probes ${CMAKE_CURRENT_BINARY_DIR}/crossings/${name})
  file(REMOVE_RECURSE ${probes})
  set(forbidden)
  set(number 0)
  foreach(header IN LISTS ARG_FORBIDDEN)
    math(EXPR number "${number} + 1")
    file(WRITE ${probes}/forbidden_${number}.cpp "#include \"${header}\"\n")
    list(APPEND forbidden "${probes}/forbidden_${number}.cpp=${header}")
  endforeach()
  set(sources)
  set(number 0)
  while(ARG_SOURCES)
    list(POP_FRONT ARG_SOURCES source allowed)
    cmake_path(ABSOLUTE_PATH source NORMALIZE)
    math(EXPR number "${number} + 1")
    file(WRITE ${probes}/allowed_${number}.cpp "#include \"${allowed}\"\n")
    list(APPEND sources "${source}=${probes}/allowed_${number}.cpp")
  endwhile()
  set(stand_ins "")
  if(ARG_STAND_INS)
    set(stand_ins ${MORV_LAYERS_DIR}/${ARG_STAND_INS})
  endif()
  add_test(NAME crossing_${name}
           COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
                   "-DSOURCES=${sources}" "-DFORBIDDEN=${forbidden}" -DSTAND_INS=${stand_ins}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_crossing.cmake)
  set_tests_properties(crossing_${name} PROPERTIES LABELS layers)
endfunction()
