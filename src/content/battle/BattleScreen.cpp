#include "content/battle/BattleScreen.h"

#include "content/UIBuild.h"
#include "content/battle/JoystickWidget.h"
#include "content/hud/TutorialFrames.h"
#include "core/Tutorial.h"
#include "core/Widgets.h"
#include "dungeon/CameraFollow2D.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace {
using UIBuild::Layout;

// Where the widgets of other parts go on the battle screen, in canvas units of the 1920 x 1080
// reference (the bottom left is 0, 0).
namespace Place {
    // Beside the attack bar's arc, on its bottom row, where the right thumb finds it.
    const Layout Potion { { -570, 120 }, { 120, 120 }, { 1, 0 }, { 1, 0 }, { 0.5f, 0.5f } };
    const Layout Settings = Layout::Anchored(1, 1, -20, -20, 170, 100);
    const Layout CloseMap = Layout::Anchored(1, 1, -20, -20, 240, 100);
}

struct LayerName {
    int layer;
    const char* canvas;
};
// "Canvas" is the scene's own canvas and holds the HUD; the health bars' canvas is the units'.
const LayerName kCanvases[] = { { UILayer::WorldText, "CanvasHits" }, { UILayer::Controls, "CanvasControls" },
    { UILayer::Hud, "Canvas" }, { UILayer::Panels, "CanvasPanels" }, { UILayer::Modal, "CanvasModal" },
    { UILayer::Alerts, "CanvasAlerts" } };

GameObject* MakeCanvas(const std::string& name, int order)
{
    GameObject* o = GameObject::Create(name);
    o->AddComponent<Canvas>()->sortingOrder = order;
    o->AddComponent<RectTransform>()->Stretch();
    return o;
}

// Moves a widget another part built (a path below the scene's canvas) under a new parent; a
// widget that is not there is named in the log and left out.
GameObject* Move(const std::string& path, GameObject* to, const Layout* at = nullptr)
{
    GameObject* o = UIBuild::SceneCanvas()->FindChild(path);
    if (!o || !to) {
        Log::Error("BattleScreen: the battle has no '{}' to put in its layer", path);
        return nullptr;
    }
    o->SetParent(to, false);
    if (at)
        if (auto* rt = o->GetComponent<RectTransform>()) {
            rt->anchoredPosition = at->position;
            rt->sizeDelta = at->size;
            rt->anchorMin = at->anchorMin;
            rt->anchorMax = at->anchorMax;
            rt->pivot = at->pivot;
        }
    return o;
}

bool TakesPointer(const GameObject& o)
{
    auto* img = o.GetComponent<Image>();
    return img && img->isActiveAndEnabled() && img->raycastTarget && img->color.a > 0;
}
}

GameObject* BattleScreen::LayerCanvas(int layer)
{
    for (const LayerName& l : kCanvases) {
        if (l.layer != layer)
            continue;
        if (layer == UILayer::Hud)
            return UIBuild::SceneCanvas();
        for (Canvas* o : GameObject::FindObjectsOfType<Canvas>(true))
            if (o->gameObject()->name == l.canvas && !o->gameObject()->parent())
                return o->gameObject();
        return MakeCanvas(l.canvas, layer);
    }
    Log::Error("BattleScreen: no canvas for layer {}", layer);
    return nullptr;
}

const std::vector<std::string>& BattleScreen::ControlNames()
{
    static const std::vector<std::string> names { "Joystick", "ButtonAttack", "ButtonSkill1", "ButtonSkill2",
        "ButtonSkill3", "ButtonSkill4", "BtnPotion" };
    return names;
}

void BattleScreen::Arrange()
{
    GameObject* controlsCanvas = LayerCanvas(UILayer::Controls);
    GameObject* panelsCanvas = LayerCanvas(UILayer::Panels);
    GameObject* alertsCanvas = LayerCanvas(UILayer::Alerts);
    GameObject* hudCanvas = UIBuild::SceneCanvas();

    // The floating numbers over the bars: a canvas of their own on the bars' layer, made after
    // theirs, so a number is never hidden under a bar made later.
    GameObject* numbers = MakeCanvas("CanvasHitsText", UILayer::WorldText);
    Move("HitsPool", numbers);
    Move("Items/BtnPotion", controlsCanvas, &Place::Potion);
    GameObject* menu = hudCanvas->FindChild("BattleMenu");
    if (GameObject* bag = Move("Items/BtnBag", menu)) {
        // In the menu's row, after the loot button.
        if (GameObject* loot = menu->FindChild("ButtonLoot"))
            if (auto* rt = bag->GetComponent<RectTransform>(); rt && loot->GetComponent<RectTransform>()) {
                const RectTransform& l = *loot->GetComponent<RectTransform>();
                rt->anchorMin = rt->anchorMax = l.anchorMin;
                rt->pivot = l.pivot;
                rt->sizeDelta = l.sizeDelta;
                rt->anchoredPosition = l.anchoredPosition + Vector2 { l.sizeDelta.x + 14, 0 };
            }
    }
    Move("Items", panelsCanvas);
    Move("SettingsWindow", panelsCanvas);
    Move("TextAllert", alertsCanvas);
    Move("BtnSettings", hudCanvas, &Place::Settings);

    // The map view's own canvas: the map and the button that closes it.
    GameObject* mapCanvas = MakeCanvas("CanvasMap", UILayer::Hud);
    UIBuild::MakeButton(mapCanvas, "ButtonCloseMap", Place::CloseMap, "Close map", [] {
        if (CameraFollow2D::_internal && CameraFollow2D::isLargeSize)
            CameraFollow2D::_internal->SetSize();
    });

    GameObject* keeper = GameObject::Create("BattleScreen");
    keeper->SetActive(false);
    auto* screen = keeper->AddComponent<BattleScreen>();
    screen->controls = controlsCanvas->GetComponent<Canvas>();
    screen->hud = hudCanvas->GetComponent<Canvas>();
    screen->map = mapCanvas->GetComponent<Canvas>();
    screen->map->SetEnabled(false);
    screen->numbers = numbers->GetComponent<Canvas>();
    screen->panels = panelsCanvas;
    screen->answers = LayerCanvas(UILayer::Modal);
    screen->shade = screen->answers->FindChild("AnswerShade");
    if (GameObject* zone = controlsCanvas->FindChild("Joystick"))
        screen->joystick = zone->GetComponent<JoystickWidget>();
    if (!screen->shade || !screen->joystick)
        Log::Error("BattleScreen: the battle has no {}", screen->shade ? "joystick" : "answer shade");
    keeper->SetActive(true);

    // The tour's first step points at the ring, where the thumb goes; the whole left half would
    // be too much of a frame.
    TutorialFrames::SetTarget(TutorialFrames::Battle, 0, "JoystickRing");
}

bool BattleScreen::AnyShown(GameObject* canvas) const
{
    if (!canvas || !canvas->activeInHierarchy())
        return false;
    std::vector<GameObject*> open(canvas->children().begin(), canvas->children().end());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (o == shade || !o->activeInHierarchy())
            continue;
        if (TakesPointer(*o))
            return true;
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return false;
}

void BattleScreen::LateUpdate()
{
    const bool mapView = CameraFollow2D::isLargeSize;
    const bool answer = AnyShown(answers);
    const bool panel = answer || AnyShown(panels);
    Widgets::SetShown(shade, answer);
    if (shade && answer)
        shade->SetAsFirstSibling();
    if (controls && controls->enabled() == (panel || mapView))
        controls->SetEnabled(!panel && !mapView);
    if (hud && hud->enabled() == mapView)
        hud->SetEnabled(!mapView);
    if (map && map->enabled() != mapView)
        map->SetEnabled(mapView);
    if (numbers && numbers->enabled() == mapView)
        numbers->SetEnabled(!mapView);
    if (joystick)
        joystick->showAtRest = !Tutorial::isOverTutBattle;
}
