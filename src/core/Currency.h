#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

// Every balance the player owns. Each change writes the new balance to the save store and saves
// the profile at once; a Currency object placed in a scene re-reads all balances when created.
class Currency : public Component {
    struct Statics {
        float gold { 0 };
        int gems { 0 };
        int runeUpgrade { 0 };
        int spareParts { 0 };
        int legEssence { 0 };
        std::array<int, 3> Rune { 0, 0, 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline float& gold = statics.gold;
    static inline int& gems = statics.gems;
    static inline int& runeUpgrade = statics.runeUpgrade;
    static inline int& spareParts = statics.spareParts;
    static inline int& legEssence = statics.legEssence;
    // Rune counts by kind: 0 Rare, 1 Epic, 2 Legendary; stored as "Rune0" to "Rune2".
    static inline std::array<int, 3>& Rune = statics.Rune;

    static void PlusGold(float val);
    static void MinusGold(float val);
    static void PlusGems(int val);
    static void MinusGems(int val);
    static void PlusRuneUpgrade(int val);
    static void MinusRuneUpgrade(int val);
    static void PlusSpare(int val);
    static void MinusSpare(int val);
    static void PlusEssence(int val);
    static void MinusEssence(int val);
    // With `save` false the count changes in memory only (a rune picked for the next stage);
    // a later call with `save` true stores whatever the count is then.
    static void PlusRune(int id, int val, bool save);
    static void MinusRune(int id, int val, bool save);
    // Re-reads gold and gems after something wrote them straight into the store.
    static void FlushUI();
    // Reads every balance from the store, each with its current value as default.
    static void Load();

    static std::string RuneKey(int id) { return "Rune" + std::to_string(id); }

    void Awake() override { Load(); }
};
