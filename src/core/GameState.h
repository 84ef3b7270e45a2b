#pragma once

#include <array>

// The numbers of the run that every subsystem reads: the stage levels, the arena flags, the
// runes armed for the next stage and the ability of the chosen stage's boss. The scene flow
// (flow/GameManager) and the hub's panels set them; the stage, the units and the loot read them.
class GameState {
    // Every field with its value at process start. A restart puts the whole record back, so a
    // field added here is reset with the others; code uses the names below.
    struct Statics {
        int lvlGeneral { 1 };
        int lvlMax { 1 };
        int respawnCount { 0 };
        bool isFirstEnter { true };
        std::array<bool, 3> isActiveRune { false, false, false };
        bool arena { false };
        int lvlArmor { 0 };
        int recordLvlArena { 1 };
        int curLvlArena { 0 };
        int idBoss { 3 };
        int valueBoss { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The current or last selected stage level; stored as "lvlGeneral".
    static inline int& lvlGeneral = statics.lvlGeneral;
    // The highest unlocked stage level; stored as "lvlMax".
    static inline int& lvlMax = statics.lvlMax;
    // Respawns used on the current stage.
    static inline int& respawnCount = statics.respawnCount;
    // The next game manager to be created performs the first-entry set-up.
    static inline bool& isFirstEnter = statics.isFirstEnter;
    // Rune switches chosen for the next normal stage: 0 rare, 1 epic, 2 legendary.
    static inline std::array<bool, 3>& isActiveRune = statics.isActiveRune;
    static inline bool& arena = statics.arena;
    // Item level used when arena loot is credited.
    static inline int& lvlArmor = statics.lvlArmor;
    // Best arena level; stored as "recordLvlArena".
    static inline int& recordLvlArena = statics.recordLvlArena;
    static inline int& curLvlArena = statics.curLvlArena;
    // The damage resistance of the selected stage level's boss (0 magic, 1 physical, 2 poison,
    // 3 none: BossTypeItem) and its percent, set by the stage panel for the boss to read.
    static inline int& idBoss = statics.idBoss;
    static inline int& valueBoss = statics.valueBoss;
};
