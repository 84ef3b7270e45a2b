#pragma once

#include "items/InventoryDataState.h"
#include "items/InventoryGrid.h"

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Math.h"

#include <optional>
#include <string>
#include <vector>

class GameObject;
class InventoryCells;
class InventoryComponent;
class InventoryIcon;
class Slider;
class Text;

// How world items are hit when the player picks them up: by a ray from the camera or by a 2-D
// point test. The camera is orthographic, so both come down to the point under the pointer.
enum class ProjectMode { Project3D = 0, Project2D = 1 };

// The player's grid bag: the units of every item owned, as icons on a grid of cells. A new item
// goes to the first free place that fits its shape, further units stack on its icon up to the
// template's limit, and what does not fit is dropped into the world rather than lost. Saved as
// JSON under the store key "Inventory".
class Inventory : public Component {
public:
    static inline const char* const SaveKey = "Inventory";
    static inline const char* const CorruptKey = "InventoryCorrupt";

    int width { 7 };
    int height { 5 };
    // The bag's cells, row-major (grid.cells).
    InventoryGrid grid;
    // All item templates of the folder templatePath.
    std::vector<InventoryComponent*> items;
    std::string templatePath { "Prefab" };

private:
    struct Statics {
        std::vector<InventoryIcon*> pIcon {};
        Inventory* _internal { nullptr };
        bool Active { false };
        int Money { 0 };
        int MoneyLimit { 9999999 };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // The bag's icons in the order they were added.
    static inline std::vector<InventoryIcon*>& pIcon = statics.pIcon;
    InventoryDataState dataState;
    std::vector<InventoryCells*> targetCell;
    std::vector<InventoryCells*> lastCell;
    // The icon being dragged or placed, and the one whose units are being dropped.
    InventoryIcon* icon { nullptr };
    InventoryIcon* iconDrop { nullptr };
    // The world item being picked up.
    InventoryComponent* current { nullptr };
    // The drop-quantity panel is open.
    bool isDrop { false };
    // Dragging in the bag is suspended (the trade grid has focus).
    bool isLock { false };
    ProjectMode mode { ProjectMode::Project3D };
    // The key that opens and closes the bag.
    std::optional<KeyCode> key;
    int layerMask { 1 };
    int money { 10000 };
    int moneyLimit { 9999999 };
    Vector2 offset {};
    Vector2 lastPosition {};
    Vector2 startPos {};

    static inline Inventory*& _internal = statics._internal;
    // The bag screen is open.
    static inline bool& Active = statics.Active;
    static inline int& Money = statics.Money;
    static inline int& MoneyLimit = statics.MoneyLimit;

    // Widgets, set by the scene; any may be missing. The screen is what opens and closes
    // (this object when none is set, which then stays active so that its key still works).
    GameObject* bagScreen { nullptr };
    GameObject* PersEquip { nullptr };
    GameObject* overlapBG { nullptr };
    // The drag layer and the grid area.
    GameObject* overlap { nullptr };
    GameObject* content { nullptr };
    GameObject* dropParent { nullptr };
    Slider* sliderDrop { nullptr };
    Text* textDrop { nullptr };
    Text* textMoney { nullptr };
    GameObject* currencyObj { nullptr };
    Text* textGold { nullptr };
    Text* textRuneUpgrade { nullptr };
    // The screen position of the bag in upgrade mode.
    GameObject* invCoord { nullptr };

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Adds units of an item key (nothing for count <= 0 or an empty key).
    static void AddItem(const std::string& item, int count);
    // Takes units away; more than the icon holds removes the icon.
    static void UseItem(const std::string& item, int count);
    // The units of the first icon of that key, 0 when none.
    static int CountItem(const std::string& item);

    void Show(bool isUpgrade);
    void Hide();
    static void Focus(InventoryIcon* icon);
    static void BeginDrag(InventoryIcon* icon);
    void DropApply();
    void DropCancel();
    void DropSlider(Slider* slider);
    static void AdjustMoney(int value);
    // The store's save hook: writes the record under "Inventory".
    static void SaveInternal();

    // Frees every cell, then places each icon in pIcon order at the first place that fits.
    void Sort();
    // Creates n world copies of the template of a key at the drop point.
    void DropUnits(const std::string& itemKey, int n);
    // The first template whose key is `key`, or null.
    InventoryComponent* TemplateOf(const std::string& itemKey) const;
    InventoryIcon* IconOf(const std::string& itemKey) const;

    // The drag, by screen points: a press on an icon, the pointer moving, the release.
    void BeginDragAt(InventoryIcon* dragged, Vector2 screen);
    void DragTo(InventoryIcon* dragged, Vector2 screen);
    void EndDrag(InventoryIcon* dragged, Vector2 screen);
    // Picking a world item up under a screen point into a drag (primary button), or straight
    // into the bag (secondary button). Returns whether an item was hit.
    bool PickUpAt(Vector2 screen);
    bool PickUpAtOnce(Vector2 screen);

    // The bag's canvas and the grid area's rectangle in it.
    Rect ContentRect() const;

private:
    void Add(const std::string& itemKey, int count);
    void Place(InventoryIcon* placed, const std::vector<InventoryCells*>& target);
    void FreeCells(InventoryIcon* of);
    void RemoveIcon(InventoryIcon* removed);
    void Load();
    void ShowMoney();
    void CloseDropPanel();
    // Puts a dragged icon back on the cells it left.
    void Restore(InventoryIcon* dragged);
    bool StackWorldUnit(const std::string& itemKey);
    GameObject* WorldItemAt(Vector2 screen) const;
    Vector2 ScreenToCanvas(Vector2 screen) const;
    void SetCanvasPosition(InventoryIcon* moved, Vector2 canvasPoint);

    bool sorting { false };
    Ref<GameObject> worldItem;
    bool draggingWorld { false };
};
