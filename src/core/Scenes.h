#pragma once

#include <string>

// The game's scenes and the objects that the scene flow needs in them. Each scene is registered
// here with its base objects; other content adds its own objects afterwards with
// SceneManager::AddBuilderStep(Scenes::Hub, ...) from a Content installer of order 200 or more,
// so that the base objects (the game manager above all) already exist when it runs.
//
//   "Boot"         first scene of the build: TimeManager and the GameGPSLoader wired to it
//   "Loading"      the interstitial every scene change passes through: a LoadManager
//   "Hub"          object "Manager" with the GameManager, a Currency object, the SoundManager
//   "SampleScene"  every battle stage: the same three
//   "Init"         a scene in which the equipment store does not start a dungeon; empty here
class Scenes {
public:
    static constexpr const char* Boot = "Boot";
    static constexpr const char* Loading = "Loading";
    static constexpr const char* Hub = "Hub";
    static constexpr const char* SampleScene = "SampleScene";
    static constexpr const char* Init = "Init";

    // The template of the player unit that the game manager respawns.
    static constexpr const char* PlayerPrefab = "Player";

    // Registers the five scenes (once per process; Content::Install calls it).
    static void Register();
};
