# The folders of src/ as layers, bottom first. A folder may include the headers of the folders
# it USES and of no other: its library sees only those include roots, so an include against
# this order does not compile, and scripts/folder-graph (a CTest) checks the sources against the
# same list. A folder reaches one above it only through core's event channel (core/Events.h) or
# an interface that the higher folder installs. The README's Layout section explains the order;
# keep the two in step.

# The engine: objects, frame loop, physics, UI model and services. It knows no game folder.
# The browser build (cmake/web.cmake) makes both engine libraries itself, from other sources
# and libraries, before it comes here.
if(EMSCRIPTEN)
  runedeep_layer(platform FLAT PREBUILT)
  runedeep_layer(platform/sdl USES platform PREBUILT)
else()
  runedeep_layer(platform FLAT
    LIBS OpenSSL::Crypto nlohmann_json::nlohmann_json spdlog::spdlog tomlplusplus::tomlplusplus
         CLI11::CLI11 FastFloat::fast_float SQLite::SQLite3 CURL::libcurl PNG::PNG PkgConfig::LIBSECRET
         PkgConfig::RSVG Threads::Threads)
  # The SDL2 backend, the only folder that sees SDL.
  runedeep_layer(platform/sdl USES platform LIBS PkgConfig::SDL2)
endif()

# The game, from what everything shares up to the scenes that put it together.
runedeep_layer(core USES platform)
runedeep_layer(online USES core platform)
runedeep_layer(combat USES core platform)
runedeep_layer(items USES combat online core platform)
runedeep_layer(dungeon USES items combat core platform)
runedeep_layer(flow USES dungeon items combat online core platform)
runedeep_layer(progression USES flow items combat online core platform)
runedeep_layer(ads USES progression flow items online core platform)
runedeep_layer(content USES ads progression flow dungeon items combat online core platform)

# The programs on top.
runedeep_layer(app OWN_TARGETS
  USES content ads progression flow dungeon items combat online core platform platform/sdl)
runedeep_layer(tools OWN_TARGETS USES app content dungeon items core platform)
runedeep_layer(server STANDALONE)

# The whole game, for the programs, tests and benchmarks that use all of it; the SDL backend only
# for those that draw with it.
add_library(runedeep_game INTERFACE)
get_property(game_libraries GLOBAL PROPERTY RUNEDEEP_LAYER_LIBRARIES)
list(REMOVE_ITEM game_libraries runedeep_sdl)
target_link_libraries(runedeep_game INTERFACE ${game_libraries})
