/*
 * Builds the hub's progression panels, loads their number tables and points the hub menu at them.
 * Each panel function follows one pattern: an inactive holder gets the component, a child panel
 * gets the widgets, the component's fields are filled, and the holder is activated at the end.
 * Build runs these functions in an order that matters, since the stage panel needs the rune and
 * boss panels, then hands the disassembly panel to the equipment store, checks the wiring and
 * replaces the menu buttons' actions. ConnectAccountWindow is a separate step that needs both the
 * stage panel and the account window to exist. Three small components here keep watching shared
 * game state each frame and adjust what the panels show.
 */
#include "content/progression/ProgressionContent.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "combat/CombatUnit.h"
#include "content/UIBuild.h"
#include "content/hud/PanelCloser.h"
#include "content/progression/ProgressionDataText.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Scenes.h"
#include "core/SpriteCollector.h"
#include "core/Wiring.h"
#include "items/CharStats.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryShop.h"
#include "items/ItemCatalogue.h"
#include "items/ItemRarity.h"
#include "items/PanelCraft.h"
#include "items/PanelDisassemble.h"
#include "items/PanelModifiers.h"
#include "items/PanelNewItem.h"
#include "items/ProgressionData.h"
#include "online/UIWindowAccount.h"
#include "progression/BossTypeData.h"
#include "progression/PanelAboutBoss.h"
#include "progression/PanelArena.h"
#include "progression/PanelSelectDiff.h"
#include "progression/Quests.h"
#include "progression/SkillButtonChooseHelper.h"
#include "progression/SkillIdSet.h"
#include "progression/SkillsPanel.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <array>
#include <cmath>
#include <string>

using UIBuild::Layout;

namespace {
// Frame colours the backing of a selected skill or stage, and Mark the small square on a chosen or
// appointed entry.
const Color Frame { 0.96f, 0.63f, 0.05f, 1 };
const Color Mark { 0.3f, 0.9f, 0.35f, 1 };

// The skill in a slot of the attack bar, 0 outside the slots.
int SlotSkill(int slot)
{
    // The range is tested before the cast, since a negative slot would turn into a huge index. An
    // empty slot may also hold 0, so callers cannot tell "empty" from "outside".
    return slot >= 0 && slot < ActiveSpellManager::SlotCount
        ? ActiveSpellManager::skillId[static_cast<size_t>(slot)]
        : 0;
}

// The holder of a panel's component, created inactive so that the scene's values are in place
// before the component wakes; Activate() finishes it.
GameObject* Holder(GameObject* parent, const std::string& name)
{
    GameObject* o = UIBuild::Rect(parent, name, Layout::Fill());
    o->SetActive(false);
    return o;
}

// The visible panel is a child of the holder and not the holder itself. Hiding it leaves the
// component on an active object, which can go on updating and open the panel again.
GameObject* PanelOf(GameObject* holder, const Layout& layout)
{
    GameObject* p = UIBuild::Panel(holder, "Panel", layout);
    return p;
}

// The close button, and the same for Escape and the gamepad's B.
void CloseButton(GameObject* panel, std::function<void()> onClick)
{
    // Registered before the button is made, because std::move then takes the function out of
    // onClick.
    PanelCloser::Register(panel, onClick);
    // Top left: the hub's top bar and its buttons on the right may lie over a panel's top right.
    UIBuild::MakeButton(panel, "Close", Layout::Anchored(0, 1, 20, -20, 60, 60), "X", std::move(onClick));
}

// The marks of locked and passed things, drawn for the panels: a grey padlock, a green tick.
SpriteImage PaintMark(const std::string& name)
{
    // The whole name is compared for the padlock. Another name under the registered prefix gets
    // the tick.
    const int size = 48;
    SpriteImage img(size, size, 0);
    auto rgba = [](int r, int g, int b) {
        return SpriteImage::Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    };
    if (name == "progression/lock") {
        // These steps overwrite one another, so their order is the shape: a disc, a hole punched
        // into it with 0, the lower part wiped away to leave an arch, then the body with its
        // highlight and keyhole.
        img.FillCircle(24, 19, 11, rgba(150, 150, 158));
        img.FillCircle(24, 19, 6, 0);
        img.FillRect(13, 19, 22, 5, 0);
        img.FillRect(10, 22, 28, 22, rgba(128, 128, 136));
        img.FillRect(12, 24, 24, 3, rgba(170, 170, 178));
        img.FillRect(22, 29, 4, 9, rgba(50, 50, 56));
        // Comes last so that the outline follows the finished shape and not one of its parts.
        img.Outline(rgba(20, 20, 24));
        return img;
    }
    // A tick: two strokes.
    for (int i = 0; i < 12; ++i)
        img.FillRect(8 + i, 24 + i, 6, 6, rgba(80, 220, 100));
    // The first stroke ends at (19, 35) and this one starts at (18, 34), so the 6 pixel squares
    // overlap and the two join. It runs on to (39, 13).
    for (int i = 0; i < 22; ++i)
        img.FillRect(18 + i, 34 - i, 6, 6, rgba(80, 220, 100));
    img.Outline(rgba(10, 50, 20));
    return img;
}

// Both names need the "progression/" prefix under which InstallData registers the painter, and
// this one must match the literal that PaintMark compares with.
const char* const LockSprite = "progression/lock";
const char* const PassedSprite = "progression/passed";

// A button with its word at the top and a row of prices (each with its picture) under it.
Button* PriceButton(GameObject* parent, const std::string& name, const Layout& layout,
    const std::string& word, std::function<void()> onClick)
{
    // The button's own caption stays empty and a label fills the upper half, so callers can put
    // prices below the middle. At a height of 200 the label is 90 high and centred 50 above the
    // middle, while the crafting prices sit at -45.
    auto* b = UIBuild::MakeButton(parent, name, layout, "", std::move(onClick));
    UIBuild::Label(b->gameObject(), "Text",
        Layout::At(0, layout.size.y / 4, layout.size.x - 20, layout.size.y / 2 - 10), word, 34);
    return b;
}

// Returns its argument, so a mark can be created, hidden and stored in a single expression.
GameObject* Hidden(GameObject* o)
{
    o->SetActive(false);
    return o;
}

// Points a hub menu button at an operation instead of merely showing a panel object.
void Rewire(const char* button, std::function<void()> action)
{
    // The menu is reached by the path "HubMenu/" plus the button's name under the canvas, so the
    // hub menu has to be built before this runs. A missing canvas and a missing button both end as
    // null.
    GameObject* b = GameObject::Find("Canvas")
        ? GameObject::Find("Canvas")->FindChild(std::string("HubMenu/") + button)
        : nullptr;
    auto* btn = b ? b->GetComponent<Button>() : nullptr;
    // A missing button costs a warning and its own action; the other menu buttons are still
    // connected.
    if (!btn) {
        Log::Warn("ProgressionContent: the hub has no menu button {}", button);
        return;
    }
    // The earlier listeners have to go, or one click would run the old action as well as the new
    // one.
    btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener(std::move(action));
}

// Until the equipment store routes bag taps to the upgrade panel itself, this does: while the
// upgrade panel is open, a bag item whose panel the store has just opened is handed to the
// upgrade panel instead, and closing the bag closes the upgrade panel.
class UpgradeBagRoute : public Component {
public:
    void Update() override
    {
        InventoryShop* shop = InventoryShop::_internal;
        // With the upgrade panel closed this component does nothing, so bag taps keep their usual
        // effect.
        if (!GearUpgrade::isOpen || !GearUpgrade::instance)
            return;
        // Both tests are needed: a scene without a bag must not count as one whose bag was closed,
        // or the upgrade panel would shut in the next frame.
        if (Inventory::_internal && !Inventory::Active) {
            GearUpgrade::instance->Close();
            return;
        }
        // An active item panel is the sign that the player has just tapped something. It is polled
        // here because the store does not report the tap.
        if (!shop || !shop->itemPanel || !shop->itemPanel->activeSelf())
            return;
        // A reference to the store's current item. A potion cannot be upgraded, so its panel is
        // left open for the store to handle.
        const StoreItem& item = shop->storeItem;
        if (item.name == "HealthPotion")
            return;
        // The catalogue is searched by the base id worked out from the item's name and level. An
        // item it does not know still goes on to Select, with a rarity of -1.
        const CatalogueEntry* entry = ItemCatalogue::Main().Find(StoreData::BaseId(item.name, item.lvl));
        int rarity = entry ? ItemRarity::Index(ItemRarity::FromCode(entry->rarity)) : -1;
        // The store's panel is closed just when Select accepts the item. If it refuses, the panel
        // stays open and the tap works as usual.
        if (GearUpgrade::Select(item, InventoryShop::spriteItem, rarity))
            shop->CloseItemPanel();
    }
};

// A skill slot button of the panel: shows the skill in its slot, a grey padlock while the
// slot is locked (it opens at a stage level, as on the attack bar), nothing while it is empty,
// and pulses while the panel waits for a slot to be chosen (what AttackButtons.GetIcon and
// LerpBG do for the battle's bar).
class SlotView : public Component {
public:
    int slot { 1 };
    Image* icon { nullptr };
    Image* background { nullptr };
    Button* button { nullptr };
    void Update() override
    {
        // Slots count from 1 and the opening levels from 0, so slot 2 reads lvlOpen[1]. The range
        // test guards that index and leaves other slots unlocked. Reaching the exact level opens
        // the slot, as the comparison is strict.
        const bool locked = slot >= 1 && slot <= 4
            && GameState::lvlMax < AttackButtons::lvlOpen[static_cast<size_t>(slot - 1)];
        // A locked slot cannot be clicked, so no skill can be put into it while the panel waits
        // for a choice.
        if (button)
            button->interactable = !locked;
        // Until the sprite collector exists the icon is left as it is. The padlock comes before
        // the skill, so a locked slot shows it even if a skill is stored there.
        if (icon && SpriteCollector::instance) {
            const int skill = SlotSkill(slot);
            if (locked)
                icon->sprite = Sprite { LockSprite };
            else if (skill == 0)
                icon->sprite = SpriteCollector::instance->invisibleSprite;
            else
                icon->sprite
                    = SpriteCollector::At(SpriteCollector::instance->skillSprite, skill, "skillSprite");
        }
        if (background) {
            // A locked slot does not invite a choice, so it keeps its plain colour while the open
            // ones pulse.
            bool waiting = SkillsPanel::instance && SkillsPanel::instance->isAppointExecute && !locked;
            // The sine swings between -1 and 1, so pulse runs from 0.5 to 1, about once a second
            // (2 * pi / 6 = 1.05 s). As the green part it moves the colour between orange and
            // yellow. Unscaled time keeps the pulse going when the game's time is slowed or
            // stopped.
            float pulse = 0.75f + 0.25f * std::sin(Time::unscaledTime() * 6.f);
            background->color = waiting ? Color { 1, pulse, 0.3f, 1 } : Color::White();
        }
    }
};

// The padlock of a locked skill entry.
class EntryLock : public Component {
public:
    // The watched entry and the padlock object it controls. Both are set by BuildSkills, and a
    // null in either is tolerated below.
    SkillIdSet* entry { nullptr };
    GameObject* lock { nullptr };
    void LateUpdate() override
    {
        SkillsPanel* panel = SkillsPanel::instance;
        // An entry whose id is not above 0 holds no skill and gets no padlock. The opened state is
        // asked for by idNum, the entry's place in the panel, and not by the skill's id.
        const bool locked = panel && entry && entry->id > 0 && !panel->IsOpened(entry->idNum);
        // Switches the padlock on a change alone, so an unchanged entry costs one comparison a
        // frame.
        if (lock && lock->activeSelf() != locked)
            lock->SetActive(locked);
    }
};

PanelCraft* BuildCraft(GameObject* root)
{
    // From here on the fields are filled on an inactive object; the panel component wakes at the
    // end of the function.
    GameObject* holder = Holder(root, "Craft");
    auto* c = holder->AddComponent<PanelCraft>();
    GameObject* p = PanelOf(holder, Layout::At(0, -40, 1500, 800));
    c->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 350, 800, 60), "Crafting", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    // Each button captures its own i by value, so ChooseArmor gets the kind of the button that was
    // pressed. The buttons step by 260 and are 230 wide, which leaves 30 between them.
    for (int i = 0; i < PanelCraft::KindCount; ++i) {
        auto* b = UIBuild::MakeButton(p, std::string("Kind") + PanelCraft::KindName(i),
            Layout::At(-520 + 260.f * static_cast<float>(i), 230, 230, 110), PanelCraft::KindName(i),
            [c, i] { c->ChooseArmor(i); });
        auto* mark = UIBuild::Picture(
            b->gameObject(), "Check", Layout::Anchored(1, 1, -18, -18, 30, 30), "ui/white", Mark);
        // The mark lies over the button's corner, so it must let the tap through to the button.
        mark->raycastTarget = false;
        c->checkMarks[static_cast<size_t>(i)] = Hidden(mark->gameObject());
    }
    // The index i picks the name, reaches ChooseRarity and places the frame in rarityFrames, so
    // these three have to keep the same order of rarities.
    for (int i = 0; i < PanelCraft::RarityCount; ++i) {
        const std::string& name = ItemRarity::names[static_cast<size_t>(i)];
        auto* b = UIBuild::MakeButton(p, "Rarity" + name,
            Layout::At(-390 + 260.f * static_cast<float>(i), 100, 230, 90), ItemRarity::Colored(name),
            [c, i] { c->ChooseRarity(i); });
        // An outline round the chosen rarity, which leaves its coloured name readable.
        auto* frame = UIBuild::Picture(b->gameObject(), "Frame", Layout::Fill(-8), "hud/frame");
        frame->raycastTarget = false;
        c->rarityFrames[static_cast<size_t>(i)] = Hidden(frame->gameObject());
    }
    c->textDescr
        = UIBuild::Label(p, "Descr", Layout::At(-300, -110, 760, 230), "", 34, TextAnchor::UpperLeft);
    // What the player has of what crafting costs besides gold (which the top bar shows).
    UIBuild::Label(p, "YouHave", Layout::At(-560, -310, 220, 50), "You have:", 28, TextAnchor::MiddleRight);
    c->textCountParts
        = UIBuild::Amount(p, "CountParts", Layout::At(-330, -310, 200, 50), "hud/icon/spareParts", "0", 32);
    c->textCountEssence
        = UIBuild::Amount(p, "CountEssence", Layout::At(-110, -310, 200, 50), "hud/icon/essence", "0", 32);
    c->btnCraft = PriceButton(p, "BtnCraft", Layout::At(420, -220, 420, 200), "Craft", [c] { c->Craft(); });
    c->textPrice = UIBuild::Amount(
        c->btnCraft->gameObject(), "Parts", Layout::At(-95, -45, 170, 44), "hud/icon/spareParts");
    c->textGold
        = UIBuild::Amount(c->btnCraft->gameObject(), "Gold", Layout::At(95, -45, 170, 44), "hud/icon/gold");
    // Lies exactly over btnCraft and calls the same Craft. What differs is the price row, which
    // has essence as a third part, so one of the two buttons is to be shown at a time.
    c->btnLegCraft
        = PriceButton(p, "BtnLegCraft", Layout::At(420, -220, 420, 200), "Craft", [c] { c->Craft(); });
    c->textLegPriceParts = UIBuild::Amount(
        c->btnLegCraft->gameObject(), "Parts", Layout::At(-130, -45, 126, 44), "hud/icon/spareParts");
    c->textLegPriceEssence = UIBuild::Amount(
        c->btnLegCraft->gameObject(), "Essence", Layout::At(0, -45, 110, 44), "hud/icon/essence");
    c->textGoldLeg = UIBuild::Amount(
        c->btnLegCraft->gameObject(), "Gold", Layout::At(130, -45, 126, 44), "hud/icon/gold");
    // The ordinary button is the one in view at the start.
    Hidden(c->btnLegCraft->gameObject());
    holder->SetActive(true);
    return c;
}

GearUpgrade* BuildUpgrade(GameObject* root)
{
    GameObject* holder = Holder(root, "Upgrade");
    auto* u = holder->AddComponent<GearUpgrade>();
    // Placed to the left, from -910 to -210, because the player picks items from the bag while
    // this panel is open.
    GameObject* p = PanelOf(holder, Layout::At(-560, -40, 700, 800));
    u->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 350, 460, 60), "Upgrade", 44);
    // Both halves of the operation end together: the bag is hidden and the upgrade panel closed.
    // Without the first call the bag would stay open alone. Each is looked up at the click and may
    // be absent.
    CloseButton(p, [] {
        if (Inventory* bag = Inventory::_internal)
            bag->Hide();
        if (GearUpgrade::instance)
            GearUpgrade::instance->Close();
    });
    // The plus picture and the words "Select Armor" are what the panel shows before an item has
    // been chosen.
    u->iconArmor = UIBuild::Picture(p, "Icon", Layout::At(0, 215, 170, 170), "hud/plus");
    u->textInfo
        = UIBuild::Label(p, "Info", Layout::At(0, -25, 620, 290), "Select Armor", 30, TextAnchor::UpperLeft);
    // Long item texts may shrink from 30 down to 22 to stay inside the box above the button.
    u->textInfo->minFontSize = 22;
    u->btnUpgrade
        = PriceButton(p, "BtnUpgrade", Layout::At(0, -290, 440, 170), "Upgrade", [u] { u->Upgrade(); });
    u->textPrice = UIBuild::Amount(
        u->btnUpgrade->gameObject(), "Runes", Layout::At(-100, -40, 180, 44), "hud/icon/runeUpgrade");
    u->textPriceGold = UIBuild::Amount(
        u->btnUpgrade->gameObject(), "Gold", Layout::At(100, -40, 180, 44), "hud/icon/gold");
    // Sits on the holder, so hiding the panel does not stop it. It is added before the activation
    // and so starts together with GearUpgrade.
    holder->AddComponent<UpgradeBagRoute>();
    holder->SetActive(true);
    return u;
}

CharStats* BuildCharacter(GameObject* root)
{
    GameObject* holder = Holder(root, "Character");
    auto* s = holder->AddComponent<CharStats>();
    GameObject* p = PanelOf(holder, Layout::At(0, -40, 1200, 800));
    s->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 350, 600, 60), "Hero", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    // Laid out like a figure: the helmet above the armor, the weapon and the shield 160 to either
    // side of it.
    s->helmetIcon = UIBuild::Picture(p, "Helmet", Layout::At(-380, 200, 150, 150), "hud/equip/helmet");
    s->armorIcon = UIBuild::Picture(p, "Armor", Layout::At(-380, 20, 150, 150), "hud/equip/armor");
    s->weaponIcon = UIBuild::Picture(p, "Weapon", Layout::At(-540, 20, 150, 150), "hud/equip/weapon");
    s->shieldIcon = UIBuild::Picture(p, "Shield", Layout::At(-220, 20, 150, 150), "hud/equip/shield");
    // Addresses of the component's fields, so that the loop below can fill them. The three arrays
    // are matched by position, so a new stat needs an entry at the same place in each of them and
    // a higher loop limit.
    Text** texts[] = { &s->textHealth, &s->textDamage, &s->textStrength, &s->textDefense, &s->textAgility,
        &s->textIntelligence, &s->textArmor, &s->textDodge };
    const char* names[]
        = { "Health", "Damage", "Strength", "Defense", "Agility", "Intelligence", "Armor", "Dodge" };
    const char* icons[] = { "hud/stat/health", "hud/stat/damage", "hud/stat/strength", "hud/stat/defense",
        "hud/stat/agility", "hud/stat/intelligence", "hud/stat/armor", "hud/stat/dodge" };
    for (size_t i = 0; i < 8; ++i) {
        // Rows go down by 75, from 250 for "Health" to -275 for "Dodge", and the picture and its
        // text share the same height.
        const float y = 250 - 75.f * static_cast<float>(i);
        UIBuild::Picture(p, std::string(names[i]) + "Icon", Layout::At(-20, y, 54, 54), icons[i])
            ->raycastTarget
            = false;
        *texts[i] = UIBuild::Label(p, names[i], Layout::At(300, y, 560, 60), "", 32, TextAnchor::MiddleLeft);
    }
    holder->SetActive(true);
    return s;
}

SkillsPanel* BuildSkills(GameObject* root)
{
    GameObject* holder = Holder(root, "Skills");
    auto* s = holder->AddComponent<SkillsPanel>();
    GameObject* p = PanelOf(holder, Layout::At(0, -40, 1700, 860));
    s->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 385, 600, 60), "Skills", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    // Entry i uses the same index in each of the panel's arrays and in idNum, so a click on an
    // entry leads back to the right widgets.
    for (int i = 0; i < SkillsPanel::Entries; ++i) {
        auto idx = static_cast<size_t>(i);
        // Two columns, filled row by row. Entry 3 has the remainder 1 and the quotient 1, so it
        // lies at x = -590 + 480 = -110 and y = 290 - 110 = 180.
        float x = -590 + 480.f * static_cast<float>(i % 2);
        float y = 290 - 110.f * static_cast<float>(i / 2);
        GameObject* entry = UIBuild::Rect(p, "Entry" + std::to_string(i), Layout::At(x, y, 460, 100));
        auto* set = entry->AddComponent<SkillIdSet>();
        set->idNum = i;
        // Made before the button so that it is drawn behind it. The margin of -4 lets it stick out
        // on each side, where it shows as an edge round the selected entry.
        auto* bg = UIBuild::Picture(
            entry, "Select", Layout::Fill(-4), "ui/white", { Frame.r, Frame.g, Frame.b, 0.4f });
        bg->raycastTarget = false;
        s->selectBG[idx] = bg;
        set->btn = UIBuild::MakeButton(entry, "Button", Layout::Fill(), "", [set] { set->SetIdSkill(); });
        s->iconSkill[idx] = UIBuild::Picture(entry, "Icon", Layout::Anchored(0, 0.5f, 55, 0, 90, 90), "");
        // The pictures are siblings lying over the button and not its children, so they must not
        // take the tap that belongs to it.
        s->iconSkill[idx]->raycastTarget = false;
        // The name keeps to its own line (smaller rather than into the level line under it).
        s->nameSkill[idx] = UIBuild::Label(
            entry, "Name", Layout::Anchored(0, 0.5f, 155, 24, 250, 40), "", 22, TextAnchor::MiddleLeft);
        s->nameSkill[idx]->minFontSize = 15;
        s->textLvl[idx] = UIBuild::Label(
            entry, "Level", Layout::Anchored(0, 0.5f, 155, -22, 250, 48), "", 18, TextAnchor::MiddleLeft);
        auto* check
            = UIBuild::Picture(entry, "Check", Layout::Anchored(1, 1, -16, -16, 28, 28), "ui/white", Mark);
        check->raycastTarget = false;
        s->checkMark[idx] = Hidden(check->gameObject());
        auto* lock = UIBuild::Picture(entry, "Lock", Layout::Anchored(1, 1, -18, -18, 32, 32), LockSprite);
        lock->raycastTarget = false;
        // The watcher is put on the entry and not on the padlock. On the padlock it would stop
        // running once it had hidden it, and could not show it again.
        auto* lockView = entry->AddComponent<EntryLock>();
        lockView->entry = set;
        lockView->lock = Hidden(lock->gameObject());
        auto* notif = UIBuild::Picture(entry, "Notif", Layout::Anchored(0, 1, 16, -16, 28, 28), "hud/dot");
        notif->raycastTarget = false;
        set->Notif = Hidden(notif->gameObject());
        s->SkillObj[idx] = set;
    }

    // The passive skill, bought with gold.
    GameObject* passive = UIBuild::Panel(p, "Passive", Layout::At(495, 300, 680, 110), { 0, 0, 0, 0.35f });
    UIBuild::Picture(passive, "Icon", Layout::Anchored(0, 0.5f, 12, 0, 74, 74), "hud/stat/health")
        ->raycastTarget
        = false;
    s->textPassive = UIBuild::Label(
        passive, "Info", Layout::Anchored(0, 0.5f, 100, 0, 330, 100), "", 22, TextAnchor::MiddleLeft);
    s->buttonPassive = PriceButton(passive, "BtnUpgradePassive", Layout::Anchored(1, 0.5f, -10, 0, 220, 96),
        "Upgrade", [s] { s->UpgradePassive(); });
    // The button is just 96 high, which leaves 38 for the word, so the usual size of 34 is
    // reduced. A button without a label is skipped.
    if (Text* word = UIBuild::ButtonLabel(s->buttonPassive->gameObject()))
        word->fontSize = 26;
    s->textPassivePrice = UIBuild::Amount(
        s->buttonPassive->gameObject(), "Price", Layout::At(0, -22, 140, 36), "hud/icon/gold", "", 26);

    s->titleSkill = UIBuild::Label(p, "SkillTitle", Layout::At(495, 195, 680, 60), "", 38);
    s->descrSkill
        = UIBuild::Label(p, "SkillDescr", Layout::At(495, 35, 680, 240), "", 28, TextAnchor::UpperLeft);
    s->descrSkill->minFontSize = 20;
    // The caption is a child of its coloured bar, so a stat that is not needed disappears with its
    // text when the bar is hidden.
    for (size_t i = 0; i < 2; ++i) {
        s->imageStat[i] = UIBuild::Picture(p, "Stat" + std::to_string(i),
            Layout::At(340 + 310.f * static_cast<float>(i), -125, 280, 50), "ui/white");
        s->textStat[i] = UIBuild::Label(s->imageStat[i]->gameObject(), "Text", Layout::Fill(), "", 26,
            TextAnchor::MiddleCenter, Color::Black());
    }
    // Appointing takes two clicks: this one calls AppointSkill for the selected skill, and a click
    // on a slot below then calls AppointSkillFinish.
    s->buttonAppoint = UIBuild::MakeButton(
        p, "Appoint", Layout::At(495, -210, 320, 80), "Appoint", [s] { s->AppointSkill(); });
    // The four skill slots of the attack bar; the basic-attack slot 0 is not offered.
    for (int k = 1; k < 5; ++k) {
        // The slots lie at 195, 395, 595 and 795, centred on 495 like the title and description
        // above them.
        auto* b = UIBuild::MakeButton(p, "Slot" + std::to_string(k),
            Layout::At(195 + 200.f * static_cast<float>(k - 1), -340, 150, 150), "", {}, "ui/button");
        // The helper carries the slot number, so it is created first and the listener is added
        // afterwards with a pointer to it. It sits on the button itself and goes away together
        // with it.
        auto* helper = b->gameObject()->AddComponent<SkillButtonChooseHelper>();
        helper->id = k;
        b->onClick.AddListener([helper] { helper->AppointSkillFinish(); });
        auto* icon = UIBuild::Picture(b->gameObject(), "Icon", Layout::Fill(12), "");
        icon->raycastTarget = false;
        auto* view = b->gameObject()->AddComponent<SlotView>();
        view->slot = k;
        view->icon = icon;
        // SlotView recolours the button's own picture, which is why it is given that Image and not
        // an extra background.
        view->background = b->gameObject()->GetComponent<Image>();
        view->button = b;
    }
    holder->SetActive(true);
    return s;
}

Quests* BuildQuests(GameObject* root)
{
    GameObject* holder = Holder(root, "Quests");
    auto* q = holder->AddComponent<Quests>();
    GameObject* p = PanelOf(holder, Layout::At(0, -40, 1500, 800));
    q->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 355, 600, 60), "Quests", 44);
    // Closing goes through the component instead of hiding the panel directly, so X and the
    // registered action take the same way out as the quests' own code.
    CloseButton(p, [q] { q->ClosePanel(); });
    // What each quest pays, by quest number (the reward kinds of the quest table).
    const char* rewards[Quests::Count] = { "hud/icon/gems", "hud/icon/gold", "hud/icon/runeUpgrade",
        "hud/icon/essence", "hud/icon/gold", "hud/rune/rare", "hud/icon/gems" };
    // The array above names seven pictures. If Quests::Count grew without it, the added elements
    // would be null pointers, so the two have to be extended together.
    for (int i = 0; i < Quests::Count; ++i) {
        auto idx = static_cast<size_t>(i);
        // Rows step down by 100 from 255. The seventh lies at -345 with its lower edge at -390,
        // just inside the panel's -400, so there is no room for an eighth.
        GameObject* row = UIBuild::Panel(p, "Quest" + std::to_string(i),
            Layout::At(0, 255 - 100.f * static_cast<float>(i), 1400, 90), { 0, 0, 0, 0.35f });
        q->textInfo[idx] = UIBuild::Label(
            row, "Info", Layout::Anchored(0, 0.5f, 40, 18, 720, 46), "", 30, TextAnchor::MiddleLeft);
        q->slider[idx]
            = UIBuild::MakeSlider(row, "Bar", Layout::Anchored(0, 0.5f, 40, -26, 720, 22), 0, 1, 0);
        // The slider serves as a progress bar, so the player must not be able to drag it.
        q->slider[idx]->interactable = false;
        q->textProgress[idx] = UIBuild::Label(row, "Progress", Layout::At(150, 0, 150, 50), "", 28);
        q->textReward[idx]
            = UIBuild::Amount(row, "Reward", Layout::At(330, 0, 170, 46), rewards[idx], "", 30);
        q->btn[idx] = UIBuild::MakeButton(
            row, "Claim", Layout::Anchored(1, 0.5f, -40, 0, 200, 80), "Claim", [q, i] { q->Claim(i); });
        auto* dot = UIBuild::Picture(
            q->btn[idx]->gameObject(), "Notif", Layout::Anchored(1, 1, -8, -8, 26, 26), "hud/dot");
        dot->raycastTarget = false;
        q->Notif[idx] = Hidden(dot->gameObject());
    }
    // Hidden before the holder is activated, so waking the component does not bring the panel up.
    Hidden(p);
    holder->SetActive(true);
    return q;
}

PanelModifiers* BuildModifiers(GameObject* root)
{
    GameObject* holder = Holder(root, "Modifiers");
    auto* m = holder->AddComponent<PanelModifiers>();
    GameObject* p = PanelOf(holder, Layout::At(0, 0, 1000, 600));
    m->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 240, 700, 60), "Runes for the next stage", 40);
    CloseButton(p, [p] { p->SetActive(false); });
    // Names and pictures run in the order rare, epic, legendary, and the same index goes to
    // SelectRune. Each array has three entries, so PanelModifiers::RuneCount must not be larger
    // than that.
    const char* names[] = { "<color=#4796FF>Rare Rune</color>", "<color=#F848FF>Epic Rune</color>",
        "<color=#FFA00D>Legendary Rune</color>" };
    const char* sprites[] = { "hud/rune/rare", "hud/rune/epic", "hud/rune/legendary" };
    for (int i = 0; i < PanelModifiers::RuneCount; ++i) {
        auto idx = static_cast<size_t>(i);
        float x = -300 + 300.f * static_cast<float>(i);
        UIBuild::Picture(p, "Icon" + std::to_string(i), Layout::At(x, 90, 130, 130), sprites[idx]);
        m->textModifier[idx]
            = UIBuild::Label(p, "Name" + std::to_string(i), Layout::At(x, -20, 280, 50), names[idx], 28);
        // The word ends at x + 45, aligned to the right, and the count starts at x + 50, aligned
        // to the left, so the two read as one line whatever the number of digits.
        UIBuild::Label(p, "Owned" + std::to_string(i), Layout::At(x - 45, -75, 180, 50), "Owned:", 28,
            TextAnchor::MiddleRight, { 0.8f, 0.8f, 0.8f, 1 });
        m->countModifier[idx] = UIBuild::Label(
            p, "Count" + std::to_string(i), Layout::At(x + 95, -75, 90, 50), "0", 30, TextAnchor::MiddleLeft);
        m->btnModifier[idx] = UIBuild::MakeButton(
            p, "Use" + std::to_string(i), Layout::At(x, -180, 240, 80), "Use", [m, i] { m->SelectRune(i); });
        // The panel keeps the button's label so that it can change the word "Use" later.
        m->textButton[idx] = UIBuild::ButtonLabel(m->btnModifier[idx]->gameObject());
    }
    Hidden(p);
    holder->SetActive(true);
    return m;
}

// The rune and boss panels are passed in because two buttons here capture them. Both must exist
// already and live as long as this panel.
PanelSelectDiff* BuildStages(GameObject* root, PanelModifiers* modifiers, PanelAboutBoss* about)
{
    GameObject* holder = Holder(root, "Stages");
    auto* s = holder->AddComponent<PanelSelectDiff>();
    GameObject* p = PanelOf(holder, Layout::At(0, -40, 1500, 800));
    s->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 350, 600, 60), "Stages", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    // Index 0 is the padlock and index 1 the tick, so code that picks a mark from this pair relies
    // on the order.
    s->spriteFinish = { Sprite { LockSprite }, Sprite { PassedSprite } };
    for (int i = 0; i < PanelSelectDiff::PerPage; ++i) {
        auto idx = static_cast<size_t>(i);
        // The index i is a place on the current page and not a stage number; SelectLvl and the
        // arrays get this place.
        float x = -520 + 260.f * static_cast<float>(i);
        GameObject* slot = UIBuild::Rect(p, "Level" + std::to_string(i), Layout::At(x, 200, 230, 150));
        auto* bg = UIBuild::Picture(slot, "Select", Layout::Fill(-6), "ui/white", Frame);
        bg->raycastTarget = false;
        s->selectBG[idx] = bg;
        s->buttonLevel[idx]
            = UIBuild::MakeButton(slot, "Button", Layout::Fill(), "", [s, i] { s->SelectLvl(i); });
        // The level number is written by the panel; the button is made without a label of its own.
        s->textLvl[idx] = UIBuild::Label(s->buttonLevel[idx]->gameObject(), "Text", Layout::Fill(8), "", 40);
        // In the corner, clear of the level's label.
        auto* mark = UIBuild::Picture(slot, "Mark", Layout::Anchored(1, 1, -8, -8, 34, 34), PassedSprite);
        mark->raycastTarget = false;
        s->closeImage[idx] = mark;
    }
    // Index 0 goes back and index 1 goes forward, matching the false and true that NextorPrev
    // receives.
    s->buttonArrow[0]
        = UIBuild::MakeButton(p, "Prev", Layout::At(-690, 200, 80, 150), "<", [s] { s->NextorPrev(false); });
    s->buttonArrow[1]
        = UIBuild::MakeButton(p, "Next", Layout::At(690, 200, 80, 150), ">", [s] { s->NextorPrev(true); });
    s->textInfo = UIBuild::Label(p, "Info", Layout::At(-250, -80, 800, 260), "", 32, TextAnchor::UpperLeft);
    UIBuild::MakeButton(
        p, "AboutBoss", Layout::At(400, -20, 360, 80), "Boss ability", [about] { about->OpenPanel(); });
    auto* rune = UIBuild::MakeButton(
        p, "Runes", Layout::At(400, -130, 360, 80), "Runes", [modifiers] { modifiers->OpenPanel(); });
    auto* notif
        = UIBuild::Picture(rune->gameObject(), "Notif", Layout::Anchored(1, 1, -10, -10, 30, 30), "hud/dot");
    notif->raycastTarget = false;
    s->Notif = notif->gameObject();
    // Starts without a picture, as no rune has been chosen when the panel is built.
    s->selectedRune = UIBuild::Picture(p, "SelectedRune", Layout::At(640, -130, 90, 90), "");
    s->buttonFight
        = UIBuild::MakeButton(p, "Fight", Layout::At(400, -300, 420, 120), "Fight", [s] { s->Fight(); });
    holder->SetActive(true);
    return s;
}

PanelArena* BuildArena(GameObject* root)
{
    GameObject* holder = Holder(root, "Arena");
    auto* a = holder->AddComponent<PanelArena>();
    GameObject* p = PanelOf(holder, Layout::At(0, 0, 900, 560));
    a->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 220, 600, 60), "Arena", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    a->txtLvl = UIBuild::Label(p, "Info", Layout::At(0, 40, 800, 200), "", 34);
    UIBuild::MakeButton(p, "Fight", Layout::At(0, -180, 380, 110), "Fight", [a] { a->Fight(); });
    holder->SetActive(true);
    return a;
}

PanelAboutBoss* BuildAboutBoss(GameObject* root)
{
    GameObject* holder = Holder(root, "AboutBoss");
    auto* b = holder->AddComponent<PanelAboutBoss>();
    GameObject* p = PanelOf(holder, Layout::At(0, 0, 900, 400));
    b->Panel = p;
    UIBuild::Label(p, "Title", Layout::At(0, 140, 600, 60), "Boss", 44);
    CloseButton(p, [p] { p->SetActive(false); });
    b->textInfo = UIBuild::Label(p, "Info", Layout::At(0, -20, 820, 160), "", 32);
    holder->SetActive(true);
    return b;
}

PanelNewItem* BuildNewItem(GameObject* root)
{
    GameObject* holder = Holder(root, "NewItem");
    auto* n = holder->AddComponent<PanelNewItem>();
    GameObject* p = PanelOf(holder, Layout::At(0, 0, 1100, 640));
    n->PanelItem = p;
    // This panel has no X: OK hides it, and the close action registered on the next line does the
    // same.
    UIBuild::MakeButton(p, "Ok", Layout::At(0, -260, 280, 80), "OK", [p] { p->SetActive(false); });
    PanelCloser::Register(p, [p] { p->SetActive(false); });
    // Holds the view for a single item. The chest views below are its siblings, so one can be
    // shown in place of another.
    GameObject* def = UIBuild::Rect(p, "Default", Layout::Fill());
    n->imageItem = UIBuild::Picture(def, "Image", Layout::At(0, 130, 200, 200), "");
    n->textItem = UIBuild::Label(def, "Text", Layout::At(0, -90, 1000, 200), "", 34);
    // Layout names count from 1 and slots from 3: c = 0 makes "1Chest" with three places, c = 1
    // makes "2Chest" with four. The places are not stored in the component here, so the names
    // "Image1" onwards and "Text1" are the way to find them and must be kept.
    for (int c = 0; c < PanelNewItem::ChestLayouts; ++c) {
        GameObject* layout = Hidden(UIBuild::Rect(p, std::to_string(c + 1) + "Chest", Layout::Fill()));
        int slots = c + 3;
        for (int k = 1; k <= slots; ++k) {
            // Centres the row for any number of slots: three give -200, 0 and 200, four give -300,
            // -100, 100 and 300.
            float x = -200.f * static_cast<float>(slots - 1) / 2 + 200.f * static_cast<float>(k - 1);
            auto* img = UIBuild::Picture(layout, "Image" + std::to_string(k), Layout::At(x, 60, 170, 170),
                "ui/white", { 1, 1, 1, 0.9f });
            // The caption is 194 wide in a step of 200, so neighbours do not touch, and long names
            // may shrink from 28 to 18.
            UIBuild::Label(img->gameObject(), "Text1", Layout::At(0, -125, 194, 64), "", 28)->minFontSize
                = 18;
        }
    }
    holder->SetActive(true);
    return n;
}

PanelDisassemble* BuildDisassemble(GameObject* root)
{
    GameObject* holder = Holder(root, "Disassemble");
    auto* d = holder->AddComponent<PanelDisassemble>();
    GameObject* p = PanelOf(holder, Layout::At(0, 0, 640, 420));
    d->Panel = p;
    UIBuild::Label(p, "Question", Layout::At(0, 145, 600, 90), "Disassemble this item into spare parts?", 30);
    // There is no X here, so the close action is registered by hand. It does the same as "No", and
    // backing out cannot destroy the item.
    PanelCloser::Register(p, [d] { d->Close(); });
    d->imageIcon = UIBuild::Picture(p, "Icon", Layout::At(0, 30, 150, 150), "");
    d->buttonAccept
        = UIBuild::MakeButton(p, "Yes", Layout::At(-130, -140, 220, 80), "Yes", [d] { d->Accept(); });
    UIBuild::MakeButton(p, "No", Layout::At(130, -140, 220, 80), "No", [d] { d->Close(); });
    holder->SetActive(true);
    return d;
}

}

void ProgressionContent::InstallData()
{
    // Ties the padlock and tick names to PaintMark, so it has to run before those pictures are
    // first needed.
    SpriteLibrary::RegisterPainter("progression/", PaintMark);
    // The table is parsed into a local object and installed just on success. After a failure the
    // error is logged and the main table stays what it was.
    BossTypeData bosses;
    std::string error;
    if (BossTypeData::FromJson(ProgressionDataText::Bosses(), bosses, error))
        BossTypeData::SetMain(std::move(bosses));
    else
        Log::Error("ProgressionContent: {}", error);
    // Loaded independently of the boss table, so a fault in one text does not keep the other from
    // being installed. The error string is reused for the second message.
    ProgressionData numbers;
    if (ProgressionData::FromJson(ProgressionDataText::Progression(), numbers, error))
        ProgressionData::SetMain(numbers);
    else
        Log::Error("ProgressionContent: {}", error);
}

// Dereferences the panels without testing them, so it can be called just with a Built whose panels
// have all been made.
void ProgressionContent::Check(const Built& b)
{
    // The text beside each pointer is the field's name for the check's report, so both have to be
    // changed together when a field is renamed.
    const PanelCraft& c = *b.craft;
    Wiring::Check("PanelCraft",
        { { "Panel", c.Panel }, { "textDescr", c.textDescr }, { "btnCraft", c.btnCraft },
            { "textPrice", c.textPrice }, { "textGold", c.textGold }, { "btnLegCraft", c.btnLegCraft },
            { "textLegPriceParts", c.textLegPriceParts }, { "textLegPriceEssence", c.textLegPriceEssence },
            { "textGoldLeg", c.textGoldLeg }, { "textCountParts", c.textCountParts },
            { "textCountEssence", c.textCountEssence } });
    const GearUpgrade& u = *b.upgrade;
    Wiring::Check("GearUpgrade",
        { { "Panel", u.Panel }, { "iconArmor", u.iconArmor }, { "textInfo", u.textInfo },
            { "textPrice", u.textPrice }, { "textPriceGold", u.textPriceGold },
            { "btnUpgrade", u.btnUpgrade } });
    const CharStats& s = *b.character;
    Wiring::Check("CharStats",
        { { "Panel", s.Panel }, { "helmetIcon", s.helmetIcon }, { "armorIcon", s.armorIcon },
            { "shieldIcon", s.shieldIcon }, { "weaponIcon", s.weaponIcon }, { "textHealth", s.textHealth },
            { "textDamage", s.textDamage }, { "textStrength", s.textStrength },
            { "textDefense", s.textDefense }, { "textAgility", s.textAgility },
            { "textIntelligence", s.textIntelligence }, { "textArmor", s.textArmor },
            { "textDodge", s.textDodge } });
    const SkillsPanel& k = *b.skills;
    Wiring::Check("SkillsPanel",
        { { "Panel", k.Panel }, { "buttonAppoint", k.buttonAppoint }, { "titleSkill", k.titleSkill },
            { "descrSkill", k.descrSkill } });
    Wiring::Check("Quests", { { "Panel", b.quests->Panel } });
    Wiring::Check("PanelModifiers", { { "Panel", b.modifiers->Panel } });
    // Both arrows are listed one by one. The per-stage arrays are left out, as BuildStages fills
    // them in a loop.
    const PanelSelectDiff& d = *b.stages;
    Wiring::Check("PanelSelectDiff",
        { { "Panel", d.Panel }, { "textInfo", d.textInfo }, { "Notif", d.Notif },
            { "selectedRune", d.selectedRune }, { "buttonArrow[0]", d.buttonArrow[0] },
            { "buttonArrow[1]", d.buttonArrow[1] } });
    Wiring::Check("PanelArena", { { "Panel", b.arena->Panel }, { "txtLvl", b.arena->txtLvl } });
    Wiring::Check(
        "PanelAboutBoss", { { "Panel", b.aboutBoss->Panel }, { "textInfo", b.aboutBoss->textInfo } });
    Wiring::Check("PanelNewItem",
        { { "PanelItem", b.newItem->PanelItem }, { "imageItem", b.newItem->imageItem },
            { "textItem", b.newItem->textItem } });
    Wiring::Check("PanelDisassemble",
        { { "Panel", b.disassemble->Panel }, { "imageIcon", b.disassemble->imageIcon },
            { "buttonAccept", b.disassemble->buttonAccept } });
}

void ProgressionContent::ConnectAccountWindow()
{
    // Kept apart from Build because the account window is built elsewhere. This has to run after
    // both, and without a stage panel there is nothing to connect.
    PanelSelectDiff* stages = PanelSelectDiff::instance;
    if (!stages) {
        Log::Error("ProgressionContent: the hub has no stage panel to give the account window");
        return;
    }
    // The result is stored even when it is null, so the field tells whether a window was found,
    // and the error names what the player loses.
    stages->uiWindowAccount = GameObject::FindObjectOfType<UIWindowAccount>(true);
    if (!stages->uiWindowAccount)
        Log::Error(
            "ProgressionContent: the hub has no account window; the stage panel cannot ask to sign in");
}

ProgressionContent::Built ProgressionContent::Build()
{
    // One parent for all the panels, so that their order among each other decides which is drawn
    // on top.
    GameObject* root = UIBuild::Rect(UIBuild::SceneCanvas(), "Progression", Layout::Fill());
    Built b;
    b.craft = BuildCraft(root);
    b.upgrade = BuildUpgrade(root);
    b.character = BuildCharacter(root);
    b.skills = BuildSkills(root);
    b.quests = BuildQuests(root);
    b.modifiers = BuildModifiers(root);
    // The boss panel and the rune picker are made before the stage panel, which captures both
    // pointers. That alone would put them underneath it, hence the two moves to the end that
    // follow.
    b.aboutBoss = BuildAboutBoss(root);
    b.stages = BuildStages(root, b.modifiers, b.aboutBoss);
    // The rune picker and the boss panel open over the stage panel.
    b.modifiers->gameObject()->SetAsLastSibling();
    b.aboutBoss->gameObject()->SetAsLastSibling();
    // Created after those moves, so this panel and the two below it come later still in the
    // drawing order.
    b.arena = BuildArena(root);
    b.newItem = BuildNewItem(root);
    b.disassemble = BuildDisassemble(root);

    // The equipment store opens this confirmation for its disassembly buttons.
    if (InventoryShop* shop = InventoryShop::_internal) {
        // Once the pointer is replaced, the store can no longer close the confirmation it had
        // before, so that one is hidden first. The comparison keeps the new panel from being
        // treated as the old one.
        if (shop->PanelAskDisassemble && shop->PanelAskDisassemble != b.disassemble->Panel)
            shop->PanelAskDisassemble->SetActive(false);
        shop->PanelAskDisassemble = b.disassemble->Panel;
    } else {
        // A scene without a store is reported, and the remaining panels and menu buttons are still
        // set up.
        Log::Error(
            "ProgressionContent: the scene has no equipment store to open the disassembly confirmation");
    }
    // Placed after the last panel has been built, since the check reads them all.
    Check(b);

    // The lambdas copy the single pointer they need. Capturing b by reference would leave them
    // pointing at a local variable that is gone when the function returns.
    Rewire("BtnCraft", [c = b.craft] { c->OpenPanel(); });
    Rewire("BtnUpgrade", [u = b.upgrade] { u->Open(); });
    Rewire("BtnCharacter", [s = b.character] { s->OpenPanel(); });
    Rewire("BtnSkills", [s = b.skills] { s->OpenSkillPanel(); });
    Rewire("BtnQuests", [q = b.quests] { q->OpenPanel(); });
    Rewire("BtnPlay", [s = b.stages] { s->OpenPanel(); });
    Rewire("BtnArena", [a = b.arena] { a->OpenPanel(); });
    return b;
}
