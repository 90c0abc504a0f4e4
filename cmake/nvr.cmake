# Helpers shared by every folder's CMakeLists.txt.

# Adds every immediate sub-folder of the current folder that has a
# CMakeLists.txt, so new modules never need an edit of a shared file.
function(nvr_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Options of the test programs' own code. In the sanitizer trees it is
# compiled without optimisation (the libraries it tests keep theirs):
# optimising the expansions of the test macros under the sanitizers took a
# third of the AddressSanitizer tree's compile, and the tests spend their
# time in the libraries and in waits, not in their own code.
function(nvr_test_code_options target)
  if(NVR_SANITIZE STREQUAL "address" OR NVR_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# nvr_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable, run by CTest as one test. When NVR_TEST_LABEL
# is set, tests without that label are not created at all.
add_custom_target(nvr_all_tests)
function(nvr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT NVR_TEST_LABEL STREQUAL "" AND NOT NVR_TEST_LABEL IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock nvr_test_main Threads::Threads)
  nvr_test_code_options(${name})
  target_precompile_headers(${name} REUSE_FROM nvr_test_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  add_dependencies(nvr_all_tests ${name})
endfunction()

# nvr_add_bench(<name> SOURCES ... [LIBS ...]): one Google Benchmark program.
add_custom_target(nvr_all_bench)
function(nvr_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main Threads::Threads)
  add_dependencies(nvr_all_bench ${name})
endfunction()

# nvr_add_fuzzer(<name> SOURCES ... [LIBS ...] [DICT <file>])
# One libFuzzer program (fuzz builds only), written to <build>/fuzz/bin with
# its dictionary beside it as <name>.dict. The program also writes its seed
# corpus when NVR_FUZZ_WRITE_SEEDS names a folder (fuzz/common/fuzz_util.h).
add_custom_target(nvr_all_fuzzers)
function(nvr_add_fuzzer name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS" ${ARGN})
  if(NOT NVR_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/common/fuzz_util.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/common)
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  if(F_DICT)
    configure_file(${F_DICT} ${CMAKE_BINARY_DIR}/fuzz/bin/${name}.dict COPYONLY)
  endif()
  add_dependencies(nvr_all_fuzzers ${name})
endfunction()
