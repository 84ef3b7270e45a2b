#pragma once

#include "items/InventoryGrid.h"
#include "items/StoreData.h"

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>
#include <string>
#include <vector>

class Button;
class EquipIcon;
class Image;
class Inventory;
class InventoryIcon;
class ItemCatalogue;
class Slider;
class Text;

// The equipment screen and the keeper of item variants: the variant registry and its
// persistence, the four equipment slots on the player's rig, the main stats (always the sum of
// the equipped items' stats), the item panel, disassembly, and the trade grid.
class InventoryShop : public Component {
public:
    // The four slots in the order the store walks them.
    enum Slot { Helmet = 0, Armor = 1, Shield = 2, Weapon = 3 };
    struct SlotKeys {
        const char* type;
        const char* nameKey;
        const char* indexKey;
        const char* flagKey;
    };
    static const std::array<SlotKeys, 4> slotKeys;

    // Registries known to the screen; the first is used.
    std::vector<StoreData*> stores;
    StoreData* currentStore { nullptr };
    // The item of the item panel.
    StoreItem storeItem;
    // The item pushed out of a slot by the bow/shield rule.
    StoreItem oldStoreItem;
    // The player's unit, found by the tag "Player" when missing.
    Ref<GameObject> Character;
    // The four slot images, each carrying an EquipIcon; made by the store when the scene sets
    // none. Named "Icon" + type.
    Image* helmetIcon { nullptr };
    Image* armorIcon { nullptr };
    Image* shieldIcon { nullptr };
    Image* weaponIcon { nullptr };
    Image* curIcon { nullptr };
    const ItemCatalogue* itemColl { nullptr };
    bool alreadyIn { false };
    int sparePartsNum { 0 };
    std::string rarityItem;
    std::string itemToDisassemble;
    std::array<Sprite, 4> avatarBGSprite { Sprite { "items/ui/bg0" }, Sprite { "items/ui/bg1" }, Sprite { "items/ui/bg2" },
        Sprite { "items/ui/bg3" } };
    // The empty slots' placeholder pictures, by slot.
    std::array<Sprite, 4> spritesEquip { Sprite { "items/ui/slot0" }, Sprite { "items/ui/slot1" },
        Sprite { "items/ui/slot2" }, Sprite { "items/ui/slot3" } };
    // The disassembly confirmation.
    GameObject* PanelAskDisassemble { nullptr };

private:
    struct Statics {
        InventoryShop* _internal { nullptr };
        bool isFirstEnter { true };
        bool isInit { false };
        std::string nameItem {};
        Sprite spriteItem {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline InventoryShop*& _internal = statics._internal;
    static inline bool& isFirstEnter = statics.isFirstEnter;
    static inline bool& isInit = statics.isInit;
    // Display name of the last won variant; icon of the last won variant or shown bag item.
    static inline std::string& nameItem = statics.nameItem;
    static inline Sprite& spriteItem = statics.spriteItem;

    // The item panel, set by the scene; any may be missing. The texts the panel last showed are
    // kept as well (infoTitle, infoBody, infoCount).
    GameObject* itemPanel { nullptr };
    Text* textTitle { nullptr };
    Text* textBody { nullptr };
    Text* textCount { nullptr };
    Image* imageItem { nullptr };
    Image* imageBG { nullptr };
    Button* buttonEquip { nullptr };
    Button* buttonUnequip { nullptr };
    Button* buttonDisassemble { nullptr };
    Button* buttonDisassembleLeg { nullptr };
    Text* textDisassemble { nullptr };
    Text* textLegParts { nullptr };
    Text* textLegEssence { nullptr };
    std::string infoTitle;
    std::string infoBody;
    std::string infoCount;

    // The trade grid.
    InventoryGrid tradeGrid;
    std::vector<InventoryIcon*> tradeIcons;
    bool tradeActive { false };
    bool tradeLock { true };
    GameObject* shopping { nullptr };
    GameObject* tradeArea { nullptr };
    Inventory* bag { nullptr };
    Slider* sliderShop { nullptr };
    Text* textShopCount { nullptr };
    Text* textPrice { nullptr };
    Text* textShopTitle { nullptr };
    Button* buttonApply { nullptr };
    Button* buttonCancel { nullptr };
    Button* buttonExit { nullptr };
    Button* buttonSort { nullptr };
    // Per-trade prices (game data of the screen).
    int buy { 100 };
    int sell { 50 };
    InventoryIcon* selectedTrade { nullptr };
    // The screen is open.
    bool screenActive { false };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Acquires one unit of the item with base identifier `name` at level `lvl`.
    void GetEquip(const std::string& name, int lvl, const std::string& type, const std::string& subtype);
    // Writes a new variant into the first free registry slot.
    void NewArrayElement(const std::string& name, const std::string& namepublic, int lvl, const std::string& type,
        const std::string& subtype, float damage, float def, float agility, float intellect);
    // Restores the saved registry slots.
    void LoadItems();
    void FirstEquip();
    // Re-equips the saved equipment and rebuilds the main stats.
    void StartEquip();
    // Shows the panel of the equipped item of a type ("Helmet", "Armor", "Shield", "Weapon").
    void Click(const std::string& type);
    // Selects a bag icon's item and shows its panel.
    void ItemInfo(InventoryIcon* icon);
    void Equip();
    void EquipOff();
    void OpenPanelDisassemble();
    void Disassemble();
    void Hide();
    void CloseItemPanel();
    // The upgrade panel closes with the bag.
    void CloseUpgrade();

    // Trade grid.
    void Setup(Inventory* inventory);
    void Open(const std::string& storeName);
    void StartTrade(InventoryIcon* icon);
    void ShopApply();
    void ShopCancel();
    void SortTrade();
    static void AddTrade(const std::string& item, int count);
    static void UseTrade(const std::string& item, int count);

    // The slot image and state of a slot.
    Image* SlotImage(Slot slot) const;
    EquipIcon* SlotState(Slot slot) const;
    static int SlotOf(const std::string& type);
    // The registry slot named `variant` whose base identifier is catalogue entry `index`'s id.
    StoreItem* EquippedSlot(const std::string& variant, int index);
    // The four stat lines of an item, with comparisons against another when given.
    static std::string StatLines(const StoreItem& shown, const StoreItem* against);
    GameObject* Player();

private:
    void SaveSlot(int i);
    void ShowSlot(Slot slot, const StoreItem* item);
    void EquipRig(Slot slot, const StoreItem& item, const std::string& catalogueId, const std::string& spriteId);
    void RemoveRig(Slot slot, const std::string& subtype);
    void ShowEquippedPanel(const Sprite& icon);
    void ShowBagPanel(const Sprite& icon);
    void ShowPanel(bool equipped);
    void SetRarity(const std::string& baseId, bool keepState);
    void MakeSlots();
    InventoryIcon* TradeIconOf(const std::string& item) const;
};
