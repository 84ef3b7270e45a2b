# The browser build's toolchain: Debian's emscripten, and the libraries that scripts/web-deps
# built for WebAssembly from Debian's source packages (found in its cache folder).

set(_runedeep_emscripten "$ENV{EMSCRIPTEN}")
if(NOT _runedeep_emscripten)
  set(_runedeep_emscripten /usr/share/emscripten)
endif()
if(NOT EXISTS "${_runedeep_emscripten}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "web: emscripten is not installed (no ${_runedeep_emscripten}); run scripts/web-deps")
endif()
include("${_runedeep_emscripten}/cmake/Modules/Platform/Emscripten.cmake")

# Emscripten's JavaScript passes need Debian's node modules (acorn), which a node from another
# source does not look for: every configure check and every link gets their folder.
set(_runedeep_node_path /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" MATCHES "^/usr/share/nodejs")
  set(_runedeep_node_path "/usr/share/nodejs:$ENV{NODE_PATH}")
endif()
set(ENV{NODE_PATH} "${_runedeep_node_path}")
set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=${_runedeep_node_path}")
set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${_runedeep_node_path}")

# The libraries' folder: given, or asked of scripts/web-deps (which names it after its own
# pins and the compiler, so an old cache is never picked up by mistake).
if(NOT RUNEDEEP_WEB_PREFIX AND DEFINED ENV{RUNEDEEP_WEB_PREFIX})
  set(RUNEDEEP_WEB_PREFIX "$ENV{RUNEDEEP_WEB_PREFIX}")
endif()
if(NOT RUNEDEEP_WEB_PREFIX)
  execute_process(
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/web-deps" --print-prefix
    OUTPUT_VARIABLE RUNEDEEP_WEB_PREFIX
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _runedeep_rc)
  if(NOT _runedeep_rc EQUAL 0)
    message(FATAL_ERROR "web: scripts/web-deps --print-prefix failed")
  endif()
endif()
if(NOT EXISTS "${RUNEDEEP_WEB_PREFIX}/manifest.txt")
  message(FATAL_ERROR "web: the WebAssembly libraries are not built (${RUNEDEEP_WEB_PREFIX}); "
                      "run scripts/web-deps first")
endif()
set(RUNEDEEP_WEB_PREFIX "${RUNEDEEP_WEB_PREFIX}" CACHE PATH "The WebAssembly libraries built by scripts/web-deps")
# Checks that CMake compiles in scratch projects read this file again; they get the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RUNEDEEP_WEB_PREFIX)

# Only this folder and emscripten's system root are searched, so nothing of the host leaks in;
# this folder first, since the system root has stand-ins that name emscripten's own SDL2 port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${RUNEDEEP_WEB_PREFIX}")
