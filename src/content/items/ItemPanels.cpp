/*
 * Installs the item data and builds the item interface of a scene: the store, the bag, their
 * panels and, in the battle, the bag and potion buttons. InstallData registers the painter, the
 * templates and the catalogue that the pictures made by Build depend on, so it has to run first.
 * Build puts the store and the bag on inactive objects, lets the helper functions create the
 * widgets and write them into the components' fields, and only then activates each object. The
 * buttons keep plain pointers to the store or the bag and call back into them.
 */
#include "content/items/ItemPanels.h"

#include "content/UIBuild.h"
#include "content/dungeon/DungeonContent.h"
#include "content/hud/PanelCloser.h"
#include "content/hud/ShownWithText.h"
#include "content/items/ItemArt.h"
#include "content/items/ItemDataText.h"
#include "core/Wiring.h"
#include "dungeon/BarrelScript.h"
#include "dungeon/ChestScript.h"
#include "dungeon/CoinScript.h"
#include "dungeon/SupplyObj.h"
#include "items/Inventory.h"
#include "items/InventoryComponent.h"
#include "items/InventoryDrop.h"
#include "items/InventoryScreen.h"
#include "items/InventoryShop.h"
#include "items/ItemCatalogue.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"
#include "items/StoreData.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/UI.h"

using UIBuild::Layout;

namespace {
// The player unit's template (the scene flow respawns the same one).
const char* const HubHero = "Player";

void RegisterTemplate(const ItemTemplateInfo& info)
{
    // info is captured by value because this function may run long after the loop in InstallData,
    // when the catalogue the entry came from has been moved away.
    Prefabs::Register(InventoryComponent::Folder + "/" + info.id, [info](GameObject& root) {
        root.tag = "Item";
        auto* t = root.AddComponent<InventoryComponent>();
        t->limit = info.limit;
        t->icon = Sprite { ItemArt::IconName(info.id) };
        t->item = info.id;
        t->size = info.size;
        // A unit lying in the world: its picture, and a trigger the pointer can hit.
        auto* r = root.AddComponent<SpriteRenderer>();
        r->sprite = t->icon;
        r->size = { 0.7f, 0.7f };
        r->sortingOrder = 3;
        root.AddComponent<CircleCollider2D>()->isTrigger = true;
    });
}

// Returns its argument so that a widget can be created, hidden and assigned in one expression.
GameObject* Hidden(GameObject* o)
{
    o->SetActive(false);
    return o;
}

// A disassembly button: the word, and what it yields with the pictures of what it yields.
Button* DisassembleButton(GameObject* panel, const char* name, InventoryShop* shop)
{
    // The button's own label stays empty: the caption is a separate label in the upper half, which
    // leaves the lower half for the amounts the caller adds. Both disassembly buttons take the
    // same place, so showing both would put one over the other.
    auto* button = UIBuild::MakeButton(
        panel, name, Layout::At(85, -255, 170, 80), "", [shop] { shop->OpenPanelDisassemble(); });
    UIBuild::Label(button->gameObject(), "Caption", Layout::At(0, 17, 160, 30), "Disassemble", 22);
    return button;
}

void BuildItemPanel(GameObject* root, InventoryShop* shop)
{
    GameObject* panel = UIBuild::Panel(root, "PanelItemInfo", Layout::At(770, 0, 360, 640));
    shop->itemPanel = panel;
    // Made before the item picture so that it lies behind it; at 200 against 160 units it shows as
    // a border of 20 on each side.
    shop->imageBG = UIBuild::Picture(panel, "Background", Layout::At(0, 120, 200, 200), "items/ui/bg0");
    shop->imageItem = UIBuild::Picture(panel, "Image", Layout::At(0, 120, 160, 160), "");
    // The title keeps clear of the close button in the corner.
    shop->textTitle = UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, -35, -16, 250, 64), "", 28);
    shop->textTitle->minFontSize = 20;
    shop->textCount
        = UIBuild::Label(panel, "Count", Layout::At(85, 0, 110, 34), "", 26, TextAnchor::MiddleLeft);
    auto* inBag = UIBuild::Label(panel, "InBag", Layout::At(-55, 0, 150, 34), "In bag:", 24,
        TextAnchor::MiddleRight, { 0.8f, 0.8f, 0.8f, 1 });
    ShownWithText::Attach(inBag->gameObject(), shop->textCount);
    shop->textBody
        = UIBuild::Label(panel, "Body", Layout::At(0, -105, 330, 175), "", 24, TextAnchor::UpperLeft);
    shop->textBody->minFontSize = 18;
    shop->buttonEquip = UIBuild::MakeButton(
        panel, "Equip", Layout::At(-90, -255, 160, 80), "Equip", [shop] { shop->Equip(); });
    // Shares its place with Equip, so only one of the two can be of use at a time.
    shop->buttonUnequip = UIBuild::MakeButton(
        panel, "Unequip", Layout::At(-90, -255, 160, 80), "Unequip", [shop] { shop->EquipOff(); });
    shop->buttonDisassemble = DisassembleButton(panel, "Disassemble", shop);
    shop->textDisassemble = UIBuild::Amount(shop->buttonDisassemble->gameObject(), "Parts",
        Layout::At(0, -17, 90, 30), "hud/icon/spareParts", "", 24);
    shop->buttonDisassembleLeg = DisassembleButton(panel, "DisassembleLeg", shop);
    shop->textLegParts = UIBuild::Amount(shop->buttonDisassembleLeg->gameObject(), "Parts",
        Layout::At(-35, -17, 86, 30), "hud/icon/spareParts", "", 22);
    shop->textLegEssence = UIBuild::Amount(shop->buttonDisassembleLeg->gameObject(), "Essence",
        Layout::At(50, -17, 64, 30), "hud/icon/essence", "", 22);
    UIBuild::MakeButton(
        panel, "Close", Layout::Anchored(1, 1, -30, -30, 50, 50), "X", [shop] { shop->CloseItemPanel(); });
    // The same call as the X button, so that closing either way goes through the store instead of
    // just hiding the panel.
    PanelCloser::Register(panel, [shop] { shop->CloseItemPanel(); });

    // The disassembly confirmation.
    GameObject* ask = UIBuild::Panel(root, "PanelAskDisassemble", Layout::At(0, 0, 560, 260));
    UIBuild::Label(
        ask, "Question", Layout::At(0, 50, 520, 80), "Disassemble this item into spare parts?", 30);
    // Yes leaves the work to the store, while No only hides the question and changes nothing else.
    UIBuild::MakeButton(ask, "Yes", Layout::At(-120, -70, 200, 70), "Yes", [shop] { shop->Disassemble(); });
    UIBuild::MakeButton(ask, "No", Layout::At(120, -70, 200, 70), "No", [ask] { ask->SetActive(false); });
    shop->PanelAskDisassemble = ask;
}

// The bag's trade money belongs to the trade grid: it is shown, labelled, only while that grid
// is open.
class TradeMoneyRow : public Component {
public:
    GameObject* row { nullptr };
    void LateUpdate() override
    {
        // Without a store in _internal the row counts as not trading and is hidden. The component
        // sits on the bag screen, not on the row, so it keeps running while the row is inactive.
        const bool trading = InventoryShop::_internal && InventoryShop::_internal->tradeActive;
        if (row && row->activeSelf() != trading)
            row->SetActive(trading);
    }
};

void BuildEquipPanel(GameObject* root, InventoryShop* shop, GameObject*& persEquip)
{
    // Handed back through the reference because the bag, which also needs this panel, is created
    // only after the store.
    persEquip = UIBuild::Panel(root, "PersEquip", Layout::At(-560, 0, 420, 640));
    UIBuild::Label(persEquip, "Title", Layout::At(0, 280, 400, 50), "Equipment", 34);
    struct SlotAt {
        const char* type;
        Image** image;
        float x, y;
    };
    // Each entry pairs the type name that Click receives with the address of the store's image
    // field for that slot. The loop writes the new button's Image through that address, so the
    // slot's picture is the button's own face.
    SlotAt slots[4] = {
        { "Helmet", &shop->helmetIcon, 0, 140 },
        { "Armor", &shop->armorIcon, 0, -20 },
        { "Shield", &shop->shieldIcon, 140, -20 },
        { "Weapon", &shop->weaponIcon, -140, -20 },
    };
    for (const SlotAt& s : slots) {
        // A string of its own for the callback, which can be called long after this local table is
        // gone.
        const std::string type = s.type;
        auto* button = UIBuild::MakeButton(
            persEquip, std::string("Icon") + type, Layout::At(s.x, s.y, 130, 130), "",
            [shop, type] { shop->Click(type); }, "items/ui/cell");
        *s.image = button->gameObject()->GetComponent<Image>();
    }
}

void BuildBag(GameObject* root, Inventory* bag, InventoryShop* shop)
{
    GameObject* screen = UIBuild::Panel(root, "PanelInventory", Layout::At(170, 0, 800, 640));
    UIBuild::Label(screen, "Title", Layout::At(0, 285, 600, 50), "Bag", 34);
    bag->content = UIBuild::Rect(screen, "Grid", Layout::At(0, -10, 700, 500));
    UIBuild::MakeButton(
        screen, "Close", Layout::Anchored(1, 1, -30, -30, 50, 50), "X", [bag] { bag->Hide(); });
    bag->bagScreen = screen;
    screen->AddComponent<InventoryScreen>();

    // The trade money, as the trade grid's own balance.
    GameObject* money = UIBuild::Rect(screen, "MoneyRow", Layout::At(-180, -290, 400, 40));
    bag->textMoney = UIBuild::Amount(money, "Money", Layout::Fill(), "hud/icon/coin", "", 26);
    screen->AddComponent<TradeMoneyRow>()->row = money;
    money->SetActive(false);

    // In upgrade mode: the two balances an upgrade is paid with.
    bag->currencyObj = UIBuild::Rect(screen, "Currency", Layout::At(200, -290, 360, 40));
    bag->textGold
        = UIBuild::Amount(bag->currencyObj, "Gold", Layout::At(-90, 0, 170, 40), "hud/icon/gold", "", 26);
    bag->textRuneUpgrade = UIBuild::Amount(
        bag->currencyObj, "RuneUpgrade", Layout::At(90, 0, 170, 40), "hud/icon/runeUpgrade", "", 26);
    bag->invCoord = UIBuild::Rect(root, "InvCoord", Layout::At(300, 0, 10, 10));

    GameObject* drop = UIBuild::Panel(root, "PanelDrop", Layout::At(170, 0, 520, 280));
    UIBuild::Label(drop, "Question", Layout::At(0, 90, 480, 50), "How many to drop?", 30);
    bag->sliderDrop = UIBuild::MakeSlider(drop, "Slider", Layout::At(0, 20, 420, 40), 1, 1, 1);
    bag->textDrop = UIBuild::Label(drop, "Amount", Layout::At(0, -30, 200, 40), "1", 30);
    UIBuild::MakeButton(drop, "Apply", Layout::At(-110, -95, 180, 65), "Drop", [bag] { bag->DropApply(); });
    UIBuild::MakeButton(
        drop, "Cancel", Layout::At(110, -95, 180, 65), "Cancel", [bag] { bag->DropCancel(); });
    bag->dropParent = drop;
    // Closing this panel has the effect of the Cancel button, not of Drop.
    PanelCloser::Register(drop, [bag] { bag->DropCancel(); });
    PanelCloser::Register(screen, [bag] { bag->Hide(); });
    (void)shop;
}
}

void ItemPanels::InstallData()
{
    // From here on, sprite names that begin with items/ are painted by ItemArt, the icons of the
    // templates below included.
    SpriteLibrary::RegisterPainter("items/", ItemArt::Paint);
    ItemCatalogue catalogue;
    std::string error;
    // A failed read is logged and does not stop the start: the steps below go on with what
    // FromJson left in the catalogue.
    if (!ItemCatalogue::FromJson(ItemDataText::Catalogue(), catalogue, error))
        Log::Error("ItemPanels: {}", error);
    // Comes before SetMain, which is given the catalogue by move; after that its template list
    // could no longer be relied on.
    for (const ItemTemplateInfo& t : catalogue.templates)
        RegisterTemplate(t);
    ItemCatalogue::SetMain(std::move(catalogue));
    StoreData registry;
    if (!StoreData::FromJson(ItemDataText::Registry(), registry, error))
        Log::Error("ItemPanels: {}", error);
    StoreData::RegisterData(std::move(registry));
}

ItemPanels::Built ItemPanels::Build()
{
    Built built;
    GameObject* keepers = GameObject::Create("LootKeepers");
    keepers->AddComponent<ProbabilityArmor>();
    keepers->AddComponent<ItemList>();
    GameObject::Create("InventoryDrop")->AddComponent<InventoryDrop>();

    // The hub shows the hero wearing its equipment; the unit does not fight there. The store
    // needs it as well: its equip buttons work while the player unit exists.
    if (SceneManager::ActiveSceneName() == "Hub" && !GameObject::FindWithTag("Player")
        && Prefabs::Has(HubHero))
        if (GameObject* hero = Prefabs::Instantiate(HubHero, Vector3 { -4, 0, 0 }))
            hero->name = "HubHero";

    GameObject* canvas = UIBuild::SceneCanvas();
    GameObject* root = UIBuild::Rect(canvas, "Items", Layout::Fill());

    // Created inactive and wired before they wake: the store restores its registry first, the
    // bag then loads its icons and hands the store its trade grid.
    GameObject* shopObject = UIBuild::Rect(root, "InventoryShop", Layout::Fill());
    shopObject->SetActive(false);
    auto* shop = shopObject->AddComponent<InventoryShop>();
    GameObject* persEquip = nullptr;
    // The panels are children of root, not of the store's inactive object. They are made now so
    // that the store's fields are filled before it wakes.
    BuildEquipPanel(root, shop, persEquip);
    BuildItemPanel(root, shop);
    // Has to be set before the store is activated on the next line; the grid starts hidden.
    shop->tradeArea = Hidden(UIBuild::Rect(root, "TradeGrid", Layout::At(0, 0, 700, 500)));
    shopObject->SetActive(true);
    // The store shows its confirmation when it wakes, for the panel to hide itself; this one has
    // no script of its own, so it is hidden here.
    if (shop->PanelAskDisassemble)
        shop->PanelAskDisassemble->SetActive(false);

    GameObject* bagObject = UIBuild::Rect(root, "Inventory", Layout::Fill());
    // Inactive for the same reason as the store: BuildBag still has to fill in the widgets that
    // the bag works with once awake.
    bagObject->SetActive(false);
    auto* bag = bagObject->AddComponent<Inventory>();
    bag->key = KeyCode::I;
    bag->mode = ProjectMode::Project2D;
    bag->overlap = root;
    bag->PersEquip = persEquip;
    bag->overlapBG = Hidden(UIBuild::Panel(root, "OverlapBG", Layout::Fill(), Color { 0, 0, 0, 0.6f }));
    // Created after the store's panels, so it is moved behind them; left in its place it would
    // cover them.
    bag->overlapBG->SetAsFirstSibling();
    BuildBag(root, bag, shop);
    bagObject->SetActive(true);

    // Only the battle gets the bag and potion buttons; the other scenes get the panels without
    // them.
    if (SceneManager::ActiveSceneName() == "SampleScene") {
        // One button both opens and closes the bag, going by the shared Inventory::Active at the
        // moment of the click.
        UIBuild::MakeButton(root, "BtnBag", Layout::Anchored(0, 0, 130, 130, 180, 90), "Bag", [bag] {
            if (Inventory::Active)
                bag->Hide();
            else
                bag->Show(false);
        });
        // The click handler starts out empty because it needs the SupplyObj, which lives on this
        // very button and so cannot exist yet. The real listener is added once supply has its
        // widgets.
        auto* potion = UIBuild::MakeButton(
            root, "BtnPotion", Layout::Anchored(1, 0, -420, 120, 130, 130), "", [] {},
            "items/icon/HealthPotion");
        auto* supply = potion->gameObject()->AddComponent<SupplyObj>();
        supply->healthPotionObj = potion;
        supply->HPImage = potion->gameObject()->GetComponent<Image>();
        supply->HpCountText
            = UIBuild::Label(potion->gameObject(), "Count", Layout::Anchored(1, 0, -20, 18, 60, 30), "", 24);
        supply->timerText = UIBuild::Label(potion->gameObject(), "Timer", Layout::At(0, 0, 100, 60), "", 40);
        potion->onClick.AddListener([supply] { supply->SupplyHP(); });
        // Comes after the assignments, since the list holds the pointers as they are at this
        // moment.
        Wiring::Check("SupplyObj",
            { { "healthPotionObj", supply->healthPotionObj }, { "HPImage", supply->HPImage },
                { "HpCountText", supply->HpCountText }, { "timerText", supply->timerText } });
    }
    // This check and the next run after the store and the bag have been woken, so each field is
    // listed with the value it has by then.
    Wiring::Check("InventoryShop",
        { { "itemPanel", shop->itemPanel }, { "textTitle", shop->textTitle }, { "textBody", shop->textBody },
            { "textCount", shop->textCount }, { "imageItem", shop->imageItem }, { "imageBG", shop->imageBG },
            { "buttonEquip", shop->buttonEquip }, { "buttonDisassemble", shop->buttonDisassemble },
            { "buttonDisassembleLeg", shop->buttonDisassembleLeg }, { "tradeArea", shop->tradeArea },
            { "helmetIcon", shop->helmetIcon }, { "armorIcon", shop->armorIcon },
            { "shieldIcon", shop->shieldIcon }, { "weaponIcon", shop->weaponIcon } });
    Wiring::Check("Inventory",
        { { "content", bag->content }, { "bagScreen", bag->bagScreen }, { "overlap", bag->overlap },
            { "overlapBG", bag->overlapBG }, { "PersEquip", bag->PersEquip },
            { "dropParent", bag->dropParent }, { "sliderDrop", bag->sliderDrop },
            { "textDrop", bag->textDrop } });
    // The caller gets plain pointers; the components belong to their objects in the scene and live
    // no longer than those.
    built.shop = shop;
    built.bag = bag;
    return built;
}

void ItemPanels::ExtendPickups()
{
    DungeonContent::Extend(
        DungeonContent::kChest, [](GameObject& root) { root.AddComponent<ChestScript>(); });
    DungeonContent::Extend(
        DungeonContent::kBarrel, [](GameObject& root) { root.AddComponent<BarrelScript>(); });
    DungeonContent::Extend(DungeonContent::kCoin, [](GameObject& root) { root.AddComponent<CoinScript>(); });
}
