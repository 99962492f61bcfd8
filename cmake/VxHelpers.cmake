# Build helpers shared by every folder.

# vx_add_folder_sources(target dir...): every .cpp/.c directly in each folder joins the target.
function(vx_add_folder_sources target)
  foreach(dir ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    target_sources(${target} PRIVATE ${sources})
  endforeach()
endfunction()

# vx_add_test(LABEL label [NAME name] [LIBS lib...] [SOURCES file...]):
# a GoogleTest program from every .cpp in the calling folder (or the given sources); each
# test case becomes a CTest test carrying the label. Tests learn where things are from
# VX_TEST_BIN_DIR (products), VX_TEST_SOURCE_DIR (this repository) and VX_TEST_SHARED_DIR.
function(vx_add_test)
  cmake_parse_arguments(T "" "LABEL;NAME" "LIBS;SOURCES" ${ARGN})
  if(NOT T_NAME)
    set(T_NAME test_${T_LABEL})
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${T_NAME} PRIVATE ${VX_WARNINGS})
  target_compile_definitions(${T_NAME} PRIVATE
    VX_TEST_BIN_DIR="${VX_BIN_DIR}"
    VX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VX_TEST_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared"
    VX_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 600)
endfunction()

# vx_add_fuzzer(NAME name LABEL label SOURCE file [LIBS lib...] [CORPUS dir]):
# with FUZZ=ON a libFuzzer program; always a replay program that runs the committed corpus
# (every file in CORPUS) through the same LLVMFuzzerTestOneInput as a CTest test.
function(vx_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;LABEL;SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${F_NAME}_replay ${F_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
  set_target_properties(${F_NAME}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME}_replay PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${F_NAME}_replay PRIVATE ${VX_WARNINGS})
  if(F_CORPUS)
    add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME}_replay ${F_CORPUS})
    set_tests_properties(${F_NAME}_corpus PROPERTIES LABELS ${F_LABEL} TIMEOUT 600)
  endif()
  if(FUZZ)
    add_executable(${F_NAME} ${F_SOURCE})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endif()
endfunction()

# vx_add_bench(NAME name SOURCES file... [LIBS lib...]): a Google Benchmark program in bench/bin.
function(vx_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${B_NAME} PRIVATE ${VX_WARNINGS})
  target_compile_definitions(${B_NAME} PRIVATE
    VX_TEST_BIN_DIR="${VX_BIN_DIR}"
    VX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VX_TEST_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared"
    VX_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
endfunction()
