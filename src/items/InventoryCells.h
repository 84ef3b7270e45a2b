#pragma once

#include "platform/Component.h"

#include <string>

class Image;
class RectTransform;

// One cell of a bag or trade grid.
class InventoryCells : public Component {
public:
    RectTransform* rectTransform { nullptr };
    Image* image { nullptr };
    // Key of the item occupying the cell, "" when free.
    std::string item;
    bool isLocked { false };
    // A bag cell rather than a trade-grid cell.
    bool isInventory { true };
    int column { 0 };
    int row { 0 };

    void Occupy(const std::string& key)
    {
        item = key;
        isLocked = true;
    }
    void Free()
    {
        item.clear();
        isLocked = false;
    }
};
