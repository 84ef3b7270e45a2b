#include "content/SceneLayering.h"

#include "content/UIBuild.h"

#include <vector>

namespace {
bool IsFixture(const GameObject* o)
{
    const std::string& n = o->name;
    return n == "HubBackdrop" || n == "HubMenu" || n.rfind("Btn", 0) == 0;
}

// The hall's own pictures: the torches and the hero, painted on the backdrop under everything.
bool IsDecoration(const GameObject* o)
{
    const std::string& n = o->name;
    return n.rfind("Torch", 0) == 0 || n == "HubHeroView";
}

}

void SceneLayering::LayerHub()
{
    GameObject* canvas = GameObject::Find("Canvas");
    if (!canvas)
        return;
    // Walk from the back so that moving each fixture to the front keeps their own order.
    std::vector<GameObject*> children = canvas->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (IsFixture(*it))
            (*it)->SetAsFirstSibling();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (IsDecoration(*it))
            (*it)->SetAsFirstSibling();
    if (GameObject* backdrop = canvas->FindChild("HubBackdrop"))
        backdrop->SetAsFirstSibling();
    if (GameObject* bar = canvas->FindChild("TopBar"))
        bar->SetAsLastSibling();
}

void SceneLayering::LayerBattle()
{
    GameObject* canvas = GameObject::Find("Canvas");
    GameObject* settings = canvas ? canvas->FindChild("BtnSettings") : nullptr;
    GameObject* map = canvas ? canvas->FindChild("ButtonMap") : nullptr;
    if (!settings || !map)
        return;
    auto* s = settings->GetComponent<RectTransform>();
    auto* m = map->GetComponent<RectTransform>();
    if (!s || !m)
        return;
    Rect sr = s->CanvasRect(), mr = m->CanvasRect();
    if (!sr.Overlaps(mr))
        return;
    // Settings moves to the left of the map button, on the same row.
    s->anchoredPosition.x -= (sr.x + sr.width) - mr.x + 20;
    s->anchoredPosition.y += (mr.y + mr.height / 2) - (sr.y + sr.height / 2);
}
