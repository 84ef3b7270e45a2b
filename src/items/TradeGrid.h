#pragma once

#include "items/InventoryGrid.h"

#include <functional>
#include <string>
#include <vector>

class Button;
class GameObject;
class Inventory;
class InventoryIcon;
class Slider;
class StoreData;
class Text;

// The equipment screen's trade grid: a second grid beside the bag, with the same shapes,
// placement and stacking, holding the stock of a registry. A trade sells units of a bag icon
// for `sell` or buys units of a trade icon for `buy` (per trade, not per unit), through a
// quantity slider and apply and cancel buttons. The scene builds and wires the widgets; any may
// be missing.
class TradeGrid {
public:
    InventoryGrid tradeGrid;
    std::vector<InventoryIcon*> tradeIcons;
    bool tradeActive { false };
    // Taps on the trade icons are ignored while locked (the bag has the focus).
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

    // Keeps the bag, builds the cells under the trade area (or `owner` without one) and frees
    // them, and binds the exit button to `closeScreen` and the sort, cancel and apply buttons to
    // the grid.
    void Setup(Inventory* inventory, GameObject* owner, std::function<void()> closeScreen);
    // Takes every icon off the grid.
    void Clear();
    // Offers a registry's stock (every slot with a count, under its template's name) and
    // makes the grid active.
    void Offer(const StoreData& store);
    // The grid is no longer active and its panel is hidden.
    void Close();

    // Adds units under an item key; a key without a template, a full stack or a full grid is
    // logged and nothing is added.
    void Add(const std::string& item, int count);
    // Takes units off a trade icon; the icon goes when none are left.
    void Use(const std::string& item, int count);
    // Packs the icons again in the order they were added.
    void Sort();

    // Selects an icon for a trade and shows the quantity slider from 1 to its count.
    void StartTrade(InventoryIcon* icon);
    void Apply();
    void Cancel();

private:
    InventoryIcon* IconOf(const std::string& item) const;
    GameObject* Area() const;
    GameObject* owner { nullptr };
};
