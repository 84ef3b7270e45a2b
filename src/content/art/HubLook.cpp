// The hub comes alive: the hero stands in the hall wearing what it has equipped, breathing in its
// idle frames, the torches on the wall flicker, and every menu button carries its icon beside
// its label. Built after every hub button exists, and drawn just over the backdrop, so the
// panels stay on top.
#include "content/art/HubLook.h"

#include "content/UIBuild.h"
#include "content/hud/HubHud.h"
#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/SpriteLibrary.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <array>
#include <cmath>
#include <vector>

namespace {
using UIBuild::Layout;

// The hero's picture layers, following the hub's hero unit (its rig holds what is worn).
class HubHeroLook : public Component {
public:
    Image* body { nullptr };
    std::array<Image*, CharacterRig::SlotCount> slots {};
    void LateUpdate() override
    {
        GameObject* hero = GameObject::Find("HubHero");
        CharacterRig* rig = hero ? hero->GetComponent<CharacterRig>() : nullptr;
        const int frame = static_cast<int>(Time::time() / 0.55f) % 2;
        const std::string pose = "/0/idle/" + std::to_string(frame);
        body->sprite = Sprite { "battle/hero" + pose };
        for (int k = 0; k < CharacterRig::SlotCount; ++k) {
            const std::string worn = rig ? rig->SlotSprite(k) : std::string();
            Image* layer = slots[static_cast<size_t>(k)];
            layer->gameObject()->SetActive(!worn.empty());
            if (!worn.empty())
                layer->sprite = Sprite { worn + pose };
        }
    }
};

// A torch's light: it breathes with two slow waves and a quick flutter.
class TorchFlicker : public Component {
public:
    Image* glow { nullptr };
    Image* flame { nullptr };
    float phase { 0 };
    void Update() override
    {
        const float t = Time::time() + phase;
        const float f = 0.75f + 0.12f * std::sin(t * 3.1f) + 0.08f * std::sin(t * 7.7f + 1.3f)
            + 0.05f * std::sin(t * 17.f);
        glow->color = { 1, 0.62f, 0.25f, 0.55f * f };
        flame->color = { 1, 0.85f + 0.15f * f, 0.5f, 1 };
        if (auto* rt = flame->GetComponent<RectTransform>())
            rt->sizeDelta = { 26 + 4 * f, 34 + 10 * f };
    }
};

void AddButtonIcons(GameObject* canvas)
{
    std::vector<std::string> names;
    for (const auto& b : HubHud::MenuButtons())
        names.push_back(b.name);
    for (const char* n : { "BtnSettings", "BtnWebStore", "BtnAds" })
        names.push_back(n);
    for (const std::string& name : names) {
        GameObject* button = canvas->FindChild("HubMenu/" + name);
        if (!button)
            button = GameObject::Find(name);
        const std::string icon = "hud/button/" + name;
        auto* rt = button ? button->GetComponent<RectTransform>() : nullptr;
        // The small buttons of the top row keep their label alone: an icon would crowd it.
        if (!rt || !SpriteLibrary::Has(icon) || rt->sizeDelta.x < 200)
            continue;
        const float h = rt->sizeDelta.y, size = h * 0.5f;
        auto* picture = UIBuild::Picture(button, "Icon", Layout::Anchored(0, 0.5f, 14, 0, size, size), icon);
        picture->raycastTarget = false;
        // The label moves over to make room for the icon.
        if (GameObject* label = button->FindChild("Text"))
            if (auto* lrt = label->GetComponent<RectTransform>()) {
                lrt->anchoredPosition.x += (size + 10) / 2;
                lrt->sizeDelta.x -= size + 10;
            }
    }
}

void AddTorches(GameObject* canvas, std::vector<GameObject*>& made)
{
    // Where the backdrop paints its four torches, as fractions of the hall.
    for (int i = 0; i < 4; ++i) {
        const float x = 0.14f + 0.24f * static_cast<float>(i), y = 1 - 0.42f;
        GameObject* torch = UIBuild::Rect(
            canvas, "Torch" + std::to_string(i), { {}, { 0, 0 }, { x, y }, { x, y }, { 0.5f, 0.5f } });
        made.push_back(torch);
        auto* glow = UIBuild::Picture(torch, "Glow", Layout::At(0, 0, 300, 300), "battle/ui/glow");
        auto* flame = UIBuild::Picture(torch, "Flame", Layout::At(0, 8, 28, 40), "hud/flame");
        glow->raycastTarget = flame->raycastTarget = false;
        auto* f = torch->AddComponent<TorchFlicker>();
        f->glow = glow;
        f->flame = flame;
        f->phase = 1.7f * static_cast<float>(i);
    }
}
}

namespace {
GameObject* AddHero(GameObject* canvas)
{
    // Centre stage, feet on the hall's floor: the figure keeps its 32 x 44 shape.
    GameObject* view = UIBuild::Rect(canvas, "HubHeroView",
        { { 0, 0.26f * 0 - 40 }, { 300, 412 }, { 0.5f, 0.3f }, { 0.5f, 0.3f }, { 0.5f, 0 } });
    auto* shadow = UIBuild::Picture(
        view, "Shadow", Layout::Anchored(0.5f, 0, 0, 14, 230, 60), "rig/shadow", { 0, 0, 0, 0.45f });
    shadow->raycastTarget = false;
    auto* look = view->AddComponent<HubHeroLook>();
    look->body = UIBuild::Picture(view, "Body", Layout::Fill(), "battle/hero/0");
    look->body->raycastTarget = false;
    for (int k = 0; k < CharacterRig::SlotCount; ++k) {
        Image* layer = UIBuild::Picture(view, "Slot" + std::to_string(k), Layout::Fill(), "");
        layer->raycastTarget = false;
        layer->gameObject()->SetActive(false);
        look->slots[static_cast<size_t>(k)] = layer;
    }
    return view;
}
}

void HubLook::Build()
{
    GameObject* canvas = UIBuild::SceneCanvas();
    AddButtonIcons(canvas);
    std::vector<GameObject*> made;
    AddTorches(canvas, made);
    made.push_back(AddHero(canvas));
    // Just over the backdrop, under everything else.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (*it)->SetAsFirstSibling();
    if (GameObject* backdrop = canvas->FindChild("HubBackdrop"))
        backdrop->SetAsFirstSibling();
}
