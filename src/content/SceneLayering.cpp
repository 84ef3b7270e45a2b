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
