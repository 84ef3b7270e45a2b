# The browser build (cmake --preset web): the whole game as WebAssembly, linked against the
# libraries that scripts/web-deps builds from Debian's source packages, with the browser's
# services in place of the desktop's (src/platform/web) and its own entry point (src/app/web).

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(tomlplusplus CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(FastFloat CONFIG REQUIRED)
find_path(RUNEDEEP_NANOSVG_INCLUDE nanosvg/nanosvgrast.h REQUIRED)

# C++ exceptions are caught (the JSON and TOML parsers throw); the browser build has no threads.
# Emscripten's libc++ has coroutines only as <experimental/coroutine> (Coroutine.h picks it),
# which its clang calls deprecated at every coroutine.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The engine layer, less what only a desktop has: libcurl (the browser does HTTP), the Secret
# Service (the browser's storage holds the credentials) and librsvg (nanosvg draws the icons).
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/(CurlHttpClient|SecretCredentialStore|SpriteSvg)\\.cpp$")
file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(runedeep_platform STATIC ${PLATFORM_SOURCES} ${WEB_PLATFORM_SOURCES})
target_include_directories(runedeep_platform PRIVATE ${RUNEDEEP_NANOSVG_INCLUDE})
target_link_libraries(runedeep_platform PUBLIC
  OpenSSL::Crypto nlohmann_json::nlohmann_json spdlog::spdlog tomlplusplus::tomlplusplus
  CLI11::CLI11 FastFloat::fast_float SQLite::SQLite3 PNG::PNG)
set(RUNEDEEP_WEB_JS ${CMAKE_SOURCE_DIR}/src/platform/web/WebPlatform.js)
target_link_options(runedeep_platform INTERFACE "--js-library=${RUNEDEEP_WEB_JS}" -lidbfs.js)
set_property(TARGET runedeep_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS ${RUNEDEEP_WEB_JS})

# The SDL2 libraries of the browser, for the backend and the tests.
add_library(runedeep_web_sdl INTERFACE)
target_link_libraries(runedeep_web_sdl INTERFACE
  SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static)
file(GLOB SDL_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp)
add_library(runedeep_sdl STATIC ${SDL_SOURCES})
target_link_libraries(runedeep_sdl PUBLIC runedeep_web_sdl)

enable_testing()
include(cmake/Runedeep.cmake)
# The game's folders as the desktop has them; the two engine libraries above take their places.
include(cmake/Layers.cmake)
include(cmake/Translations.cmake)

# The fonts, preloaded at the paths the SDL backend opens them from on the desktop.
set(RUNEDEEP_WEB_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf
  /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf)
set(RUNEDEEP_WEB_FONTS_PRELOAD)
foreach(font ${RUNEDEEP_WEB_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "web: the font ${font} is missing (packages fonts-dejavu-core, fonts-league-spartan)")
  endif()
  list(APPEND RUNEDEEP_WEB_FONTS_PRELOAD "--preload-file=${font}@${font}")
endforeach()

add_subdirectory(src/app)
add_subdirectory(tests/web)
add_subdirectory(bench/web)

# The engine's own unit tests, as WebAssembly under node: the host's files through node
# (the tests read the source tree and write temporary files), and main's exit status as the
# process's.
# Node's own fetch would make this emscripten's loader fetch the .wasm by path, which fails.
add_link_options(-sNODERAWFS=1 -sEXIT_RUNTIME=1)
find_program(RUNEDEEP_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${RUNEDEEP_NODE};--no-experimental-fetch")
add_subdirectory(tests/support)
file(GLOB platform_tests CONFIGURE_DEPENDS tests/platform/*.cpp)
add_executable(test_platform ${platform_tests})
target_link_libraries(test_platform PRIVATE runedeep_platform runedeep_testsupport
  GTest::gtest GTest::gmock GTest::gtest_main)
set_target_properties(test_platform PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# Left out, for what WebAssembly has not: a writer killed in a child process and a crash's
# journal need fork(), the background writes a thread, and the damage tests find the pages to
# damage with SQLite's dbstat table, which the browser's SQLite is built without.
set(web_skipped_tests
  PreferencesTest.KilledWriterLeavesOldOrNewValue
  SqlitePreferencesTest.AKilledWriterLeavesTheEntriesOfOneMomentOfTheWrites
  SqlitePreferencesTest.AJournalLeftByACrashIsReplayedAndTheToolReadsItFromACopy
  SqlitePreferencesTest.BothWriteModesKeepEveryWriteAcrossReopen
  SqlitePreferencesTest.ADamagedFileIsSetAsideWholeAndWhatReadsIsRecovered
  SqlitePreferencesTest.TheToolReaderNeverWrites)
string(REPLACE ";" ":" web_skipped_tests "${web_skipped_tests}")
add_test(NAME test_platform COMMAND test_platform --gtest_brief=1 --gtest_filter=-${web_skipped_tests})
set_tests_properties(test_platform PROPERTIES TIMEOUT 300)
