/*
 * Keeps one list of registered panels with their close actions and, on a key press, closes the
 * open one drawn last. Update filters the press, CloseTopmost asks Topmost for the panel and then
 * runs its action. Topmost works out the draw order afresh on each call, so panels may be
 * reordered without telling this class.
 */
#include "content/hud/PanelCloser.h"

#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ProcessState.h"
#include "platform/UI.h"

#include <algorithm>

PanelCloser::Statics PanelCloser::statics;
const bool PanelCloser::resetRegistered = ProcessState::Register("PanelCloser", [] { statics = {}; });

namespace {
// Every object of the canvases in the order they are drawn: a canvas of higher sorting order
// over a lower one, within a canvas later siblings over earlier ones.
void DrawOrder(GameObject* o, std::vector<GameObject*>& out)
{
    // The parent goes in before its children, so a nested panel gets a higher index than the one
    // around it.
    out.push_back(o);
    for (GameObject* child : o->children())
        DrawOrder(child, out);
}

// A Tutorial object alone does not count as a running tour; one of its two objects must be
// visible.
bool TourRunning()
{
    Tutorial* tour = GameObject::FindObjectOfType<Tutorial>();
    return tour
        && ((tour->Panel && tour->Panel->activeInHierarchy())
            || (tour->NonTouch && tour->NonTouch->activeInHierarchy()));
}
}

void PanelCloser::Register(GameObject* panel, std::function<void()> close)
{
    // Also removes an earlier entry of the same panel, so registering again replaces its close
    // action. A null panel only clears out dead entries.
    std::erase_if(statics.entries, [panel](const Entry& e) { return !e.panel || e.panel.get() == panel; });
    if (panel)
        statics.entries.push_back({ Ref<GameObject>(panel), std::move(close) });
}

void PanelCloser::Build()
{
    GameObject::Create("PanelCloser")->AddComponent<PanelCloser>();
}

GameObject* PanelCloser::Topmost()
{
    std::vector<Canvas*> canvases;
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed())
            if (auto* c = o->GetComponent<Canvas>())
                canvases.push_back(c);
    // The sort is stable, so canvases of equal sorting order stay in world list order.
    std::stable_sort(canvases.begin(), canvases.end(),
        [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<GameObject*> order;
    for (Canvas* c : canvases)
        DrawOrder(c->gameObject(), order);
    GameObject* top = nullptr;
    size_t topAt = 0;
    for (const Entry& e : statics.entries) {
        GameObject* panel = e.panel.get();
        if (!panel || !panel->activeInHierarchy())
            continue;
        // A panel that is under no canvas gets order.size() here and is skipped below.
        const size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), panel) - order.begin());
        if (at < order.size() && (!top || at > topAt)) {
            top = panel;
            topAt = at;
        }
    }
    return top;
}

bool PanelCloser::AnyOpen()
{
    return std::any_of(statics.entries.begin(), statics.entries.end(), [](const Entry& e) {
        GameObject* panel = e.panel.get();
        return panel && panel->activeInHierarchy();
    });
}

bool PanelCloser::CloseTopmost()
{
    GameObject* top = Topmost();
    if (!top)
        return false;
    for (const Entry& e : statics.entries)
        if (e.panel.get() == top) {
            // An empty action means that hiding the panel is enough.
            if (e.close)
                e.close();
            else
                top->SetActive(false);
            return true;
        }
    return false;
}

void PanelCloser::Update()
{
    if (!Input::GetKeyDown(KeyCode::Escape) && !Input::GetKeyDown(KeyCode::JoystickButton1))
        return;
    // Keys typed into a text field are text, and the tour has its own way on.
    if (EventSystem::Focused() || TourRunning())
        return;
    CloseTopmost();
}
