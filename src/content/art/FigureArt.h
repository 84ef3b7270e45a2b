#pragma once

#include "platform/SpriteLibrary.h"

#include <string>
#include <vector>

// The figures of the battle as pixel art from data/art/figures: the body every figure shares,
// each kind's palette and own parts, what the figures wear (gear.txt) and how they move
// (poses.json). Frames are drawn when first asked for, under these names:
//
//   battle/hero/<view>/<animation>/<frame>          the hero's body
//   battle/enemy/<Kind>/<view>/<animation>/<frame>  an enemy kind, with its own weapon
//   battle/boss/<ability>/<view>/<animation>/<frame> the boss (ability 0 magic, 1 physical,
//                                                   2 poison, 3 none: the colour of its eyes,
//                                                   crest and blade)
//   items/rig/<item>/<view>/<animation>/<frame>     a worn item, in the same frame
//
// view is 0 front, 1 back, 2 left, 3 right; the names without the animation part are the idle
// frame, for whatever asks for a still picture.
class FigureArt {
public:
    static constexpr int Width = 32;
    static constexpr int Height = 44;

    struct Animation {
        std::string name;
        int frames { 0 };
        // Seconds per frame; 0 stretches the frames over the clip that plays them.
        float seconds { 0 };
    };
    static const std::vector<Animation>& Animations();
    static const Animation* FindAnimation(const std::string& name);
    // The figure kinds drawn from files ("hero", "skeleton", ... "boss").
    static std::vector<std::string> Kinds();

    // A body frame: kind as in the file names; ability only for the boss.
    static SpriteImage Body(
        const std::string& kind, int view, const std::string& animation, int frame, int ability = 3);
    // A worn item's frame ("Sword1", "Helmet2", ...), in its rarity colour.
    static SpriteImage Gear(
        const std::string& look, int rarity, int view, const std::string& animation, int frame);
    // A worn item's frame by the item's key (its id or sprite id); empty for no catalogue item.
    static SpriteImage GearOf(const std::string& key, int view, const std::string& animation, int frame);
    // Problems found in the figure files (bad rows, unknown letters, missing parts), for tests.
    static std::vector<std::string> Problems();
    static void Register();
};
