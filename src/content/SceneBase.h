#pragma once

// The objects each scene starts from, before the other content adds its own:
//   "Boot"         TimeManager and the GameGPSLoader wired to it
//   "Loading"      a LoadManager
//   "Hub", "SampleScene"  object "Manager" with the GameManager, a Currency object, the
//                  SoundManager (the game manager above all must exist before anything else)
class SceneBase {
public:
    static void BuildBoot();
    static void BuildLoading();
    // The objects the hub and the battle share: the game manager, the balances and the sound.
    static void BuildManagers();
};
