#include "content/hud/TutorialFrames.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <algorithm>
#include <map>

namespace {
std::map<std::string, std::vector<std::string>>& Lists()
{
    static std::map<std::string, std::vector<std::string>> lists {
        // Hub: welcome (the whole menu), then one feature per step, as the texts go.
        { TutorialFrames::Hub,
            { "Canvas/HubMenu", "Canvas/HubMenu/BtnSkills", "Canvas/HubMenu/BtnInventory", "Canvas/HubMenu/BtnShop",
                "Canvas/HubMenu/BtnCraft", "Canvas/HubMenu/BtnUpgrade", "Canvas/HubMenu/BtnCharacter",
                "Canvas/HubMenu/BtnPlay", "Canvas/HubMenu/BtnArena", "Canvas/HubMenu/BtnQuests" } },
        // Battle: the controls, the attack bar, the stage menu (map, potion, exit), the enemy
        // counter. These come with the battle's own panels; their names are looked up as the
        // steps open.
        { TutorialFrames::Battle, { "Joystick", "AttackBar", "BattleMenu", "EnemyBar" } },
    };
    return lists;
}

GameObject* FindByName(const std::string& name)
{
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed() && o->name == name)
            return o.get();
    return nullptr;
}
}

const std::vector<std::string>& TutorialFrames::Targets(const std::string& scene)
{
    static const std::vector<std::string> none;
    auto it = Lists().find(scene);
    return it == Lists().end() ? none : it->second;
}

void TutorialFrames::SetTarget(const std::string& scene, int step, const std::string& target)
{
    auto it = Lists().find(scene);
    if (it == Lists().end() || step < 0 || static_cast<size_t>(step) >= it->second.size()) {
        Log::Warn("TutorialFrames: scene \"{}\" has no tour step {}; \"{}\" is not used", scene, step, target);
        return;
    }
    it->second[static_cast<size_t>(step)] = target;
}

GameObject* TutorialFrames::Find(const std::string& target)
{
    size_t slash = target.find('/');
    if (slash == std::string::npos)
        return FindByName(target);
    GameObject* root = nullptr;
    std::string top = target.substr(0, slash);
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed() && !o->parent() && o->name == top) {
            root = o.get();
            break;
        }
    return root ? root->FindChild(target.substr(slash + 1)) : nullptr;
}

void TutorialFrame::OnEnable() { Fit(); }

bool TutorialFrame::Fit()
{
    auto* picture = GetComponent<Image>();
    auto* rt = GetComponent<RectTransform>();
    GameObject* widget = TutorialFrames::Find(target);
    RectTransform* aim = widget ? widget->GetComponent<RectTransform>() : nullptr;
    if (!aim || !rt) {
        Log::Info("TutorialFrame: \"{}\" is not in this scene; step shown without a frame", target);
        if (picture)
            picture->SetEnabled(false);
        return false;
    }
    // Through screen space, in case the target lives on another canvas than the frame.
    Rect r = aim->CanvasRect();
    Canvas* from = aim->GetCanvas();
    Canvas* to = rt->GetCanvas();
    Vector2 low { r.x - margin, r.y - margin };
    Vector2 high { r.x + r.width + margin, r.y + r.height + margin };
    if (from && to && from != to) {
        low = to->ScreenToCanvas(from->CanvasToScreen(low));
        high = to->ScreenToCanvas(from->CanvasToScreen(high));
    }
    // A frame around something as large as the screen is drawn just inside its edges.
    if (to) {
        Vector2 size = to->Size();
        low = { std::max(low.x, 0.f), std::max(low.y, 0.f) };
        high = { std::min(high.x, size.x), std::min(high.y, size.y) };
    }
    rt->anchorMin = rt->anchorMax = { 0, 0 };
    rt->pivot = { 0, 0 };
    rt->anchoredPosition = low;
    rt->sizeDelta = high - low;
    if (picture)
        picture->SetEnabled(true);
    return true;
}
