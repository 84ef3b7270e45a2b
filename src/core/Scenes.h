#pragma once

#include <string>

// The names of the game's scenes (the content builds them, content/InstallContent.cpp):
//
//   "Boot"         first scene of the build: loads the profile and goes to the hub
//   "Loading"      the interstitial every scene change passes through
//   "Hub"          the hub with its panels
//   "SampleScene"  every battle stage
//   "Init"         a scene in which the equipment store does not start a dungeon
class Scenes {
public:
    static constexpr const char* Boot = "Boot";
    static constexpr const char* Loading = "Loading";
    static constexpr const char* Hub = "Hub";
    static constexpr const char* SampleScene = "SampleScene";
    static constexpr const char* Init = "Init";

    // The template of the player unit that the game manager respawns.
    static constexpr const char* PlayerPrefab = "Player";
};
