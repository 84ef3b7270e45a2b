/*
 * Checks the dungeon's templates and the behaviour attached to them: tiles with tags, colliders
 * and renderers, decorations that choose a picture and a depth, a barrel that breaks under the
 * player, and a spawner that creates enemies. Some components act as soon as they are added or
 * woken, so the tests set an object's tag, picture and position first and use SetActive to hold
 * the waking back. Only the barrel test needs the physics and runs it in small ticks.
 */
#include "EngineTest.h"

#include "combat/CombatUnit.h"
#include "content/InstallContent.h"
#include "content/dungeon/DungeonContent.h"
#include "dungeon/AnimEnv.h"
#include "dungeon/EnvScript.h"
#include "dungeon/GoblinChoose.h"
#include "dungeon/GoblinSpawn.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "platform/Tilemap.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

class DungeonContentTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }
};

TEST_F(DungeonContentTest, TileTemplatesCarryTagsAndColliders)
{
    for (const std::string& name : DungeonContent::TileTemplates()) {
        ASSERT_TRUE(Prefabs::Has(name)) << name;
        GameObject* o = Prefabs::Instantiate(name);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->GetComponent<WallScript>(), nullptr) << name;
        // Every tile is drawn: a floor by a tilemap the builder paints with a whole room, the
        // others by a sprite.
        if (o->tag == "Floor") {
            auto* map = o->GetComponent<Tilemap>();
            ASSERT_NE(map, nullptr) << name;
            // The palette is tested before it is dereferenced. An empty one would leave the floor
            // with nothing to paint.
            ASSERT_TRUE(map->palette && !map->palette->empty()) << name;
            EXPECT_EQ(o->GetComponent<SpriteRenderer>(), nullptr) << name << " is drawn once, by its tilemap";
        } else {
            EXPECT_NE(o->GetComponent<SpriteRenderer>(), nullptr) << name;
        }
        auto* box = o->GetComponent<BoxCollider2D>();
        // The tag decides what is required: a floor has no box, a wall or corner has a solid one,
        // and whatever is left must be a door with a trigger. A tile with a new tag therefore
        // fails here until it gets a branch of its own.
        if (o->tag == "Floor") {
            EXPECT_EQ(box, nullptr) << name;
        } else if (o->tag == "Wall" || o->tag == "Corner") {
            ASSERT_NE(box, nullptr) << name;
            EXPECT_FALSE(box->isTrigger) << name << " must block";
        } else {
            EXPECT_EQ(o->tag, "Door") << name;
            ASSERT_NE(box, nullptr) << name;
            EXPECT_TRUE(box->isTrigger);
            EXPECT_LT(box->size.x, 1.f) << "a door must not reach the walls beside it";
            EXPECT_NE(o->GetComponent<Rigidbody2D>(), nullptr)
                << "static triggers see nothing without a body";
        }
    }
    // A theme names its tiles by role, so each role is checked through the tag of what the name
    // builds; a wall's name in the corner slot would give "Wall" and fail.
    for (const auto& theme : DungeonContent::Themes()) {
        EXPECT_EQ(Prefabs::Instantiate(theme.floor)->tag, "Floor");
        EXPECT_EQ(Prefabs::Instantiate(theme.roomWall)->tag, "Wall");
        EXPECT_EQ(Prefabs::Instantiate(theme.corridorWall)->tag, "Wall");
        EXPECT_EQ(Prefabs::Instantiate(theme.corner)->tag, "Corner");
    }
}

TEST_F(DungeonContentTest, StageObjectTemplatesExist)
{
    // Only registration is asked for. Nothing is built, so a template whose build goes wrong is
    // not noticed here.
    for (const std::string& name :
        { DungeonContent::kChest, DungeonContent::kBarrel, DungeonContent::kCrystal, DungeonContent::kCoin,
            DungeonContent::kSnow, DungeonContent::kGoblinObj, DungeonContent::kDecoration,
            DungeonContent::kWallDecoration, DungeonContent::kStartPoint, DungeonContent::kDoor })
        EXPECT_TRUE(Prefabs::Has(name)) << name;
    for (const std::string& kind : DungeonContent::EnemyKinds())
        EXPECT_TRUE(Prefabs::Has(kind)) << kind;
}

TEST_F(DungeonContentTest, OtherSubsystemsExtendTheTemplates)
{
    // The step runs after the template's own build, so it sees the finished object. Steps stay
    // for the whole process, so this one owns what it records.
    auto seen = std::make_shared<std::vector<std::string>>();
    DungeonContent::Extend(DungeonContent::kChest, [seen](GameObject& root) { seen->push_back(root.tag); });
    Prefabs::Instantiate(DungeonContent::kChest);
    // The counter-check: the coin was not extended, so the list must still hold the chest's single
    // entry.
    Prefabs::Instantiate(DungeonContent::kCoin);
    EXPECT_EQ(*seen, std::vector<std::string> { "Chest" });
}

TEST_F(DungeonContentTest, BossAndBarrelEnemiesAreMarkedOnTheirCombatUnit)
{
    // Inactive, so the unit does not wake: only the flags are looked at.
    GameObject* boss = GameObject::Create("boss");
    boss->SetActive(false);
    auto* bossUnit = boss->AddComponent<CombatUnit>();
    GameObject* spawn = GameObject::Create("spawn");
    spawn->SetActive(false);
    auto* spawnUnit = spawn->AddComponent<CombatUnit>();
    // Both calls take the object and find the combat unit on it themselves. The crossed checks
    // below make sure that each sets its own flag and leaves the other alone.
    CombatUnit::MarkBoss(*boss);
    CombatUnit::MarkSpawn(*spawn);
    EXPECT_TRUE(bossUnit->isBoss);
    EXPECT_FALSE(bossUnit->isSpawn);
    EXPECT_TRUE(spawnUnit->isSpawn);
    EXPECT_FALSE(spawnUnit->isBoss);

    // An object without a combat unit is left alone.
    GameObject* plain = GameObject::Create("plain");
    // Nothing is expected afterwards; the test passes here if the call returns without touching a
    // missing unit.
    CombatUnit::MarkBoss(*plain);
}

TEST_F(DungeonContentTest, DecorationsPickAPictureAndADepth)
{
    // The fixed seed makes the draws repeatable. With three pictures, 40 even draws would miss one
    // of them about 3 times in ten million, so the count of 3 below is a fair demand.
    Random::InitState(3);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = Prefabs::Instantiate(DungeonContent::kDecoration, { 1, 2, 0 });
        auto* env = o->GetComponent<EnvScript>();
        ASSERT_NE(env, nullptr);
        // The number the script keeps and the picture on the renderer must come from the same
        // draw.
        EXPECT_EQ(o->GetComponent<SpriteRenderer>()->sprite, env->sprites[env->numSprite]);
        // The object was placed at z = 0, so this shows that the script replaces the depth given
        // to Instantiate.
        EXPECT_FLOAT_EQ(o->transform().position().z, EnvScript::kDecorationDepth);
        seen.insert(o->GetComponent<SpriteRenderer>()->sprite.name);
    }
    EXPECT_EQ(seen.size(), 3u);

    // Tagged "Wall": keeps the picture it was made with and hangs at the wall depth.
    GameObject* wall = GameObject::Create("deco");
    // The tag and the picture have to be in place before EnvScript is added, because the script
    // acts on being added: the results are read without a tick. Tagged afterwards, the object
    // would already have been treated as an ordinary decoration.
    wall->tag = "Wall";
    wall->AddComponent<SpriteRenderer>()->sprite = Sprite { "own" };
    wall->AddComponent<EnvScript>(std::vector<Sprite> { Sprite { "a" }, Sprite { "b" } });
    EXPECT_EQ(wall->GetComponent<SpriteRenderer>()->sprite.name, "own");
    EXPECT_FLOAT_EQ(wall->transform().position().z, EnvScript::kWallDepth);

    // No pictures at all: nothing to show, nothing breaks.
    GameObject* bare = GameObject::Create("bare");
    bare->AddComponent<SpriteRenderer>()->sprite = Sprite { "own" };
    // With an empty list there is no valid index to draw, so the renderer's own picture has to
    // survive.
    bare->AddComponent<EnvScript>();
    EXPECT_EQ(bare->GetComponent<SpriteRenderer>()->sprite.name, "own");
}

TEST_F(DungeonContentTest, BarrelBreaksWhenThePlayerTouchesIt)
{
    GameObject* barrel = Prefabs::Instantiate(DungeonContent::kBarrel, { 0, 0, 0 });
    // The Ref turns false once the barrel is destroyed, which the wait at the end polls; a raw
    // pointer would dangle instead.
    Ref<GameObject> alive = barrel;
    auto* anim = barrel->GetComponent<AnimEnv>();
    ASSERT_NE(anim, nullptr);

    GameObject* enemy = GameObject::Create("enemy");
    enemy->tag = "Enemy";
    // Both bodies start 3 away from the barrel with a radius of 0.3, so neither touches it until
    // it is moved there.
    enemy->transform().SetPosition(Vector2 { 3, 0 });
    enemy->AddComponent<Rigidbody2D>();
    enemy->AddComponent<CircleCollider2D>()->radius = 0.3f;
    GameObject* player = GameObject::Create("player");
    player->tag = "Player";
    player->transform().SetPosition(Vector2 { -3, 0 });
    player->AddComponent<Rigidbody2D>();
    player->AddComponent<CircleCollider2D>()->radius = 0.3f;

    // The enemy has its turn first and leaves again before the player comes, so each contact is
    // judged alone. In the other order the barrel would already be breaking when the enemy
    // arrived.
    enemy->transform().SetPosition(Vector2 { 0, 0 });
    Tick(3, 0.02f);
    EXPECT_FALSE(anim->playing()) << "only the player breaks a barrel";
    enemy->transform().SetPosition(Vector2 { 3, 0 });

    player->transform().SetPosition(Vector2 { 0, 0 });
    Tick(2, 0.02f);
    EXPECT_TRUE(anim->playing());
    EXPECT_EQ(barrel->GetComponent<SpriteRenderer>()->sprite.name, "dungeon/barrel1");
    // Breaking has to end in the barrel's own destruction within 1 second, checked in steps of
    // 0.02.
    ASSERT_TRUE(TickUntil([&] { return !alive; }, 1.f, 0.02f));
}

TEST_F(DungeonContentTest, SpawnerPutsARandomKindWhereItStands)
{
    // The two test kinds do nothing but set the tag, which is enough for the search below to find
    // what the spawner made.
    Prefabs::Register("Test/kindA", [](GameObject& root) { root.tag = "Enemy"; });
    Prefabs::Register("Test/kindB", [](GameObject& root) { root.tag = "Enemy"; });
    GameObject* holder = GameObject::Create("holder");
    auto* choose
        = holder->AddComponent<GoblinChoose>(std::vector<PrefabRef> { { "Test/kindA" }, { "Test/kindB" } });

    std::set<std::string> kinds;
    // Each call draws anew. Thirty even draws between two kinds would all agree about once in 500
    // million runs, so a set of one means the choice is stuck.
    for (int i = 0; i < 30; ++i)
        kinds.insert(choose->ChooseCurGoblin().name);
    EXPECT_EQ(kinds, (std::set<std::string> { "Test/kindA", "Test/kindB" }));

    GameObject* spawner = GameObject::Create("spawner");
    // The spawner spawns on waking, so it stays inactive until its position and chooser are set;
    // awake from the start, it could not put the enemy at (6, 7). No tick follows SetActive(true),
    // so the enemy has to appear during the activation itself.
    spawner->SetActive(false);
    spawner->transform().SetPosition(Vector3 { 6, 7, 0 });
    spawner->AddComponent<GoblinSpawn>(choose);
    spawner->SetActive(true);
    auto enemies = GameObject::FindGameObjectsWithTag("Enemy");
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->transform().position().xy(), Vector2(6, 7));

    // With no kinds the choice gives an empty reference and a log entry instead of indexing an
    // empty list. This chooser sits on no object, so choosing must not rely on an owner.
    GoblinChoose empty;
    EXPECT_TRUE(empty.ChooseCurGoblin().empty());
    EXPECT_TRUE(Log::Contains("GoblinChoose: no enemy kinds to choose from"));
}

}
