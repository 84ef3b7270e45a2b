# runedeep_layer(<folder> [USES <folders>...] [LIBS <targets>...] [FLAT] [OWN_TARGETS | STANDALONE])
# One folder of src/ as a layer of the build (cmake/Layers.cmake declares them, bottom first).
# The folder's headers are reachable under "<folder>/..." only through its own include root,
# build/include/<id>/<folder>, a link to src/<folder>: a library sees its own root and those of
# the folders it USES, nothing else, so an include of any other folder does not compile.
#   plain        a static library runedeep_<name> of the folder's sources, subfolders included
#                (FLAT: its own files only, the subfolders being layers of their own; <name> is
#                the last part of the folder), linked PRIVATE to the libraries of its USES
#   OWN_TARGETS  the folder's own CMakeLists.txt builds its targets; they link the interface
#                target runedeep_<id>_layer, which carries the root and the USES
#   STANDALONE   declared for scripts/folder-graph only: a program of its own that uses no
#                folder of the game or the engine
#   PREBUILT     the library runedeep_<name> is already made, with its own sources (the browser
#                build's engine); it gets the folder's root and USES like a plain layer
function(runedeep_layer folder)
  cmake_parse_arguments(L "FLAT;OWN_TARGETS;STANDALONE;PREBUILT" "" "USES;LIBS" ${ARGN})
  get_property(declared GLOBAL PROPERTY RUNEDEEP_LAYERS)
  foreach(use ${L_USES})
    if(NOT use IN_LIST declared)
      message(FATAL_ERROR "cmake/Layers.cmake: ${folder} uses ${use}, which is not declared below it")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY RUNEDEEP_LAYERS ${folder})
  string(REPLACE "/" "_" id ${folder})
  set_property(GLOBAL PROPERTY RUNEDEEP_LAYER_USES_${id} ${L_USES})
  if(L_STANDALONE)
    return()
  endif()

  get_filename_component(name ${folder} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${id})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  set_property(GLOBAL PROPERTY RUNEDEEP_LAYER_ROOT_${id} ${root})

  set(use_targets)
  foreach(use ${L_USES})
    get_filename_component(use_name ${use} NAME)
    string(REPLACE "/" "_" use_id ${use})
    if(TARGET runedeep_${use_id}_layer)
      list(APPEND use_targets runedeep_${use_id}_layer)
    elseif(TARGET runedeep_${use_name})
      list(APPEND use_targets runedeep_${use_name})
    endif()
  endforeach()

  if(L_OWN_TARGETS)
    add_library(runedeep_${id}_layer INTERFACE)
    target_include_directories(runedeep_${id}_layer INTERFACE ${root})
    target_link_libraries(runedeep_${id}_layer INTERFACE ${use_targets} ${L_LIBS})
    return()
  endif()

  if(L_PREBUILT)
    if(NOT TARGET runedeep_${name})
      message(FATAL_ERROR "runedeep_layer(${folder} PREBUILT): no library runedeep_${name} was made first")
    endif()
  elseif(L_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(runedeep_${name} STATIC ${sources})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(runedeep_${name} STATIC ${sources})
  endif()
  target_include_directories(runedeep_${name} PUBLIC ${root})
  target_link_libraries(runedeep_${name} PRIVATE ${use_targets} PUBLIC ${L_LIBS})
  set_property(GLOBAL APPEND PROPERTY RUNEDEEP_LAYER_LIBRARIES runedeep_${name})
endfunction()

# runedeep_layer_probe(<folder> <header> [ALLOWED]): a CTest that compiles a file including
# <header> with exactly the include roots <folder>'s library sees. Without ALLOWED the compile
# must fail on that include (the build refuses an include against the layer order); with it, it
# must succeed, which shows the probe's own command line is sound.
function(runedeep_layer_probe folder header)
  cmake_parse_arguments(P "ALLOWED" "" "" ${ARGN})
  string(REPLACE "/" "_" id ${folder})
  get_property(declared GLOBAL PROPERTY RUNEDEEP_LAYERS)
  # The roots of the folder and of everything it uses, as its library gets them.
  set(flags)
  set(pending ${folder})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    string(REPLACE "/" "_" current_id ${current})
    get_property(root GLOBAL PROPERTY RUNEDEEP_LAYER_ROOT_${current_id})
    if(root)
      list(APPEND flags -I${root})
    endif()
    # Only the folder's own USES are its roots; theirs reach it only through its libraries'
    # PUBLIC include directories, which are their own roots again.
    if(current STREQUAL folder)
      get_property(uses GLOBAL PROPERTY RUNEDEEP_LAYER_USES_${current_id})
      list(APPEND pending ${uses})
    endif()
  endwhile()
  string(MAKE_C_IDENTIFIER "${folder}_${header}" probe)
  set(file ${CMAKE_BINARY_DIR}/layer_probes/${probe}.cpp)
  file(WRITE ${file} "#include \"${header}\"\n")
  set(test_name layers_${probe})
  add_test(NAME ${test_name} COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only ${flags} ${file})
  if(P_ALLOWED)
    set_tests_properties(${test_name} PROPERTIES LABELS layers)
  else()
    # The compiler's message names the header it cannot find (gcc: "No such file", clang: "file
    # not found"); any other failure does not count.
    set_tests_properties(${test_name} PROPERTIES LABELS layers
      PASS_REGULAR_EXPRESSION "${header}.*(No such file|not found)")
  endif()
endfunction()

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
  runedeep_test(NAME test_${folder} GAME_MAIN SOURCES ${sources} LIBS runedeep_game runedeep_testsupport ${ARGN})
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
