/*
 * Places an enemy once, on waking: GoblinChoose supplies the kind, and a missing chooser or an
 * empty draw leaves the spot without one.
 */
#include "dungeon/GoblinSpawn.h"

#include "dungeon/GoblinChoose.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

GoblinSpawn::GoblinSpawn(GoblinChoose* choose)
    : _goblinChoose(choose)
{
}

void GoblinSpawn::Awake()
{
    if (!_goblinChoose) {
        Log::Error("GoblinSpawn: '{}' has no GoblinChoose, no enemy made", gameObject()->name);
        return;
    }
    const PrefabRef kind = _goblinChoose->ChooseCurGoblin();
    if (!kind.empty())
        kind.Instantiate(transform().position(), 0);
}
