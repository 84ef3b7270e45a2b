/*
 * Holds the impact prefabs and a shared pointer to the component that awoke last.
 */
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefabs.h"

#include <vector>

class GameObject;

// The impact effects shown where a hit lands.
class SpellEffects : public Component {
public:
    // The Directed Anger impact.
    static constexpr int AngerEffect = 13;

private:
    struct Statics {
        SpellEffects* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    // Refers into statics, so the process reset, which assigns a fresh Statics in place, clears it
    // too.
    static inline SpellEffects*& instance = statics.instance;
    std::vector<PrefabRef> Spell;

    void Awake() override { instance = this; }
    void OnDestroy() override;
    GameObject* GetSpellEffect(Vector3 position);
};
