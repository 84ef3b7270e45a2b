/*
 * Turns the stage level or arena mode into builder settings and spawn options, then has the
 * builder generate the stage. The StageEquipped event starts this through dungeonStarter, which
 * draws a theme and a factor c that scales the room limit and the object counts. The settings and
 * options must be complete before Generate runs. Afterwards other code can use the shared instance
 * to release extra enemies, open the portal and drop the final chest.
 */
#include "dungeon/StagePopulator.h"

#include "combat/CombatUnit.h"
#include "core/Events.h"
#include "core/GameState.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "dungeon/CharacterControls.h"
#include "dungeon/ChestScript.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/GoblinChoose.h"
#include "dungeon/WallScript.h"
#include "items/ItemEvents.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

StagePopulator::Statics StagePopulator::statics;
const bool StagePopulator::resetRegistered = ProcessState::Register("StagePopulator", [] { statics = {}; });

namespace {

SpawnOption AnyRoom(const PrefabRef& prefab, int minCount, int maxCount)
{
    SpawnOption o;
    o.gameObject = prefab;
    o.minSpawnCount = minCount;
    o.maxSpawnCount = maxCount;
    return o;
}
}

void StagePopulator::Awake()
{
    instance = this;
    // The equipment store of the stage scene dresses the player first; then the stage is built.
    Events::Subscribe<StageEquipped>(*this, [this](const StageEquipped&) { dungeonStarter(); });
}

void StagePopulator::OnDestroy()
{
    // Clears the slot only if it still points here, so a successor that woke earlier is kept.
    if (instance == this)
        instance = nullptr;
}

void StagePopulator::Update()
{
    // Followed every frame because WallScript::posCenter can change after this object wakes;
    // SetPortal later reads the marker's position.
    if (portalPoint)
        portalPoint->transform().SetPosition(WallScript::posCenter);
}

int StagePopulator::StageFactor(bool arena, int level)
{
    // The upper bound of each draw is excluded: levels up to 4 give 3 or 4, levels 5 to 10 give 4
    // to 6, and higher levels give 6 to 8.
    if (arena)
        return 2;
    if (level <= 4)
        return Random::Range(3, 5);
    if (level <= 10)
        return Random::Range(4, 7);
    return Random::Range(6, 9);
}

void StagePopulator::ApplyTheme(int which)
{
    struct Theme {
        const PrefabRef& floor;
        const PrefabRef& corridorWall;
        const PrefabRef& roomWall;
        const PrefabRef& roomCorner;
    };
    // The row index is the theme number. dungeonStarter adds snow for theme 1, so moving the blue
    // row would put the snow on another look. The rows hold references to this object's templates,
    // so the table copies none of them.
    const Theme themes[kThemeCount] = {
        { tile, wall1, wall, corner },
        { tileBlue, wall1Blue, wallBlue, cornerBlue },
        { tileStone, wall1Stone, wallStone, cornerStone },
        { tileStone, wall1, wallWood, cornerWood },
        { tile, wallDirt, wall, corner },
        { tileGreen, wall1Green, wallGreen, cornerGreen },
    };
    // Checked before the table is indexed; a refused theme leaves the builder's templates as they
    // were.
    if (which < 0 || which >= kThemeCount || !dungeonBuilder) {
        Log::Error("StagePopulator: cannot apply theme {}", which);
        return;
    }
    const Theme& t = themes[which];
    dungeonBuilder->floorPrefab = t.floor;
    dungeonBuilder->corridorFloorPrefab = t.floor;
    dungeonBuilder->corridorWallPrefab = t.corridorWall;
    dungeonBuilder->wallPrefab = t.roomWall;
    dungeonBuilder->cornerPrefab = t.roomCorner;
}

void StagePopulator::dungeonStarter()
{
    if (!dungeonBuilder) {
        Log::Error("StagePopulator: no dungeon builder on '{}', no stage built", gameObject()->name);
        return;
    }
    DungeonBuilder& builder = *dungeonBuilder;
    // Only the first start measures the list, before anything is appended. Later starts cut it
    // back to this length, so 2 scene options remain 2 however many stages are built.
    if (!sceneOptionsKnown) {
        sceneOptions = builder.spawnOptions.size();
        sceneOptionsKnown = true;
    }
    // A second start must not pile a second stage's options onto the first one's.
    builder.spawnOptions.resize(sceneOptions);

    theme = Random::Range(0, kThemeCount);
    ApplyTheme(theme);
    // Every room 13 × 13, which the goal-centre numbering of WallScript relies on.
    builder.minRoomSize = 12;
    builder.maxRoomSize = 14;

    // The boss goes in as the builder's exit template, so its kind must be drawn before Generate.
    GoblinChoose* choose = _goblinChoose ? _goblinChoose->GetComponent<GoblinChoose>() : nullptr;
    if (choose)
        builder.exitPrefab = choose->ChooseCurGoblin();
    else
        Log::Error("StagePopulator: no GoblinChoose, the stage has no boss");

    const bool arena = GameState::arena;
    const int level = GameState::lvlGeneral;
    const int c = StageFactor(arena, level);
    stageFactor = c;
    builder.maximumRoomCount = c;
    builder.minimumRoomMargin = 6;
    builder.roomMargin = 6;

    // With c = 5 a level above 5 gets 25 to 29 enemies. With c = 4 a lower level gets 12 to 19,
    // plus one while Tutorial::isOverTutBattle is false.
    if (level > 5)
        enemyCount = Random::Range(5 * c, 6 * c);
    else
        enemyCount = Random::Range(3 * c, 5 * c) + (Tutorial::isOverTutBattle ? 0 : 1);

    auto& options = builder.spawnOptions;
    if (theme == 1)
        options.push_back(AnyRoom(snow, 3 * c, 5 * c));
    // The arena gets no chests, barrels or coins. Elsewhere c = 4 gives 4 or 5 chests and 8 to 11
    // barrels.
    if (!arena) {
        options.push_back(AnyRoom(chest, c, c + 2));
        options.push_back(AnyRoom(animBarrel, 2 * c, 3 * c));
    }
    // The crystal bounds are reversed on purpose; the range draw swaps them, giving 4c to 6c - 1.
    options.push_back(AnyRoom(crystal, 6 * c, 4 * c));
    if (!arena)
        options.push_back(AnyRoom(coin, c + 1, c + 4));
    // The number was drawn above and kept in enemyCount, so both bounds carry it and the option
    // adds no spread of its own.
    options.push_back(AnyRoom(goblinObj, enemyCount, enemyCount));

    builder.ClearOldDungeon(false);
    builder.Generate();
}

GameObject* StagePopulator::SpawnGoblin(Vector3 position)
{
    GoblinChoose* choose = _goblinChoose ? _goblinChoose->GetComponent<GoblinChoose>() : nullptr;
    if (!choose) {
        Log::Error("StagePopulator: no GoblinChoose, no enemy released");
        return nullptr;
    }
    const PrefabRef kind = choose->ChooseCurGoblin();
    GameObject* unit = kind.empty() ? nullptr : kind.Instantiate(position, 0);
    // Marked as a spawn first, so the unit already has that mark when the player's controls hear
    // of it. Without controls the enemy still appears, just unannounced.
    if (unit) {
        CombatUnit::MarkSpawn(*unit);
        auto* combat = unit->GetComponent<CombatUnit>();
        if (combat && CharacterControls::instance)
            CharacterControls::instance->StrayAppeared(*combat);
    }
    return unit;
}

GameObject* StagePopulator::SetPortal()
{
    // Only x and y come from the marker, or from the goal centre when there is no marker; the
    // depth is fixed by kPortalDepth.
    const Vector3 at = portalPoint ? portalPoint->transform().position() : WallScript::posCenter;
    return portal.empty() ? nullptr : portal.Instantiate({ at.x, at.y, kPortalDepth }, 0);
}

GameObject* StagePopulator::SpawnChest()
{
    // The chest starts kFinalChestDrop above the recorded spot: a y of 3 puts it at 13.
    const Vector3 where = ChestScript::finalChestCoord;
    GameObject* made
        = chest.empty() ? nullptr : chest.Instantiate({ where.x, where.y + kFinalChestDrop, where.z }, 0);
    if (auto* script = made ? made->GetComponent<ChestScript>() : nullptr)
        script->finalChest = true;
    else if (made)
        Log::Error("StagePopulator: the chest template \"{}\" has no ChestScript", chest.name);
    SoundManager::_PlaySound(SoundId::WinBattle);
    return made;
}
