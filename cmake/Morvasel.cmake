# morvasel_library(NAME SOURCES ... DEPS ...): one static library per room.
function(morvasel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# morvasel_test(NAME SOURCES ... DEPS ...): a GoogleTest binary that ctest runs.
function(morvasel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} morvasel_sanitizer_defaults GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1")
endfunction()

# morvasel_fuzzer(NAME SOURCES ... DEPS ... SEEDS DIR): a libFuzzer target, built only with
# MORVASEL_FUZZ (where the whole tree carries the fuzzer's instrumentation). It joins the `fuzzers`
# target and the list BUILD/fuzzers.txt ("name binary seed-folder" per line) that scripts/fuzz runs;
# DIR is a folder of seed inputs in the source tree, relative to the calling CMakeLists.txt.
function(morvasel_fuzzer name)
  if(NOT MORVASEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} morvasel_sanitizer_defaults)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY MORVASEL_FUZZERS
    "${name} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS}")
endfunction()
