# runedeep_test(NAME <name> SOURCES ... [LIBS ...] [TIMEOUT s] [GAME_MAIN])
# One GoogleTest binary per source folder, registered with CTest under its own name. GAME_MAIN
# gives it the game tests' main, which connects the folders as the game does first.
function(runedeep_test)
  cmake_parse_arguments(T "GAME_MAIN" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_GAME_MAIN)
    add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/GameTestMain.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "RUNEDEEP_SOURCE_DIR=${CMAKE_SOURCE_DIR};RUNEDEEP_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()

# runedeep_game_tests(<folder>): the test binary of a game folder, tests/<folder>/*.cpp.
function(runedeep_game_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  runedeep_test(NAME test_${folder} GAME_MAIN SOURCES ${sources} LIBS runedeep_game_whole runedeep_testsupport ${ARGN})
endfunction()

# runedeep_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in build/bin.
function(runedeep_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# runedeep_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target. Without libFuzzer it links a
# small driver that replays the files given on its command line, and CTest replays the
# target's seed corpus (fuzz/<folder>/corpus/<name>) so the decoders stay covered in CI.
function(runedeep_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(RUNEDEEP_LIBFUZZER)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(EXISTS ${corpus})
    add_test(NAME ${name}_replay COMMAND ${name} ${corpus})
  endif()
endfunction()
