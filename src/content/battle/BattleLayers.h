#pragma once

// The physics layers of a battle and which of them meet. The hero and its facing boxes, the
// enemies, and the spells and arrows each have a layer; walls, doors, pickups and everything
// else stay on the default layer 0.
//
// Contacts: enemies report contacts only to the hero and to spells (an enemy's own scripts
// care about nothing else, and nothing else cares about enemies), and spells not to spells.
// Bodies: the hero and the enemies push each other apart, and enemies keep a small gap
// between themselves (battle.json "bodies"); walls block them all.
class BattleLayers {
public:
    static constexpr int Default = 0;
    static constexpr int Hero = 8;
    static constexpr int Enemy = 9;
    static constexpr int Spell = 10;

    // Sets the engine's layer tables for battles.
    static void Install();
};
