/*
 * Fills the physics engine's layer tables for battles, with the gap between enemies taken from
 * BattleData::Main().
 */
#include "content/battle/BattleLayers.h"

#include "content/battle/BattleData.h"

#include "platform/Physics2D.h"

void BattleLayers::Install()
{
    Physics2D& physics = Physics2D::Get();
    for (int layer = 0; layer < Physics2D::kLayerCount; ++layer)
        physics.SetLayerContacts(Enemy, layer, layer == Hero || layer == Spell);
    // The loop sets only pairs with Enemy, so this pair needs its own call.
    physics.SetLayerContacts(Spell, Spell, false);
    const BattleData& data = BattleData::Main();
    physics.SetLayerBodies(Hero, Enemy, true);
    physics.SetLayerBodies(Enemy, Enemy, true, data.enemyGap);
}
