#pragma once

#include "items/StoreData.h"

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>
#include <string>

class Button;
class GameObject;
class Image;
class Text;

// The hub's upgrade panel. It opens the bag in upgrade mode; a bag item tapped meanwhile is
// handed here (by the equipment store, while isOpen), and an attempt either replaces one unit
// of it by one unit of the next level or fails. Both outcomes cost the full price.
class GearUpgrade : public Component {
    struct Statics {
        GearUpgrade* instance { nullptr };
        bool isOpen { false };
        bool isAppoint { false };
        StoreItem item {};
        Sprite imageArmor {};
        int rarity { 0 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline GearUpgrade*& instance = statics.instance;
    // Mirrors whether the panel is shown; the equipment store routes bag taps here while set.
    static inline bool& isOpen = statics.isOpen;
    // An item is selected: item, its icon and its rarity index (0 to 3).
    static inline bool& isAppoint = statics.isAppoint;
    static inline StoreItem& item = statics.item;
    static inline Sprite& imageArmor = statics.imageArmor;
    static inline int& rarity = statics.rarity;

    int chanceToUpgrade { 100 };
    int price { 0 };
    int priceGold { 0 };
    std::string rar;
    // Gains of the next level: damage, defence, agility, intelligence.
    std::array<float, 4> plusStat {};

    GameObject* Panel { nullptr };
    Image* iconArmor { nullptr };
    Text* textInfo { nullptr };
    Text* textPrice { nullptr };
    Text* textPriceGold { nullptr };
    Button* btnUpgrade { nullptr };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Open();
    void Close();
    void Upgrade();
    // Hands a bag item to the panel; the potion cannot be upgraded.
    static bool Select(const StoreItem& variant, const Sprite& icon, int rarityIndex);

    // Success chance in percent of an item of level L.
    static int Chance(int lvl);
    // Price in rune upgrades and in gold of a rarity index and level.
    static int PriceRunes(int rarityIndex, int lvl);
    static int PriceGold(int rarityIndex, int lvl);
    // The gains shown for the next level: the difference of one level step.
    static std::array<float, 4> Gains(const StoreItem& variant);

private:
    void Compute();
    bool Affordable() const;
};
