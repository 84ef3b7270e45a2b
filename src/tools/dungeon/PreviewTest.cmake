# Runs the preview tool the way a level designer does and checks what it prints.

function(run out)
  execute_process(COMMAND ${TOOL} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_rc "${rc}" PARENT_SCOPE)
endfunction()

# One 5 x 5 room: walls and corners around slots, the start centre in the middle.
run(single --seed 4 --rooms 1 --min-size 5 --max-size 6)
string(CONCAT expected
  "+#####+\n"
  "#.....#\n"
  "#.....#\n"
  "#..S..#\n"
  "#.....#\n"
  "#.....#\n"
  "+#####+\n")
string(FIND "${single}" "${expected}" at)
if(NOT single_rc EQUAL 0 OR NOT at EQUAL 0)
  message(FATAL_ERROR "single room map is wrong (rc ${single_rc}):\n${single}")
endif()

# The same seed gives the same text, JSON and picture.
foreach(mode text json)
  if(mode STREQUAL json)
    set(flag --json)
  else()
    set(flag)
  endif()
  run(a --seed 77 --rooms 8 --min-size 12 --max-size 14 --margin 6 --room-margin 6 ${flag} --png ${OUT}/a.png)
  run(b --seed 77 --rooms 8 --min-size 12 --max-size 14 --margin 6 --room-margin 6 ${flag} --png ${OUT}/b.png)
  if(NOT a_rc EQUAL 0 OR NOT a STREQUAL b)
    message(FATAL_ERROR "${mode} output differs between two runs with one seed (rc ${a_rc})")
  endif()
  file(SHA256 ${OUT}/a.png pa)
  file(SHA256 ${OUT}/b.png pb)
  if(NOT pa STREQUAL pb)
    message(FATAL_ERROR "the pictures of two runs with one seed differ")
  endif()
endforeach()
string(JSON rooms LENGTH "${a}" rooms)
string(JSON first GET "${a}" tiles 0 code)
if(NOT rooms EQUAL 8 OR NOT first EQUAL 4)
  message(FATAL_ERROR "JSON has ${rooms} rooms, first tile code ${first}")
endif()

# A populated stage: same seed, same stage; an arena stage has two rooms and no chests.
run(s1 --seed 5 --stage 7 --json)
run(s2 --seed 5 --stage 7 --json)
if(NOT s1_rc EQUAL 0 OR NOT s1 STREQUAL s2)
  message(FATAL_ERROR "--stage output differs between two runs with one seed (rc ${s1_rc})")
endif()
run(arena --seed 5 --stage 7 --arena --json)
string(JSON rooms LENGTH "${arena}" rooms)
string(JSON chests ERROR_VARIABLE none GET "${arena}" stage placed chest)
string(JSON boss GET "${arena}" stage placed boss)
if(NOT rooms EQUAL 2 OR none STREQUAL "NOTFOUND" OR NOT boss EQUAL 1)
  message(FATAL_ERROR "arena stage: ${rooms} rooms, chests '${chests}', boss ${boss}")
endif()

# A bad parameter is refused with a message and a failing status.
run(bad --rooms 0)
if(bad_rc EQUAL 0)
  message(FATAL_ERROR "--rooms 0 was accepted")
endif()
