# The game's texts in every language: po/<language>.po, compiled by Debian's msgfmt (whose
# --check refuses a translation whose places differ from its text's) and built into the content
# library, so that every build and test has them without looking for files.
find_program(RUNEDEEP_MSGFMT msgfmt REQUIRED)
file(GLOB runedeep_po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(runedeep_catalogue_args)
set(runedeep_mo_files)
foreach(po ${runedeep_po_files})
  get_filename_component(language ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/runedeep.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${RUNEDEEP_MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${language} catalogue")
  list(APPEND runedeep_mo_files ${mo})
  list(APPEND runedeep_catalogue_args "${language}=${mo}")
endforeach()
set(runedeep_catalogues_cpp ${CMAKE_BINARY_DIR}/generated/EmbeddedCatalogues.cpp)
string(REPLACE ";" "," runedeep_catalogue_list "${runedeep_catalogue_args}")
add_custom_command(OUTPUT ${runedeep_catalogues_cpp}
  COMMAND ${CMAKE_COMMAND} -DCATALOGUES=${runedeep_catalogue_list} -DOUT=${runedeep_catalogues_cpp}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
  DEPENDS ${runedeep_mo_files} ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
  COMMENT "Embedding the catalogues")
target_sources(runedeep_content PRIVATE ${runedeep_catalogues_cpp})
