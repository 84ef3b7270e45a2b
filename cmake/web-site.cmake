# Writes the browser build's site into SITE: the game's script, wasm and data (from GAME) and
# the page's script and style (from PAGE) under names that carry the first 16 hex digits of
# their SHA-256, each beside its gzip and brotli forms, and index.html naming them. A browser
# may keep a hashed file for good; only index.html is asked for again each time. Files of
# earlier builds are removed.
#
# cmake -DGAME=DIR -DPAGE=DIR -DSITE=DIR -DGZIP=gzip [-DBROTLI=brotli] -P web-site.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var GAME PAGE SITE GZIP)
  if(NOT ${var})
    message(FATAL_ERROR "web-site.cmake: ${var} is not set")
  endif()
endforeach()

# Beside FILE: FILE.gz and FILE.br, unless they are there already (a hashed name never changes
# its contents). Brotli is optional: without it the server sends gzip.
function(compress file)
  if(NOT EXISTS ${file}.gz)
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "web-site.cmake: gzip ${file} failed")
    endif()
  endif()
  if(BROTLI AND NOT EXISTS ${file}.br)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "web-site.cmake: brotli ${file} failed")
    endif()
  endif()
endfunction()

set(kept)
# SOURCE copied to SITE/<stem>.<hash>.<ext>; the name in OUT_VAR.
function(hashed source out_var)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "web-site.cmake: ${source} is missing")
  endif()
  file(SHA256 ${source} sum)
  string(SUBSTRING ${sum} 0 16 short)
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "^([^.]+)\\.(.*)$" "\\1.${short}.\\2" target ${name})
  if(NOT EXISTS ${SITE}/${target})
    file(COPY_FILE ${source} ${SITE}/${target}.tmp)
    file(RENAME ${SITE}/${target}.tmp ${SITE}/${target})
  endif()
  compress(${SITE}/${target})
  set(${out_var} ${target} PARENT_SCOPE)
  set(kept ${kept} ${target} ${target}.gz ${target}.br PARENT_SCOPE)
endfunction()

hashed(${GAME}/runedeep.js GAME_JS)
hashed(${GAME}/runedeep.wasm WASM)
hashed(${GAME}/runedeep.data DATA)
hashed(${PAGE}/runedeep-page.js PAGE_JS)
hashed(${PAGE}/runedeep.css CSS)

# index.html last, so that it never names a file that is not there yet.
configure_file(${PAGE}/index.html ${SITE}/index.html.tmp @ONLY)
file(RENAME ${SITE}/index.html.tmp ${SITE}/index.html)
file(REMOVE ${SITE}/index.html.gz ${SITE}/index.html.br)
compress(${SITE}/index.html)

# What earlier builds left under other hashes.
file(GLOB old ${SITE}/runedeep.*.* ${SITE}/runedeep-page.*.*)
foreach(path ${old})
  get_filename_component(name ${path} NAME)
  # CMake's expressions have no {n} counts: sixteen hex digits spelled out.
  string(REPEAT "[0-9a-f]" 16 hex16)
  if(name MATCHES "^runedeep(-page)?\\.${hex16}\\." AND NOT name IN_LIST kept)
    file(REMOVE ${path})
  endif()
endforeach()
