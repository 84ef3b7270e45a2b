#pragma once

#include "platform/Component.h"

#include <array>
#include <string>

class Button;
class GameObject;
class Text;

// The hub's crafting panel: the player picks an item kind and a rarity, sees the price in spare
// parts and gold (and legendary essence for Legendary) and the level range, and crafts an item
// of that kind and rarity at a random level near the highest stage level reached.
class PanelCraft : public Component {
public:
    static constexpr int None = 999;
    static constexpr int KindCount = 5;
    static constexpr int RarityCount = 4;
    static constexpr int LegendaryIndex = 3;

private:
    struct Statics {
        int idArmor { PanelCraft::None };
        int idRarity { PanelCraft::None };
        int curLvl { 1 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The chosen kind (0 Helmet, 1 Armor, 2 Sword, 3 Bow, 4 Shield) and rarity index (0 Common
    // to 3 Legendary); None while not chosen.
    static inline int& idArmor = statics.idArmor;
    static inline int& idRarity = statics.idRarity;
    // The level of the item being crafted.
    static inline int& curLvl = statics.curLvl;

    std::string armorType;
    std::string armorRarity;
    // Crafted levels are minLvl to maxLvl - 1.
    int minLvl { 1 };
    int maxLvl { 2 };
    int priceParts { 0 };
    int priceGold { 0 };
    int priceEssence { 0 };

    GameObject* Panel { nullptr };
    std::array<GameObject*, KindCount> checkMarks {};
    std::array<GameObject*, RarityCount> rarityFrames {};
    Text* textDescr { nullptr };
    Button* btnCraft { nullptr };
    Text* textPrice { nullptr };
    Text* textGold { nullptr };
    Button* btnLegCraft { nullptr };
    Text* textLegPriceParts { nullptr };
    Text* textLegPriceEssence { nullptr };
    Text* textGoldLeg { nullptr };
    Text* textCountParts { nullptr };
    Text* textCountEssence { nullptr };

    void Start() override;
    void Update() override;

    void OpenPanel();
    void ChooseArmor(int m);
    void ChooseRarity(int m);
    void Craft();

    static const char* KindName(int idArmor);
    // Prices for a rarity index at the highest stage level M.
    static int PriceParts(int rarity, int lvlMax);
    static int PriceGold(int rarity, int lvlMax);
    static int MinLevel(int lvlMax);
    static int MaxLevel(int lvlMax) { return lvlMax + 1; }

private:
    void Summary();
    bool Affordable() const;
};
