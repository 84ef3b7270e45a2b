#include "content/Connections.h"

#include "content/Content.h"
#include "core/Events.h"
#include "dungeon/DungeonEvents.h"
#include "flow/GameManager.h"

void Connections::Install()
{
    Events::SubscribeStanding<NextArenaStageAsked>([](const NextArenaStageAsked&) { GameManager::StartBattle(true); });
}

namespace {
const bool added = Content::Add(1, "connections", [] { Connections::Install(); });
}
