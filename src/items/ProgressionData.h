#pragma once

#include <array>
#include <string>
#include <string_view>

// The numbers of the hub's progression that a designer tunes (data/progression.json): the
// quests' targets and rewards, the crafting prices and the upgrade chances and prices.
class ProgressionData {
public:
    static constexpr int QuestCount = 7;
    static constexpr int RarityCount = 4;

    struct Quest {
        float firstTarget { 1 };
        float reward { 0 };
        // A claim multiplies the target by `factor` when it is not 0, else adds `step`.
        float step { 0 };
        float factor { 0 };
    };
    // Price = base + perLevel x (highest stage level - 1).
    struct CraftPrice {
        int partsBase { 0 };
        int partsPerLevel { 0 };
        int goldBase { 0 };
        int goldPerLevel { 0 };
    };
    // Price = perLevel x item level + base.
    struct UpgradePrice {
        int runesPerLevel { 0 };
        int runesBase { 0 };
        int goldPerLevel { 0 };
        int goldBase { 0 };
    };

    std::array<Quest, QuestCount> quests {};
    std::array<CraftPrice, RarityCount> craft {};
    int legendaryEssence { 0 };
    std::array<UpgradePrice, RarityCount> upgrade {};
    int alwaysUpTo { 0 };
    int floor { 0 };
    // The next level of the passive skill "Extra Health" costs goldBase + goldPerLevel x its
    // level now.
    struct PassivePrice {
        int goldBase { 0 };
        int goldPerLevel { 0 };
    };
    PassivePrice passive {};

    // Reads data/progression.json. Every key is required; rarity entries are listed Common to
    // Legendary with their "rarity" names. On failure `error` names the key and `out` is left
    // as it was.
    static bool FromJson(std::string_view text, ProgressionData& out, std::string& error);

    // The game's numbers, installed by the content; all zero until then.
    static const ProgressionData& Main();
    static void SetMain(const ProgressionData& data);
};
