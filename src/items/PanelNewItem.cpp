/*
 * Fills and shows the announcement panel, which holds four alternative child layouts. Both
 * OpenPanel forms write the contents, leave one layout active through ShowOnly and then activate
 * PanelItem; Update then grows it into view. Show reaches the scene's panel through `instance`,
 * which Awake sets and OnDestroy clears.
 */
#include "items/PanelNewItem.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <array>
#include <vector>

PanelNewItem::Statics PanelNewItem::statics;
const bool PanelNewItem::resetRegistered = ProcessState::Register("PanelNewItem", [] { statics = {}; });

namespace {
// The first three entries are indexed by chestNum, so their order matters and "Default" has to
// stay behind them.
const std::array<const char*, 4> LayoutNames { "1Chest", "2Chest", "3Chest", "Default" };

// One amount slot of a chest layout: its picture "Image" + n and the picture's text "Text1".
void FillSlot(GameObject* layout, int n, const Sprite* sprite, const std::string& text)
{
    GameObject* slot = layout->FindChild("Image" + std::to_string(n));
    if (!slot) {
        Log::Warn("PanelNewItem: layout {} has no Image{}", layout->name, n);
        return;
    }
    // A null sprite keeps the picture the layout already has; the gold, potion and rune slots rely
    // on this.
    if (sprite)
        if (auto* img = slot->GetComponent<Image>())
            img->sprite = *sprite;
    if (GameObject* label = slot->FindChild("Text1"))
        if (auto* t = label->GetComponent<Text>())
            t->text = text;
}
}

void PanelNewItem::Awake()
{
    instance = this;
    if (PanelItem)
        PanelItem->SetActive(false);
}

void PanelNewItem::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void PanelNewItem::Update()
{
    if (!PanelItem)
        return;
    Transform& t = PanelItem->transform();
    // While hidden the panel is held at the small scale, so each showing starts the pop-in afresh.
    // Growth is per frame, not per second: from 0.01, fifteen steps of about 0.0667 end near 1.01,
    // where the test for less than 1 stops it.
    if (!PanelItem->activeSelf())
        t.SetLocalScale({ HiddenScale, HiddenScale, 1 });
    else if (t.localScale().x < 1) {
        Vector3 s = t.localScale();
        t.SetLocalScale({ s.x + PopInStep, s.y + PopInStep, s.z });
    }
}

GameObject* PanelNewItem::Layout(const std::string& name) const
{
    return PanelItem ? PanelItem->FindChild(name) : nullptr;
}

void PanelNewItem::ShowOnly(const std::string& name)
{
    for (const char* layout : LayoutNames)
        if (GameObject* o = Layout(layout))
            o->SetActive(name == layout);
}

void PanelNewItem::OpenPanel(const std::string& text, const Sprite& sprite)
{
    if (textItem)
        textItem->text = text;
    if (imageItem)
        imageItem->sprite = sprite;
    ShowOnly("Default");
    if (PanelItem)
        PanelItem->SetActive(true);
}

void PanelNewItem::OpenPanel(int chestNum, const Sprite& armor1, const Sprite& armor2,
    const std::string& name1, const std::string& name2)
{
    if (chestNum < 0 || chestNum >= ChestLayouts) {
        Log::Warn("PanelNewItem: no chest layout {}", chestNum);
        return;
    }
    const std::string layoutName = LayoutNames[static_cast<size_t>(chestNum)];
    ShowOnly(layoutName);
    GameObject* layout = Layout(layoutName);
    if (!layout) {
        Log::Warn("PanelNewItem: the panel has no layout {}", layoutName);
        return;
    }
    const std::string gold = "X" + std::to_string(goldChest);
    const std::string potions = "X" + std::to_string(hpChest);
    const std::string runes = "X" + std::to_string(runeChest);
    // Slots are numbered without gaps, so an optional entry shifts those after it. Chest 0 fills
    // item, gold, potions as Image1 to Image3; chest 1 adds runes as Image4; chest 2 has items in
    // Image1 and Image2, then gold, potions and runes in Image3 to Image5. The layouts' child
    // names must follow this order.
    int n = 1;
    FillSlot(layout, n++, &armor1, name1);
    if (chestNum == 2)
        FillSlot(layout, n++, &armor2, name2);
    FillSlot(layout, n++, nullptr, gold);
    FillSlot(layout, n++, nullptr, potions);
    if (chestNum >= 1)
        FillSlot(layout, n++, nullptr, runes);
    if (PanelItem)
        PanelItem->SetActive(true);
}

void PanelNewItem::Show(const std::string& text, const Sprite& sprite)
{
    if (instance)
        instance->OpenPanel(text, sprite);
    else
        Log::Info("PanelNewItem: no panel in the scene for: {}", text);
}
