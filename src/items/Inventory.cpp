/*
 * Keeps the player's bag: a grid of cells, the icons occupying them (one per item key) and the
 * money. Awake builds the grid, then Load restores the icons from a JSON record; later changes
 * update icons and cells together, and SaveInternal writes the record back. A drag starts in
 * BeginDragAt or PickUpAt, follows the pointer through DragTo and ends in EndDrag, which places
 * the icon, puts it back, drops it into the world or opens a panel asking how many units to drop.
 * Units that find no room in the bag are spawned at the drop point.
 */
#include "items/Inventory.h"

#include "core/CoreEvents.h"
#include "core/Currency.h"
#include "core/Events.h"
#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "core/VT.h"
#include "items/InventoryCells.h"
#include "items/InventoryComponent.h"
#include "items/InventoryDrop.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/ProcessState.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include "core/FloatText.h"

#include <algorithm>

Inventory::Statics Inventory::statics;
const bool Inventory::resetRegistered = ProcessState::Register("Inventory", [] { statics = {}; });

namespace {
// Log lines begin with the bag object's text form: its name and class.
std::string Who()
{
    // Callers may log without a bag in the scene, so the name falls back to a fixed word.
    const std::string name = Inventory::_internal ? Inventory::_internal->gameObject()->name : "Inventory";
    return name + " (Inventory)";
}

void SaveStore()
{
    // The record first, so that the profile this save writes already holds the change; the
    // store's own hook writes it once more afterwards.
    Inventory::SaveInternal();
    GameGPS::Save();
}

bool TradeActive() { return InventoryShop::_internal && InventoryShop::_internal->tradeActive; }
}

void Inventory::Awake()
{
    _internal = this;
    // The bag's record goes into the store after every save of the profile.
    Events::Subscribe<ProfileSaved>(*this, [](const ProfileSaved&) { SaveInternal(); });
    if (InventoryShop::_internal)
        InventoryShop::_internal->LoadItems();
    pIcon.clear();
    if (!content)
        content = gameObject();
    if (!overlap)
        overlap = content;
    grid.width = width;
    grid.height = height;
    // Cells that already exist are kept; building again would add a second set.
    if (grid.cells.empty())
        grid.Build(content, true);
    for (InventoryCells* cell : grid.cells)
        cell->isInventory = true;
    if (!bagScreen)
        bagScreen = gameObject();
    // Upgrade mode moves the bag screen, and Show(false) uses this position to bring it back.
    if (auto* rect = bagScreen->GetComponent<RectTransform>())
        startPos = rect->anchoredPosition;
    // Templates and grid must both be ready before Load: it reads the cells, and units without
    // room are spawned from the templates.
    items = InventoryComponent::LoadAll(templatePath);
    Load();
    if (sliderDrop) {
        sliderDrop->wholeNumbers = true;
        sliderDrop->onValueChanged.AddListener([this](float) { DropSlider(sliderDrop); });
    }
    if (dropParent)
        dropParent->SetActive(false);
    // This component's own object must stay active, or LateUpdate would stop and the key could no
    // longer open the bag.
    if (bagScreen != gameObject())
        bagScreen->SetActive(false);
    if (PersEquip)
        PersEquip->SetActive(false);
    if (overlapBG)
        overlapBG->SetActive(false);
    Active = false;
    if (InventoryShop::_internal)
        InventoryShop::_internal->Setup(this);
}

void Inventory::OnDestroy()
{
    // A bag that has already been replaced must not clear the shared state of its successor.
    if (_internal == this) {
        _internal = nullptr;
        pIcon.clear();
        Active = false;
    }
}

// Without a record, or with one that does not parse, the bag starts with the default money.
// Otherwise the icons are made first, then the cells take their saved keys, and last the two are
// matched against each other.
void Inventory::Load()
{
    if (!GameGPS::HasKey(SaveKey)) {
        Money = money;
        dataState = {};
        ShowMoney();
        return;
    }
    const std::string text = GameGPS::GetString(SaveKey);
    InventoryDataState state;
    std::string error;
    if (!InventoryDataState::FromJson(text, state, error)) {
        // Nothing of it is thrown away: the text waits under its own key for a look by hand.
        const std::string kept = GameGPS::KeepAside(CorruptKey, text);
        Log::Error(
            "{}: the saved bag does not read ({}); kept as \"{}\", the bag starts empty", Who(), error, kept);
        GameGPS::DeleteKey(SaveKey);
        Money = money;
        dataState = {};
        ShowMoney();
        return;
    }
    dataState = state;
    MoneyLimit = moneyLimit;
    // Money is saved as text. Text that is no number gives the default, and the result is held
    // between 0 and the limit, so "-5" loads as 0.
    Money = std::clamp(FloatText::ParseInt(state.Money).value_or(money), 0, MoneyLimit);
    for (const InventorySaveData& d : state.items) {
        // Records of 3 and 4 units under one key become a single icon of 7 at the first record's
        // position.
        if (InventoryIcon* same = IconOf(d.Item)) {
            // One key never has two icons; a record that has them keeps all the units.
            same->counter += d.Counter;
            same->ShowCount();
            continue;
        }
        InventoryIcon* made = InventoryIcon::Make(static_cast<InventoryEnum>(d.Size), content, d.Item, d.Counter);
        made->isInside = true;
        made->isInventory = true;
        made->SetReceivesTaps(true);
        made->ShowCount();
        made->rectTransform->anchoredPosition = { d.Position.x, d.Position.y };
        pIcon.push_back(made);
    }
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        // The saved field may differ in length from the grid: with 20 entries and 24 cells the
        // last four start free, and surplus entries are ignored.
        const std::string k = i < state.Field.size() ? state.Field[i] : std::string {};
        grid.cells[i]->item = k;
        grid.cells[i]->isLocked = !k.empty();
    }
    // Each icon holds the cells under its saved position when the field agrees; cells that no
    // icon holds are freed, and an icon without agreeing cells is placed afresh.
    std::vector<InventoryCells*> held;
    std::vector<InventoryIcon*> homeless;
    for (InventoryIcon* i : pIcon) {
        auto under = grid.CellsAt(i->size, i->rectTransform->anchoredPosition);
        const bool agrees = !under.empty() && std::all_of(under.begin(), under.end(), [&](InventoryCells* c) {
            return c->item == i->item && std::find(held.begin(), held.end(), c) == held.end();
        });
        if (agrees) {
            i->cells = under;
            held.insert(held.end(), under.begin(), under.end());
        } else {
            homeless.push_back(i);
        }
    }
    // This also frees the cells of a merged duplicate: they carry a valid key, but the remaining
    // icon does not lie on them.
    for (InventoryCells* c : grid.cells) {
        if (std::find(held.begin(), held.end(), c) == held.end())
            c->Free();
    }
    // Runs after the freeing pass so that Search can use those cells. Walking a separate list lets
    // RemoveIcon change pIcon inside the loop.
    for (InventoryIcon* i : homeless) {
        auto target = grid.Search(i->size);
        if (target.empty()) {
            Log::Warn("{}: no room for the saved icon {} x{}; its units go to the drop point", Who(), i->item, i->counter);
            DropUnits(i->item, i->counter);
            RemoveIcon(i);
            continue;
        }
        Place(i, target);
    }
    ShowMoney();
}

InventoryComponent* Inventory::TemplateOf(const std::string& itemKey) const
{
    for (InventoryComponent* t : items) {
        if (t && t->item == itemKey)
            return t;
    }
    return nullptr;
}

// Returning the first match is enough because the bag keeps one icon per key; Add and EndDrag
// stack onto it instead of making another.
InventoryIcon* Inventory::IconOf(const std::string& itemKey) const
{
    for (InventoryIcon* i : pIcon) {
        if (i->item == itemKey)
            return i;
    }
    return nullptr;
}

// Without a bag the units are logged and not kept for later, so a caller needs the bag in the
// scene before granting items.
void Inventory::AddItem(const std::string& item, int count)
{
    if (count <= 0 || item.empty())
        return;
    if (!_internal) {
        Log::Error("Inventory: no bag in the scene; {} x{} not added", item, count);
        return;
    }
    _internal->Add(item, count);
}

// Stacks onto the icon of the same key, or else makes an icon in the first room Search finds.
// Units the bag refuses are dropped into the world; an unknown key changes nothing.
void Inventory::Add(const std::string& itemKey, int count)
{
    InventoryComponent* t = TemplateOf(itemKey);
    if (!t) {
        Log::Warn("{} --> item: [ {} ] | Предмет(ы) добавить невозможно! Запрашиваемого предмета не существует!", Who(), itemKey);
        return;
    }
    if (InventoryIcon* same = IconOf(itemKey)) {
        // The count is accepted or refused as a whole: with a limit of 10 and 8 held, adding 3
        // drops all 3 and leaves the stack at 8.
        if (same->counter + count > t->limit) {
            DropUnits(itemKey, count);
            Log::Warn("{} --> item: [ {} ] count: [ {} ] | Предмет(ы) добавить невозможно! Превышен лимит для данного типа.",
                Who(), itemKey, count);
        } else {
            same->counter += count;
            same->ShowCount();
        }
        SaveStore();
        return;
    }
    // Room is looked for before the icon is made, so a full grid leaves no stray icon to clean up.
    auto target = grid.Search(t->size);
    if (target.empty()) {
        DropUnits(itemKey, count);
        Log::Warn("{} --> item: [ {} ] count: [ {} ] | Предмет(ы) добавить невозможно! В инвентаре нет места!", Who(), itemKey,
            count);
        return;
    }
    InventoryIcon* made = InventoryIcon::Make(t->size, content, itemKey, count);
    made->iconImage->sprite = t->icon;
    made->isInside = false;
    made->isInventory = true;
    Place(made, target);
    SaveStore();
}

// The common last step of loading, adding, sorting and dragging. The caller must pass a non-empty
// set of free cells, as nothing is checked here, and must save afterwards if the change is to be
// kept.
void Inventory::Place(InventoryIcon* placed, const std::vector<InventoryCells*>& target)
{
    targetCell = target;
    for (InventoryCells* c : target)
        c->Occupy(placed->item);
    placed->cells = target;
    // A dragged icon is still in the list, so it is looked up before being added. During a sort
    // the list is being walked and must not grow.
    if (!sorting && std::find(pIcon.begin(), pIcon.end(), placed) == pIcon.end())
        pIcon.push_back(placed);
    if (placed->gameObject()->parent() != content)
        placed->gameObject()->SetParent(content, false);
    placed->rectTransform->anchoredPosition = InventoryGrid::Midpoint(target);
    placed->isInside = true;
    placed->SetReceivesTaps(true);
    if (placed->iconCountObject)
        placed->iconCountObject->SetActive(true);
    placed->ShowCount();
    // A unit picked up from the ground was only hidden during the drag; now that the bag holds it,
    // the object itself goes.
    if (worldItem) {
        Destroy(worldItem.get());
        worldItem = nullptr;
        current = nullptr;
    }
}

void Inventory::FreeCells(InventoryIcon* of)
{
    for (InventoryCells* c : of->cells)
        c->Free();
    // Emptying the list matters as much as freeing the cells: a later call would otherwise free
    // cells that another icon has taken since.
    of->cells.clear();
}

void Inventory::RemoveIcon(InventoryIcon* removed)
{
    FreeCells(removed);
    pIcon.erase(std::remove(pIcon.begin(), pIcon.end(), removed), pIcon.end());
    // The drag and drop pointers are cleared before the object is destroyed, so later frames do
    // not touch a dead icon.
    if (icon == removed)
        icon = nullptr;
    if (iconDrop == removed)
        iconDrop = nullptr;
    Destroy(removed->gameObject());
}

// Takes up to `count` units: 2 from a stack of 5 leaves 3, and 5 or more removes the icon. A
// shortfall is not reported, so a caller that needs the full amount checks CountItem first.
void Inventory::UseItem(const std::string& item, int count)
{
    if (count <= 0 || item.empty())
        return;
    Inventory* bag = _internal;
    InventoryIcon* found = bag ? bag->IconOf(item) : nullptr;
    if (!found) {
        Log::Warn("{} --> item: [ {} ] | Предмет(ы) использовать невозможно! Запрашиваемого предмета не существует!", Who(), item);
    } else if (found->counter > 1) {
        found->counter -= count;
        if (found->counter <= 0)
            bag->RemoveIcon(found);
        else
            found->ShowCount();
    } else {
        bag->RemoveIcon(found);
    }
    SaveStore();
}

// Returns 0 both when the item is not held and when there is no bag.
int Inventory::CountItem(const std::string& item)
{
    if (!_internal)
        return 0;
    InventoryIcon* found = _internal->IconOf(item);
    return found ? found->counter : 0;
}

// Packs the icons afresh, in list order, into an emptied grid. The old cells are noted first as a
// fallback; icons that fit neither way are collected and removed after the loop, because
// RemoveIcon shortens the list being walked.
void Inventory::Sort()
{
    sorting = true;
    std::vector<std::vector<InventoryCells*>> before;
    for (InventoryIcon* i : pIcon)
        before.push_back(i->cells);
    // All cells are freed before the first search, so an icon may take room that a later one held.
    grid.FreeAll();
    for (InventoryIcon* i : pIcon)
        i->cells.clear();
    std::vector<InventoryIcon*> lost;
    for (size_t n = 0; n < pIcon.size(); ++n) {
        InventoryIcon* i = pIcon[n];
        auto target = grid.Search(i->size);
        if (target.empty()) {
            // A re-pack in another order can need more room than the player's own layout;
            // the icon keeps its old cells when they are still free, else its units go to the
            // drop point. Nothing is lost either way.
            const auto& old = before[n];
            // An icon placed earlier in this pass may already sit on some of the old cells, so
            // each one has to be free.
            const bool free = !old.empty()
                && std::none_of(old.begin(), old.end(), [](InventoryCells* c) { return c->isLocked; });
            if (free) {
                target = old;
            } else {
                lost.push_back(i);
                continue;
            }
        }
        Place(i, target);
    }
    sorting = false;
    for (InventoryIcon* i : lost) {
        Log::Warn("{}: no room for {} x{} when sorting; its units go to the drop point", Who(), i->item, i->counter);
        DropUnits(i->item, i->counter);
        RemoveIcon(i);
    }
}

// Spawns one world object per unit, so 3 units give three objects at the same point. It leaves the
// bag's counters alone; the caller takes the units out.
void Inventory::DropUnits(const std::string& itemKey, int n)
{
    InventoryComponent* t = TemplateOf(itemKey);
    if (!t || n <= 0)
        return;
    Vector3 where {};
    if (InventoryDrop::_internal)
        where = InventoryDrop::_internal->transform().position();
    else
        Log::Warn("{}: no drop point in the scene; {} x{} dropped at the origin", Who(), itemKey, n);
    for (int i = 0; i < n; ++i) {
        GameObject* copy = Prefabs::Instantiate(t->templatePath(), where);
        if (!copy)
            continue;
        // A copy carries the key its template holds now, as a copy of an asset does.
        if (auto* c = copy->GetComponent<InventoryComponent>())
            c->item = t->item;
    }
}

void Inventory::ShowMoney()
{
    if (textMoney)
        textMoney->text = "Деньги: " + std::to_string(Money);
}

void Inventory::AdjustMoney(int value)
{
    // The sum is made in 64 bits because two large int values could overflow before the clamp.
    const long long next = static_cast<long long>(Money) + value;
    // Taking more than is held leaves 0 without any sign of failure, and the result is not saved
    // here.
    Money = static_cast<int>(std::clamp<long long>(next, 0, _internal ? _internal->moneyLimit : MoneyLimit));
    if (_internal)
        _internal->ShowMoney();
}

void Inventory::SaveInternal()
{
    // Without a bag in the scene the record saved earlier stays as it is.
    if (!_internal)
        return;
    Inventory& bag = *_internal;
    InventoryDataState& state = bag.dataState;
    // The record is reused and resized to the current icon count, which cuts off entries of
    // removed icons. List order is saved too, so sorting after a load packs in the same order.
    state.items.resize(pIcon.size());
    for (size_t n = 0; n < pIcon.size(); ++n) {
        const InventoryIcon* i = pIcon[n];
        const Vector2 p = i->rectTransform ? i->rectTransform->anchoredPosition : Vector2 {};
        InventorySaveData& d = state.items[n];
        d.Item = i->item;
        d.Size = static_cast<int>(i->size);
        d.Counter = i->counter;
        d.Position = { p.x, p.y };
    }
    // Cell keys are stored beside the icon positions so that Load can check one against the other.
    state.Field.resize(bag.grid.cells.size());
    for (size_t n = 0; n < bag.grid.cells.size(); ++n)
        state.Field[n] = bag.grid.cells[n]->item;
    state.Money = std::to_string(Money);
    GameGPS::SetString(SaveKey, state.ToJson());
}

void Inventory::Show(bool isUpgrade)
{
    Active = true;
    // Each opening packs the bag again, so a layout arranged by hand does not last past closing
    // and reopening.
    Sort();
    bagScreen->SetActive(true);
    if (PersEquip)
        PersEquip->SetActive(!isUpgrade);
    if (overlapBG)
        overlapBG->SetActive(SceneManager::ActiveSceneName() == "Hub");
    UIScript::isNotifInventory = false;
    auto* rect = bagScreen->GetComponent<RectTransform>();
    // Upgrade mode moves the screen to invCoord's place and fills in both balances, once per
    // opening; normal mode returns it to startPos.
    if (isUpgrade) {
        if (rect && invCoord)
            if (auto* target = invCoord->GetComponent<RectTransform>())
                rect->anchoredPosition = target->anchoredPosition;
        if (currencyObj)
            currencyObj->SetActive(true);
        if (textGold)
            textGold->text = VT::StringTransformation(Currency::gold);
        if (textRuneUpgrade)
            textRuneUpgrade->text = VT::StringTransformation(static_cast<float>(Currency::runeUpgrade));
    } else {
        if (rect)
            rect->anchoredPosition = startPos;
        if (currencyObj && SceneManager::ActiveSceneName() != "SampleScene")
            currencyObj->SetActive(false);
        SoundManager::_PlaySound(SoundId::OpenInventory);
    }
}

void Inventory::Hide()
{
    // While the drop question is open, the icon is hidden and its cells are free. DropApply or
    // DropCancel has to settle that before the bag may close and sort.
    if (isDrop)
        return;
    Active = false;
    if (bagScreen != gameObject())
        bagScreen->SetActive(false);
    if (PersEquip)
        PersEquip->SetActive(false);
    if (overlapBG)
        overlapBG->SetActive(false);
    // The upgrade panel takes its items from the bag, so it closes along with it.
    if (InventoryShop::_internal)
        InventoryShop::_internal->CloseUpgrade();
    Sort();
    GameGPS::CloudSaveWrite(nullptr);
}

// Lets one side be dragged at a time: focusing a bag icon unlocks the bag and locks the trade
// side, and focusing any other icon does the reverse.
void Inventory::Focus(InventoryIcon* focused)
{
    if (!focused)
        return;
    InventoryShop* shop = InventoryShop::_internal;
    if (focused->isInventory) {
        if (_internal)
            _internal->isLock = false;
        if (shop)
            shop->tradeLock = true;
    } else {
        if (_internal)
            _internal->isLock = true;
        if (shop)
            shop->tradeLock = false;
    }
    if (shop)
        shop->ItemInfo(focused);
}

void Inventory::BeginDrag(InventoryIcon* dragged)
{
    if (_internal && dragged)
        _internal->BeginDragAt(dragged, EventSystem::ScreenCenter(dragged->gameObject()));
}

Vector2 Inventory::ScreenToCanvas(Vector2 screen) const
{
    auto* rect = content ? content->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    // Without a canvas the screen point is returned unchanged.
    return canvas ? canvas->ScreenToCanvas(screen) : screen;
}

Rect Inventory::ContentRect() const
{
    auto* rect = content ? content->GetComponent<RectTransform>() : nullptr;
    // Without a content rectangle the area is empty, so EndDrag finds no marker inside it.
    return rect ? rect->CanvasRect() : Rect {};
}

// Turns a canvas point into a position relative to the parent's centre: with the centre at (400,
// 300), the point (450, 320) becomes (50, 20).
void Inventory::SetCanvasPosition(InventoryIcon* moved, Vector2 canvasPoint)
{
    GameObject* parent = moved->gameObject()->parent();
    auto* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    Vector2 centre {};
    if (parentRect) {
        const Rect r = parentRect->CanvasRect();
        centre = { r.x + r.width / 2, r.y + r.height / 2 };
    }
    moved->rectTransform->anchoredPosition = { canvasPoint.x - centre.x, canvasPoint.y - centre.y };
}

void Inventory::BeginDragAt(InventoryIcon* dragged, Vector2 screen)
{
    if (!dragged || !dragged->isInventory || !Active || isLock || isDrop)
        return;
    icon = dragged;
    const Rect r = dragged->rectTransform->CanvasRect();
    const Vector2 pointer = ScreenToCanvas(screen);
    // The distance from pointer to icon centre is kept so that the icon does not jump when
    // grabbed: centre (100, 100) and pointer (110, 95) give (-10, 5).
    offset = { r.x + r.width / 2 - pointer.x, r.y + r.height / 2 - pointer.y };
    lastPosition = dragged->rectTransform->anchoredPosition;
    dragged->SetReceivesTaps(false);
    // The old cells must be copied before FreeCells empties the list; together with lastPosition
    // they are what Restore needs.
    lastCell = dragged->cells;
    // Freed for the length of the drag, so an icon shifted by one cell may overlap its own former
    // place.
    FreeCells(dragged);
    // The new parent comes first because the position set next is relative to it.
    dragged->gameObject()->SetParent(overlap, false);
    SetCanvasPosition(dragged, { pointer.x + offset.x, pointer.y + offset.y });
}

void Inventory::DragTo(InventoryIcon* dragged, Vector2 screen)
{
    if (!dragged || dragged != icon)
        return;
    const Vector2 pointer = ScreenToCanvas(screen);
    SetCanvasPosition(dragged, { pointer.x + offset.x, pointer.y + offset.y });
}

// Returns false only when the bag has no icon of this key. True means the unit is dealt with,
// either added to the stack or, at the limit, dropped again.
bool Inventory::StackWorldUnit(const std::string& itemKey)
{
    InventoryIcon* same = IconOf(itemKey);
    if (!same)
        return false;
    InventoryComponent* t = TemplateOf(itemKey);
    if (t && same->counter + 1 > t->limit) {
        DropUnits(itemKey, 1);
        Log::Warn("{} --> item: [ {} ] count: [ 1 ] | Предмет(ы) добавить невозможно! Превышен лимит для данного типа.", Who(), itemKey);
    } else {
        same->counter += 1;
        same->ShowCount();
    }
    return true;
}

// Settles a drag by where the icon's markers lie. The order of the cases matters: dropping out of
// the bag comes first, then stacking a world unit, then the failures, and placing is what remains.
void Inventory::EndDrag(InventoryIcon* dragged, Vector2 screen)
{
    if (!dragged || dragged != icon)
        return;
    DragTo(dragged, screen);
    icon = nullptr;
    const Rect area = ContentRect();
    const auto markers = dragged->element();
    const bool inside = !markers.empty() && std::all_of(markers.begin(), markers.end(), [&](Vector2 p) {
        return p.x > area.x && p.x < area.x + area.width && p.y > area.y && p.y < area.y + area.height;
    });
    std::vector<InventoryCells*> target;
    bool overlaps = false;
    for (Vector2 p : markers) {
        InventoryCells* cell = grid.CellAtCanvasPoint(p);
        // A marker off the grid, on a taken cell or on a cell already collected spoils the
        // placement; a repeated cell would leave the icon holding fewer cells than it has markers.
        if (!cell || cell->isLocked || std::find(target.begin(), target.end(), cell) != target.end()) {
            overlaps = true;
            break;
        }
        target.push_back(cell);
    }
    // The flag is copied and cleared at once, so that each way out below ends the world drag.
    const bool fromWorld = draggingWorld;
    draggingWorld = false;

    if (!fromWorld && !inside && !TradeActive()) {
        // A stack waits for the player's choice: it is hidden but stays in the list, and lastCell
        // is kept so that Restore can return what is left.
        if (dragged->counter > 1) {
            iconDrop = dragged;
            dragged->gameObject()->SetActive(false);
            isDrop = true;
            if (sliderDrop) {
                sliderDrop->minValue = 1;
                sliderDrop->maxValue = static_cast<float>(dragged->counter);
                sliderDrop->SetValueWithoutNotify(1);
            }
            if (textDrop)
                textDrop->text = "1";
            if (dropParent)
                dropParent->SetActive(true);
            return;
        }
        lastCell.clear();
        const std::string itemKey = dragged->item;
        DropUnits(itemKey, 1);
        // Its cells were freed when the drag began, so taking the icon off the list is all that
        // remains before destroying it.
        pIcon.erase(std::remove(pIcon.begin(), pIcon.end(), dragged), pIcon.end());
        Destroy(dragged->gameObject());
        SaveStore();
        return;
    }
    // Stacking needs no free cell, so this comes before the overlap test: a unit released over a
    // full part of the grid still joins its stack.
    if (fromWorld && inside && IconOf(dragged->item)) {
        StackWorldUnit(dragged->item);
        Destroy(dragged->gameObject());
        if (worldItem)
            Destroy(worldItem.get());
        worldItem = nullptr;
        current = nullptr;
        SaveStore();
        return;
    }
    // The world object reappears where it stood. The bag has not changed, so nothing is saved.
    if (fromWorld && (overlaps || !inside)) {
        Destroy(dragged->gameObject());
        if (worldItem)
            worldItem->SetActive(true);
        worldItem = nullptr;
        current = nullptr;
        return;
    }
    // A bag icon released outside during a trade also ends here and goes back to its old cells.
    if (overlaps || !inside) {
        Restore(dragged);
        return;
    }
    lastCell.clear();
    Place(dragged, target);
    SaveStore();
}

GameObject* Inventory::WorldItemAt(Vector2 screen) const
{
    Camera* camera = Camera::main();
    if (!camera)
        return nullptr;
    const Vector3 world = camera->ScreenToWorldPoint({ screen.x, screen.y, 0 });
    // The tiny radius makes this in effect a test of the single point under the pointer.
    for (Collider2D* hit : Physics2D::Get().OverlapCircleAll({ world.x, world.y }, 0.01f)) {
        GameObject* o = hit->gameObject();
        auto* t = o->GetComponent<InventoryComponent>();
        // Template assets sit under an inactive holder and are never hit.
        if (t && t->templatePath().empty() && o->activeInHierarchy())
            return o;
    }
    return nullptr;
}

bool Inventory::PickUpAt(Vector2 screen)
{
    if (TradeActive() || !Active || isDrop || icon)
        return false;
    // A press over the bag's own area belongs to the bag, even when a world item lies behind it.
    if (ContentRect().Contains(ScreenToCanvas(screen)))
        return false;
    GameObject* hit = WorldItemAt(screen);
    if (!hit)
        return false;
    current = hit->GetComponent<InventoryComponent>();
    InventoryIcon* made = InventoryIcon::Make(current->size, overlap, current->item, 1);
    made->iconImage->sprite = current->icon;
    made->isInventory = true;
    made->SetReceivesTaps(false);
    // The object is hidden rather than destroyed, because EndDrag may have to show it again. The
    // new icon joins pIcon only when placed, so a save during the drag does not record it.
    worldItem = hit;
    hit->SetActive(false);
    draggingWorld = true;
    icon = made;
    // A zero offset keeps the icon's centre under the pointer.
    offset = {};
    lastCell.clear();
    SetCanvasPosition(made, ScreenToCanvas(screen));
    return true;
}

bool Inventory::PickUpAtOnce(Vector2 screen)
{
    if (TradeActive() || !Active || isDrop || icon)
        return false;
    GameObject* hit = WorldItemAt(screen);
    if (!hit)
        return false;
    // The key is copied before the object is destroyed. Add may still drop the unit again if the
    // bag has no room for it.
    const std::string itemKey = hit->GetComponent<InventoryComponent>()->item;
    Destroy(hit);
    Add(itemKey, 1);
    return true;
}

void Inventory::CloseDropPanel()
{
    isDrop = false;
    iconDrop = nullptr;
    if (dropParent)
        dropParent->SetActive(false);
}

void Inventory::DropSlider(Slider* slider)
{
    if (slider && textDrop)
        textDrop->text = std::to_string(static_cast<int>(slider->value()));
}

void Inventory::DropApply()
{
    if (!isDrop || !iconDrop)
        return;
    InventoryIcon* dropped = iconDrop;
    // Without a slider one unit is dropped. With 5 held and 2 chosen, the icon goes back to its
    // cells showing 3 and two objects are spawned.
    const int n = sliderDrop ? static_cast<int>(sliderDrop->value()) : 1;
    const std::string itemKey = dropped->item;
    dropped->counter -= n;
    if (dropped->counter <= 0) {
        pIcon.erase(std::remove(pIcon.begin(), pIcon.end(), dropped), pIcon.end());
        Destroy(dropped->gameObject());
    } else {
        Restore(dropped);
    }
    DropUnits(itemKey, n);
    CloseDropPanel();
    SaveStore();
}

void Inventory::DropCancel()
{
    if (!isDrop || !iconDrop)
        return;
    // The counter was never reduced, so putting the icon back is enough and nothing needs saving.
    Restore(iconDrop);
    CloseDropPanel();
}

// Undoes BeginDragAt from lastCell and lastPosition. It relies on those cells still being free, as
// it takes them without a check.
void Inventory::Restore(InventoryIcon* dragged)
{
    for (InventoryCells* c : lastCell)
        c->Occupy(dragged->item);
    dragged->cells = lastCell;
    lastCell.clear();
    dragged->gameObject()->SetActive(true);
    // The parent is set before the position, because lastPosition was measured inside content.
    dragged->gameObject()->SetParent(content, false);
    dragged->rectTransform->anchoredPosition = lastPosition;
    dragged->SetReceivesTaps(true);
    if (dragged->iconCountObject)
        dragged->iconCountObject->SetActive(true);
    dragged->ShowCount();
}

void Inventory::LateUpdate()
{
    // The key is read before the checks below, so it can open a closed bag; Hide itself refuses
    // while a drop question is open.
    if (key && Input::GetKeyDown(*key)) {
        if (Active)
            Hide();
        else
            Show(false);
    }
    if (!Active || isLock || isDrop)
        return;
    // Drags of world items are driven from here: they follow the pointer while the button is held
    // and end on the first frame it is up.
    if (draggingWorld && icon) {
        if (Input::GetMouseButton(0))
            DragTo(icon, Input::mousePosition());
        else
            EndDrag(icon, Input::mousePosition());
        return;
    }
    if (!icon && Input::GetMouseButtonDown(0))
        PickUpAt(Input::mousePosition());
}
