#pragma once

#include "items/InventoryEnum.h"

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/UI.h"

#include <string>
#include <vector>

class InventoryCells;
class Text;

// One item icon of a bag or trade grid: its units, its shape and the cells it holds. Pressing
// it starts a drag; tapping it shows the item panel.
class InventoryIcon : public Component, public PointerHandler {
public:
    RectTransform* rectTransform { nullptr };
    Image* iconImage { nullptr };
    InventoryEnum size { InventoryEnum::size1x1 };
    Text* iconCountText { nullptr };
    GameObject* iconCountObject { nullptr };
    // The item key.
    std::string item;
    int counter { 0 };
    // Placed in a grid.
    bool isInside { false };
    // Belongs to the bag rather than the trade grid.
    bool isInventory { true };
    // The cells it occupies while placed.
    std::vector<InventoryCells*> cells;

    // Makes an icon widget of a shape under a parent.
    static InventoryIcon* Make(InventoryEnum shape, GameObject* parent, const std::string& key, int count);

    void Start() override;

    // The canvas points of its markers, one per covered cell, in the order of the shape table.
    std::vector<Vector2> element() const;
    void ShowCount();
    // Whether it takes taps and presses.
    void SetReceivesTaps(bool on);

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

private:
    bool dragged { false };
};
