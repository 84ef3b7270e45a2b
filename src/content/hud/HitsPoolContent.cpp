/*
 * Registers the template of one floating text and creates the pool object that uses it. The
 * template's build step assembles the text, its hidden coin icon and the HitsComponent that holds
 * pointers to both. The template name is the only link between the two methods: BuildPool writes
 * it into the pool's sample.
 */
#include "content/hud/HitsPoolContent.h"

#include "content/UIBuild.h"
#include "core/HitsComponent.h"
#include "core/HitsPool.h"
#include "core/Scenes.h"

#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/SceneManager.h"

void HitsPoolContent::RegisterTemplate()
{
    Prefabs::Register(TextTemplate, [](GameObject& root) {
        // Placed by its centre at a canvas point measured from the canvas's bottom left.
        auto* rt = root.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = { 0, 0 };
        rt->pivot = { 0.5f, 0.5f };
        rt->sizeDelta = { 320, 64 };
        auto* text = root.AddComponent<Text>();
        text->fontSize = 40;
        text->bold = true;
        text->alignment = TextAnchor::MiddleCenter;
        auto* icon = UIBuild::Picture(&root, "Icon", UIBuild::Layout::Anchored(0.5f, 0.5f, -110, 0, 48, 48), "hud/icon/coin");
        icon->raycastTarget = false;
        icon->gameObject()->SetActive(false);
        auto* hit = root.AddComponent<HitsComponent>();
        hit->_Text = text;
        hit->_RectTransform = rt;
        hit->coinObj = icon->gameObject();
    });
}

GameObject* HitsPoolContent::BuildPool()
{
    GameObject* pool = UIBuild::Rect(UIBuild::SceneCanvas(), "HitsPool", UIBuild::Layout::Fill());
    // Kept inactive while the component is added, so that its Awake does not run before the sample
    // has its name.
    pool->SetActive(false);
    auto* hits = pool->AddComponent<HitsPool>();
    hits->sample.name = TextTemplate;
    pool->SetActive(true);
    return pool;
}
