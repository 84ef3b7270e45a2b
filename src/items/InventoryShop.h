#pragma once

#include "items/EquipmentRules.h"
#include "items/InventoryGrid.h"
#include "items/ItemInfoPanel.h"
#include "items/StoreData.h"
#include "items/TradeGrid.h"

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
// the equipped items' stats), the item panel, disassembly, and the trade grid. It puts its parts
// together: what equipping means is EquipmentRules', the registry's saved keys RegistrySaves',
// the item panel's texts and buttons ItemInfoPanel's, and the trade TradeGrid's; the screen keeps
// the slots' icons and the order in which an action runs. The widget fields of the panel and the
// trade grid are reached through the names they have always had here.
class InventoryShop : public Component {
    ItemInfoPanel panel;
    TradeGrid trade;

public:
    // The four slots in the order the store walks them.
    using Slot = EquipmentRules::Slot;
    using enum EquipmentRules::Slot;
    using SlotKeys = EquipmentRules::SlotKeys;
    static inline const std::array<SlotKeys, 4>& slotKeys = EquipmentRules::slotKeys;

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
    // Item-panel backgrounds by rarity index.
    std::array<Sprite, 4>& avatarBGSprite { panel.avatarBGSprite };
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
    GameObject*& itemPanel { panel.itemPanel };
    Text*& textTitle { panel.textTitle };
    Text*& textBody { panel.textBody };
    Text*& textCount { panel.textCount };
    Image*& imageItem { panel.imageItem };
    Image*& imageBG { panel.imageBG };
    Button*& buttonEquip { panel.buttonEquip };
    Button*& buttonUnequip { panel.buttonUnequip };
    Button*& buttonDisassemble { panel.buttonDisassemble };
    Button*& buttonDisassembleLeg { panel.buttonDisassembleLeg };
    Text*& textDisassemble { panel.textDisassemble };
    Text*& textLegParts { panel.textLegParts };
    Text*& textLegEssence { panel.textLegEssence };
    std::string& infoTitle { panel.infoTitle };
    std::string& infoBody { panel.infoBody };
    std::string& infoCount { panel.infoCount };

    // The trade grid.
    InventoryGrid& tradeGrid { trade.tradeGrid };
    std::vector<InventoryIcon*>& tradeIcons { trade.tradeIcons };
    bool& tradeActive { trade.tradeActive };
    bool& tradeLock { trade.tradeLock };
    GameObject*& shopping { trade.shopping };
    GameObject*& tradeArea { trade.tradeArea };
    Inventory*& bag { trade.bag };
    Slider*& sliderShop { trade.sliderShop };
    Text*& textShopCount { trade.textShopCount };
    Text*& textPrice { trade.textPrice };
    Text*& textShopTitle { trade.textShopTitle };
    Button*& buttonApply { trade.buttonApply };
    Button*& buttonCancel { trade.buttonCancel };
    Button*& buttonExit { trade.buttonExit };
    Button*& buttonSort { trade.buttonSort };
    // Per-trade prices (game data of the screen).
    int& buy { trade.buy };
    int& sell { trade.sell };
    InventoryIcon*& selectedTrade { trade.selectedTrade };
    // The screen is open.
    bool screenActive { false };

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Acquires one unit of the item with base identifier `name` at level `lvl`.
    void GetEquip(const std::string& name, int lvl, const std::string& type, const std::string& subtype);
    // Writes a new variant into the first free registry slot.
    void NewArrayElement(const std::string& name, const std::string& namepublic, int lvl,
        const std::string& type, const std::string& subtype, float damage, float def, float agility,
        float intellect);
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
    static int SlotOf(const std::string& type) { return EquipmentRules::SlotOf(type); }
    // The registry slot named `variant` whose base identifier is catalogue entry `index`'s id.
    StoreItem* EquippedSlot(const std::string& variant, int index);
    // The four stat lines of an item, with comparisons against another when given.
    static std::string StatLines(const StoreItem& shown, const StoreItem* against)
    {
        return ItemInfoPanel::StatLines(shown, against);
    }
    GameObject* Player();

private:
    void ShowSlot(Slot slot, const StoreItem* item);
    // Empties a slot whose item a bow or a shield pushes out, gives the item back to the bag and
    // takes its stats off `delta`.
    void PushOut(Slot slot, EquipmentRules::Stats& delta);
    void ShowEquippedPanel(const Sprite& icon);
    void ShowBagPanel(const Sprite& icon);
    void SetRarity(const CatalogueEntry* entry);
    void MakeSlots();
};
