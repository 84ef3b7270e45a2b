#pragma once

#include <string>
#include <vector>

class GameObject;

// The HUD that the hub and the battle share: the sound manager object with its three sources
// and clips, the sprite catalogue, the top bar with balances and the alert line, and in the hub
// the menu of feature buttons with their notification dots.
//
// Widget names (under the scene's "Canvas"), for panels and the tutorial to find:
//   TopBar/Gold/GoldText, TopBar/Gems/GemText    balances (hub only)
//   TextAllert                                   the alert line
//   HubMenu/<button>                             the hub's feature buttons, see MenuButtons()
//   HubMenu/<button>/Notif                       notification dots of BtnSkills, BtnInventory, BtnQuests
class HubHud {
public:
    struct MenuButton {
        std::string name;   // object name under HubMenu
        std::string label;
        std::string panel;  // the object the button shows, found by name when pressed
    };

    // The hub's feature buttons in the order of the hub tour.
    static const std::vector<MenuButton>& MenuButtons();
    // Points a menu button at the panel object a later part builds (by object name).
    static void SetPanel(const std::string& button, const std::string& panel);

    // Shows the panel of a menu button with the menu sound; logs when the scene has none yet.
    static void OpenPanel(const std::string& button);

    // Effects, loop and music as sources of their own, so that what plays where can be told
    // apart.
    static constexpr const char* EffectsSource = "AudioSource";
    static constexpr const char* LoopSource = "AudioSourceLoop";
    static constexpr const char* MusicSource = "AudioSourceMusic";

    // The scene's objects; each runs as a builder step of "Hub" and "SampleScene".
    static void BuildSound();
    static void BuildSprites();
    static void BuildMenu();
    static void BuildTopBar();
};
