/*
 * Runs the shop side of the equipment screen: icons on a cell grid, one selected icon and the
 * widgets that trade it. Setup must come first, since it supplies the bag that Add needs for
 * templates and builds the cells. Offer then fills the grid and lets StartTrade select an icon;
 * Apply moves units and money between the two sides, and Cancel returns the widgets to idle. An
 * icon remembers the cells it covers, so cells and icons have to be changed together.
 */
#include "items/TradeGrid.h"

#include "core/UIScript.h"
#include "core/Widgets.h"
#include "items/Inventory.h"
#include "items/InventoryCells.h"
#include "items/InventoryComponent.h"
#include "items/InventoryIcon.h"
#include "items/StoreData.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <algorithm>

GameObject* TradeGrid::Area() const
{
    return tradeArea ? tradeArea : owner;
}

void TradeGrid::Setup(Inventory* inventory, GameObject* screen, std::function<void()> closeScreen)
{
    bag = inventory;
    owner = screen;
    // Cells are built once and reused by a later call. The owner has to be set by now, because
    // Area falls back to it.
    if (tradeGrid.cells.empty())
        tradeGrid.Build(Area(), false);
    tradeGrid.FreeAll();
    if (buttonExit)
        buttonExit->onClick.AddListener(std::move(closeScreen));
    if (buttonSort)
        buttonSort->onClick.AddListener([this] { Sort(); });
    if (buttonCancel)
        buttonCancel->onClick.AddListener([this] { Cancel(); });
    if (buttonApply)
        buttonApply->onClick.AddListener([this] { Apply(); });
}

void TradeGrid::Clear()
{
    for (InventoryIcon* i : tradeIcons)
        Destroy(i->gameObject());
    tradeIcons.clear();
    tradeGrid.FreeAll();
}

void TradeGrid::Offer(const StoreData& store)
{
    for (const StoreItem& slot : store.items) {
        // Slots that share a template share a key, so counts of 3 and 2 end up as one icon of 5 if
        // the stack limit allows it.
        if (slot.count > 0 && slot.itemTemplate)
            Add(slot.itemTemplate->gameObject()->name, slot.count);
    }
    tradeActive = true;
}

void TradeGrid::Close()
{
    tradeActive = false;
    if (shopping)
        shopping->SetActive(false);
}

InventoryIcon* TradeGrid::IconOf(const std::string& item) const
{
    for (InventoryIcon* i : tradeIcons) {
        if (i->item == item)
            return i;
    }
    return nullptr;
}

void TradeGrid::Add(const std::string& item, int count)
{
    if (count <= 0 || item.empty())
        return;
    InventoryComponent* t = bag ? bag->TemplateOf(item) : nullptr;
    if (!t) {
        Log::Warn("InventoryShop --> item: [ {} ] | Предмет(ы) добавить невозможно! Запрашиваемого предмета "
                  "не существует!",
            item);
        return;
    }
    if (InventoryIcon* same = IconOf(item)) {
        // Stacking is all or nothing: with a limit of 10 and 8 units present, adding 2 gives 10,
        // while adding 3 changes nothing and opens no second icon.
        if (same->counter + count <= t->limit) {
            same->counter += count;
            same->ShowCount();
        }
        return;
    }
    auto target = tradeGrid.Search(t->size);
    if (target.empty()) {
        Log::Warn("InventoryShop --> item: [ {} ] count: [ {} ] | Предмет(ы) добавить невозможно! В "
                  "инвентаре нет места!",
            item, count);
        return;
    }
    InventoryIcon* made = InventoryIcon::Make(t->size, Area(), item, count);
    made->iconImage->sprite = t->icon;
    // Marks the icon as shop stock, which makes StartTrade show the buying price and Apply treat
    // the trade as a purchase.
    made->isInventory = false;
    made->isInside = true;
    for (InventoryCells* c : target)
        c->Occupy(item);
    // Kept so that Use can free exactly these cells when the icon goes.
    made->cells = target;
    made->rectTransform->anchoredPosition = InventoryGrid::Midpoint(target);
    tradeIcons.push_back(made);
}

void TradeGrid::Use(const std::string& item, int count)
{
    if (count <= 0)
        return;
    InventoryIcon* found = IconOf(item);
    if (!found)
        return;
    found->counter -= count;
    // Taking more than the icon holds gives a negative counter and removes the icon, just as
    // reaching zero does.
    if (found->counter > 0) {
        found->ShowCount();
        return;
    }
    for (InventoryCells* c : found->cells)
        c->Free();
    // The list and the selection let go of the icon before it is destroyed, so neither keeps a
    // dangling pointer.
    tradeIcons.erase(std::remove(tradeIcons.begin(), tradeIcons.end(), found), tradeIcons.end());
    if (selectedTrade == found)
        selectedTrade = nullptr;
    Destroy(found->gameObject());
}

void TradeGrid::Sort()
{
    // All cells are freed before the first search, so each icon competes only with those already
    // placed again and can move into space that later icons held.
    tradeGrid.FreeAll();
    for (InventoryIcon* i : tradeIcons) {
        auto target = tradeGrid.Search(i->size);
        if (target.empty())
            target = i->cells;
        for (InventoryCells* c : target)
            c->Occupy(i->item);
        i->cells = target;
        i->rectTransform->anchoredPosition = InventoryGrid::Midpoint(target);
    }
}

void TradeGrid::StartTrade(InventoryIcon* icon)
{
    if (!tradeActive || !icon)
        return;
    selectedTrade = icon;
    if (buttonApply)
        buttonApply->interactable = true;
    if (buttonCancel)
        buttonCancel->interactable = true;
    if (sliderShop) {
        sliderShop->wholeNumbers = true;
        sliderShop->minValue = 1;
        sliderShop->maxValue = static_cast<float>(icon->counter);
        // Set without notifying, so no change listener runs; the label below is therefore written
        // by hand to match.
        sliderShop->SetValueWithoutNotify(1);
        sliderShop->gameObject()->SetActive(true);
    }
    if (textShopCount) {
        textShopCount->text = "Количество: 1";
        textShopCount->gameObject()->SetActive(true);
    }
    Widgets::SetText(textPrice, std::to_string(icon->isInventory ? sell : buy));
    Widgets::SetText(textShopTitle, icon->item);
}

void TradeGrid::Apply()
{
    InventoryIcon* icon = selectedTrade;
    if (!icon)
        return;
    // Without a slider a trade is for one unit.
    const int n = sliderShop ? static_cast<int>(sliderShop->value()) : 1;
    // Copied, because taking the last units can destroy the icon that owns the string.
    const std::string item = icon->item;
    if (icon->isInventory) {
        Inventory::UseItem(item, n);
        // The price is per trade: with the default of 50, selling one unit or five brings in 50.
        Inventory::AdjustMoney(sell);
        Add(item, n);
    } else {
        // Checked before anything moves. On refusal the selection and the slider stay as they are,
        // so the player can try again.
        if (Inventory::Money < buy) {
            UIScript::Alert("Not enough money");
            return;
        }
        Inventory::AddItem(item, n);
        Inventory::AdjustMoney(-buy);
        Use(item, n);
    }
    Cancel();
}

// Also the normal end of a completed trade, and harmless to call when nothing is selected.
void TradeGrid::Cancel()
{
    selectedTrade = nullptr;
    if (buttonApply)
        buttonApply->interactable = false;
    if (buttonCancel)
        buttonCancel->interactable = false;
    if (sliderShop)
        sliderShop->gameObject()->SetActive(false);
    if (textShopCount)
        textShopCount->gameObject()->SetActive(false);
    Widgets::SetText(textPrice, "-- // --");
    Widgets::SetText(textShopTitle, "-- // --");
}
