/*
 * Builds an item's icon widget and turns pointer events into calls on the Inventory: a press
 * without a drag focuses the icon, and a drag is passed on as begin, move and end. The handlers
 * share one flag, cleared by the press and set when a drag begins, so that the release can tell a
 * tap from a drag. The code here does not move the icon; it supplies the count text, a fallback
 * picture and the marker points of the covered cells.
 */
#include "items/InventoryIcon.h"

#include "items/Inventory.h"
#include "items/InventoryComponent.h"
#include "items/InventoryGrid.h"
#include "items/InventoryShop.h"
#include "items/StoreData.h"

#include "platform/GameObject.h"

InventoryIcon* InventoryIcon::Make(InventoryEnum shape, GameObject* parent, const std::string& key, int count)
{
    const InventoryShape& s = InventoryShape::Of(shape);
    GameObject* o = GameObject::Create(key, parent);
    auto* rect = o->AddComponent<RectTransform>();
    // Eight units less than the cells it spans: a shape 2 wide and 1 high is 192 by 92.
    rect->sizeDelta = { s.width * InventoryGrid::CellSize - 8, s.height * InventoryGrid::CellSize - 8 };
    auto* image = o->AddComponent<Image>();
    image->color = Color::White();
    GameObject* countObject = GameObject::Create("Count", o);
    auto* countRect = countObject->AddComponent<RectTransform>();
    // Anchors and pivot share the lower right corner, so the count stays there whatever the
    // shape's size.
    countRect->anchorMin = countRect->anchorMax = countRect->pivot = { 1, 0 };
    countRect->anchoredPosition = { -6, 4 };
    countRect->sizeDelta = { 80, 32 };
    auto* countText = countObject->AddComponent<Text>();
    countText->fontSize = 24;
    countText->alignment = TextAnchor::LowerRight;
    auto* icon = o->AddComponent<InventoryIcon>();
    icon->rectTransform = rect;
    icon->iconImage = image;
    icon->size = shape;
    icon->iconCountText = countText;
    icon->iconCountObject = countObject;
    icon->item = key;
    icon->counter = count;
    icon->ShowCount();
    return icon;
}

void InventoryIcon::Start()
{
    if (!iconImage || !iconImage->sprite.empty())
        return;
    // An icon restored without a picture finds its own: the template of its base identifier,
    // stripped by the level of the registry slot that carries its name.
    int lvl = 0;
    // Without a screen, a registry or a slot of that name the level stays 0 and the key is used
    // unchanged.
    if (InventoryShop::_internal && InventoryShop::_internal->currentStore)
        if (const StoreItem* slot = InventoryShop::_internal->currentStore->Find(item))
            lvl = slot->lvl;
    std::string base = item;
    if (lvl > 0 && base.back() == ']')
        base = StoreData::BaseId(item, lvl);
    if (auto* t = InventoryComponent::Load(InventoryComponent::Folder + "/" + base))
        iconImage->sprite = t->icon;
}

std::vector<Vector2> InventoryIcon::element() const
{
    std::vector<Vector2> points;
    if (!rectTransform)
        return points;
    const Rect r = rectTransform->CanvasRect();
    const Vector2 centre { r.x + r.width / 2, r.y + r.height / 2 };
    const InventoryShape& s = InventoryShape::Of(size);
    for (auto [dc, dr] : s.cells) {
        // Offsets are taken from the centre: a shape 2 wide puts columns 0 and 1 at 50 left and 50
        // right of it. The row offset is subtracted because rows count downwards.
        points.push_back({ centre.x + (static_cast<float>(dc) - static_cast<float>(s.width - 1) / 2) * InventoryGrid::CellSize,
            centre.y - (static_cast<float>(dr) - static_cast<float>(s.height - 1) / 2) * InventoryGrid::CellSize });
    }
    return points;
}

void InventoryIcon::ShowCount()
{
    if (iconCountText)
        iconCountText->text = counter > 1 ? std::to_string(counter) : "";
}

void InventoryIcon::SetReceivesTaps(bool on)
{
    if (iconImage)
        iconImage->raycastTarget = on;
}

void InventoryIcon::OnPointerDown(const PointerEventData&) { dragged = false; }

void InventoryIcon::OnPointerUp(const PointerEventData&)
{
    // The end of a drag leaves the flag set; only the next press clears it.
    if (!dragged)
        Inventory::Focus(this);
}

void InventoryIcon::OnBeginDrag(const PointerEventData& e)
{
    dragged = true;
    if (Inventory::_internal)
        Inventory::_internal->BeginDragAt(this, e.pressPosition);
}

void InventoryIcon::OnDrag(const PointerEventData& e)
{
    if (Inventory::_internal)
        Inventory::_internal->DragTo(this, e.position);
}

void InventoryIcon::OnEndDrag(const PointerEventData& e)
{
    if (Inventory::_internal)
        Inventory::_internal->EndDrag(this, e.position);
}
