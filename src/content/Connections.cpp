#include "content/Connections.h"

#include "combat/CombatEvents.h"
#include "content/battle/AimAssist.h"
#include "core/Events.h"
#include "dungeon/DungeonEvents.h"
#include "flow/GameManager.h"
#include "items/ItemEvents.h"
#include "items/ProbabilityArmor.h"
#include "progression/Quests.h"

void Connections::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // A dying unit is a kill for the quests; a dead enemy leaves its loot.
    Events::SubscribeStanding<UnitDying>([](const UnitDying&) { Quests::CountEvent(Quests::Kills); });
    Events::SubscribeStanding<EnemyDied>([](const EnemyDied& e) { ProbabilityArmor::KillLoot(e.at); });
    // Crafting, upgrading and disassembling count for the quests.
    Events::SubscribeStanding<ItemCrafted>([](const ItemCrafted&) { Quests::CountEvent(Quests::Crafts); });
    Events::SubscribeStanding<UpgradeTried>(
        [](const UpgradeTried&) { Quests::CountEvent(Quests::Upgrades); });
    Events::SubscribeStanding<ItemDisassembled>(
        [](const ItemDisassembled&) { Quests::CountEvent(Quests::Disassemblies); });
    // An attack about to start turns the hero to its target first.
    Events::SubscribeStanding<AttackStarting>(
        [](const AttackStarting& e) { AimAssist::Aim(e.hero, e.skill); });
    // The next-stage panel of the arena.
    Events::SubscribeStanding<NextArenaStageAsked>(
        [](const NextArenaStageAsked&) { GameManager::StartBattle(true); });
}
