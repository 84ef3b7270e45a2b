#pragma once

// The crowded battle that the frame-time benchmarks of the desktop and the browser draw: a grid
// of enemies over the camera's view around the hero, and how many of them it still shows.
#include "combat/CombatUnit.h"
#include "content/battle/BattleContent.h"
#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"

namespace BattleCrowd {
inline int EnemiesOnScreen()
{
    Camera* cam = Camera::main();
    if (!cam)
        return 0;
    const Rect view = cam->ViewRect();
    int n = 0;
    for (GameObject* e : GameObject::FindGameObjectsWithTag("Enemy")) {
        const Vector3 p = e->transform().position();
        n += p.x >= view.x && p.x <= view.x + view.width && p.y >= view.y && p.y <= view.y + view.height ? 1
                                                                                                         : 0;
    }
    return n;
}

// Eight to a row over the view; a long truce keeps the hero alive.
inline void Spawn(int enemies)
{
    CombatUnit::notBattleTimer = 1e9f;
    const Rect view = Camera::main()->ViewRect();
    const auto kinds = BattleContent::EnemyTemplates();
    for (int i = 0; i < enemies; ++i) {
        const float x = view.x + view.width * (0.1f + 0.8f * static_cast<float>(i % 8) / 7.f);
        const float y = view.y + view.height * (0.15f + 0.7f * static_cast<float>(i / 8) / 5.f);
        Prefabs::Instantiate(kinds[static_cast<size_t>(i) % kinds.size()], { x, y, 0 });
    }
}
}
