/*
 * Spawns one impact prefab per call at the given position: the Directed Anger one while its timer
 * runs, a random entry otherwise.
 */
#include "combat/SpellEffects.h"

#include "combat/ActiveSpellManager.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

SpellEffects::Statics SpellEffects::statics;
const bool SpellEffects::resetRegistered = ProcessState::Register("SpellEffects", [] { statics = {}; });

namespace {
}

void SpellEffects::OnDestroy()
{
    // A newer component may have taken over the pointer, which must then stay.
    if (instance == this)
        instance = nullptr;
}

GameObject* SpellEffects::GetSpellEffect(Vector3 position)
{
    // Index 13 needs 14 entries, so a shorter list spawns nothing.
    if (Spell.size() <= AngerEffect) {
        Log::Error("SpellEffects: {} impact effects, at least {} needed", Spell.size(), AngerEffect + 1);
        return nullptr;
    }
    const size_t index = ActiveSpellManager::xDamageTimer > 0
        ? static_cast<size_t>(AngerEffect)
        : static_cast<size_t>(Random::Range(0, static_cast<int>(Spell.size()) - 1));
    return Spell[index].Instantiate(position, 0);
}
