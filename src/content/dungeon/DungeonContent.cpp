/*
 * Supplies the dungeon's pictures and templates and sets up the objects that build a stage from
 * them. RegisterTemplates ties each template name to a function that equips a fresh object, and
 * art names beginning with "dungeon/" to PaintDungeon, which draws 16 by 16 images in code. These
 * templates pass through Register, which runs the steps collected by Extend after the template's
 * own. BuildStageObjects creates the enemy chooser, the builder and the populator and connects
 * them by reference and by template name. Enemy templates have to be registered before that call,
 * because it reads their names on the spot.
 */
#include "content/dungeon/DungeonContent.h"

#include "content/art/DungeonArt.h"
#include "dungeon/AnimEnv.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/EnvScript.h"
#include "dungeon/GoblinChoose.h"
#include "dungeon/GoblinSpawn.h"
#include "dungeon/StagePopulator.h"
#include "dungeon/WallScript.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/Tilemap.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace {

// The look of each theme: the art names carry it ("dungeon/<look>/<part>").
struct Look {
    // The middle part of an art name such as "dungeon/ice/wall", compared exactly in PaintDungeon.
    const char* name;
    uint8_t floor[3];
    uint8_t wall[3];
};
const Look kLooks[] = {
    { "sand", { 176, 152, 112 }, { 92, 78, 62 } },
    { "ice", { 170, 200, 226 }, { 70, 96, 140 } },
    { "stone", { 130, 130, 136 }, { 64, 64, 72 } },
    { "wood", { 130, 130, 136 }, { 110, 72, 40 } },
    { "dirt", { 176, 152, 112 }, { 96, 70, 44 } },
    { "moss", { 110, 150, 96 }, { 50, 80, 50 } },
};

// The same cell and seed give the same number, so a picture is repeatable. The casts to unsigned
// come first because unsigned arithmetic wraps on overflow, where signed overflow would be
// undefined.
uint32_t Hash(int x, int y, size_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Without the clamp a dark channel would wrap round: 40 with -50 gives 0 here, not 246.
uint8_t Shade(uint8_t v, int delta)
{
    return static_cast<uint8_t>(std::clamp(int(v) + delta, 0, 255));
}

// Tiles are 16 × 16 pixels of speckled colour; walls get a brick pattern, corners a darker
// frame, so that a stage reads at a glance in every theme.
SpriteImage PaintTile(const uint8_t rgb[3], const std::string& part, size_t seed)
{
    SpriteImage img(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The remainder of 21 is 0 to 20, so the speckle shifts the colour by -10 to 10,
            // equally on all three channels.
            int d = static_cast<int>(Hash(x, y, seed) % 21) - 10;
            // Joints run along rows 0 and 8. The upright ones sit at x 0 for rows 0 to 7 and at x
            // 8 for rows 8 to 15, since (8 + 8) % 16 is 0, which shifts the second course by half
            // a brick.
            if (part != "floor" && (y % 8 == 0 || (x + (y / 8) * 8) % 16 == 0))
                d -= 40;
            img.at(x, y) = SpriteImage::Rgba(Shade(rgb[0], d), Shade(rgb[1], d), Shade(rgb[2], d));
        }
    }
    if (part == "corner")
        img.Outline(SpriteImage::Rgba(Shade(rgb[0], -50), Shade(rgb[1], -50), Shade(rgb[2], -50)));
    return img;
}

// Names are matched whole or by their beginning, so "crystal0" and "crystal2" share a shape. A
// name that matches nothing gets a red disc instead of an empty picture.
SpriteImage PaintObject(const std::string& what, size_t seed)
{
    SpriteImage img(16, 16);
    auto circle = [&](uint32_t colour, float r) { img.FillCircle(7.5f, 7.5f, r, colour); };
    if (what == "door") {
        img.FillRect(1, 0, 14, 16, SpriteImage::Rgba(120, 70, 30));
        img.FillRect(7, 0, 2, 16, SpriteImage::Rgba(80, 44, 18));
    } else if (what == "chest") {
        img.FillRect(2, 4, 12, 9, SpriteImage::Rgba(150, 96, 40));
        img.FillRect(2, 8, 12, 1, SpriteImage::Rgba(220, 180, 60));
        img.FillRect(7, 7, 2, 3, SpriteImage::Rgba(240, 210, 80));
    } else if (what.starts_with("barrel")) {
        // The last character serves as the stage of damage and must be a digit. "barrel3" gives a
        // box at 6, 8 of 4 by 6 pixels, against 3, 2 and 10 by 12 for the whole barrel.
        const int broken = what == "barrel" ? 0 : what.back() - '0';
        img.FillRect(
            3 + broken, 2 + broken * 2, 10 - broken * 2, 12 - broken * 2, SpriteImage::Rgba(130, 80, 40));
        img.FillRect(3, 5, 10, 1, SpriteImage::Rgba(60, 50, 40));
        img.FillRect(3, 10, 10, 1, SpriteImage::Rgba(60, 50, 40));
    } else if (what.starts_with("crystal")) {
        // The seed picks one of five tints from 120 to 220, which fits a byte.
        const uint8_t tint = static_cast<uint8_t>(120 + (seed % 5) * 25);
        img.FillRect(6, 2, 4, 12, SpriteImage::Rgba(80, tint, 230));
        img.FillRect(3, 7, 3, 6, SpriteImage::Rgba(60, tint, 200));
    } else if (what == "coin") {
        circle(SpriteImage::Rgba(250, 210, 60), 4.5f);
        circle(SpriteImage::Rgba(200, 160, 30), 2.5f);
    } else if (what.starts_with("snow")) {
        // The second argument, 1 or 2, gives x and y separate numbers. Two flakes may land on one
        // pixel, so six is the most.
        for (int i = 0; i < 6; ++i)
            img.Set(static_cast<int>(Hash(i, 1, seed) % 16), static_cast<int>(Hash(i, 2, seed) % 16),
                SpriteImage::Rgba(240, 245, 255));
    } else if (what.starts_with("bones") || what.starts_with("crack")) {
        for (int i = 0; i < 5; ++i)
            img.FillRect(static_cast<int>(Hash(i, 3, seed) % 12), static_cast<int>(Hash(i, 4, seed) % 12), 3,
                1, SpriteImage::Rgba(220, 214, 196, 200));
    } else if (what.starts_with("banner")) {
        img.FillRect(5, 2, 6, 10, SpriteImage::Rgba(150, 30, 40));
        img.FillRect(5, 2, 6, 1, SpriteImage::Rgba(220, 180, 60));
    } else if (what == "start") {
        // A ring of light where the hero comes in.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // 7.5 is the middle of pixels 0 to 15. Pixel 13, 7 lies about 5.5 away and is
                // painted; 7, 7 at 0.7 stays clear.
                const float d = std::hypot(x - 7.5f, y - 7.5f);
                if (d >= 4.5f && d <= 6.5f)
                    img.Set(x, y, SpriteImage::Rgba(60, 200, 120, 200));
            }
    } else {
        circle(SpriteImage::Rgba(200, 60, 60), 5.5f);
    }
    return img;
}

SpriteImage PaintDungeon(const std::string& name)
{
    // "dungeon/<look>/<part>" for tiles, "dungeon/<object>" for everything else.
    const std::string rest = name.substr(std::string("dungeon/").size());
    // The whole name is the seed, so "wall" and "wall1" of one look share a colour but not their
    // speckles.
    const size_t seed = std::hash<std::string> {}(name);
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        const std::string look = rest.substr(0, slash);
        const std::string part = rest.substr(slash + 1);
        for (const Look& l : kLooks) {
            if (look == l.name)
                return PaintTile(part == "floor" ? l.floor : l.wall, part, seed);
        }
    }
    return PaintObject(rest, seed);
}

// A static inside the function exists from the first call on, so Extend can be used before any
// template is registered.
std::map<std::string, std::vector<std::function<void(GameObject&)>>>& Extensions()
{
    static std::map<std::string, std::vector<std::function<void(GameObject&)>>> steps;
    return steps;
}

// Every dungeon template goes through here, so that the steps other subsystems add run last.
void Register(const std::string& name, std::function<void(GameObject&)> build)
{
    // The template's list of steps, found once: a map keeps its entries where they are, and
    // steps added later land in the same list.
    const auto* steps = &Extensions()[name];
    // Looking the name up creates an empty list if need be, so a template without added steps has
    // nothing to loop over; added ones run in the order of the Extend calls.
    Prefabs::Register(name, [steps, build = std::move(build)](GameObject& root) {
        build(root);
        for (const auto& step : *steps)
            step(root);
    });
}

// Things stand in the world unless they are said to lie flat on the floor, under whatever
// walks over them.
SpriteRenderer& Picture(
    GameObject& root, const std::string& sprite, int order = 0, SortingLayer layer = SortingLayer::Objects)
{
    auto* r = root.AddComponent<SpriteRenderer>();
    r->sprite = Sprite { sprite };
    r->sortingOrder = order;
    r->sortingLayer = layer;
    return *r;
}

void Solid(GameObject& root)
{
    auto* box = root.AddComponent<BoxCollider2D>();
    box->size = { 1, 1 };
}

// A size below Solid's 1 leaves a gap at the border: 0.9 keeps 0.05 free on each side.
void Trigger(GameObject& root, float size)
{
    auto* box = root.AddComponent<BoxCollider2D>();
    box->size = { size, size };
    box->isTrigger = true;
}

void RegisterTile(const std::string& name, const std::string& tag, const std::string& sprite, bool solid)
{
    // The variants of the tile's picture, one list for every tile of the template; the builder
    // picks one for each cell. A floor is a tilemap, which the builder paints with a whole room.
    auto looks = DungeonArt::Looks(sprite);
    // The tag is captured by copy, because the parameter refers to a temporary string made from
    // the table's text, gone by the time a tile is built. For anything but a floor the looks must
    // hold at least one entry, as front() is read.
    Register(name, [tag, solid, looks](GameObject& root) {
        // The tag first: WallScript reads it when it wakes.
        root.tag = tag;
        // A floor is drawn by its tilemap, in the floor's layer; walls and corners stand.
        if (tag == "Floor")
            root.AddComponent<Tilemap>()->palette = looks;
        else
            // The first look: the builder's pick of another is then the same length of name.
            Picture(root, looks->front().name);
        if (solid)
            Solid(root);
        root.AddComponent<WallScript>()->looks = looks;
    });
}

std::vector<Sprite> Sprites(std::initializer_list<const char*> names)
{
    std::vector<Sprite> out;
    for (const char* n : names)
        out.push_back(Sprite { n });
    return out;
}

// Prefers the chooser that the populator was given and searches the scene only when there is no
// populator, no object or no such component on it.
GoblinChoose* SceneGoblinChoose()
{
    if (StagePopulator::instance && StagePopulator::instance->_goblinChoose)
        if (auto* c = StagePopulator::instance->_goblinChoose->GetComponent<GoblinChoose>())
            return c;
    return GameObject::FindObjectOfType<GoblinChoose>();
}
}

// Themes share templates: the fourth takes the stone floor and the first theme's "Dungeon/wall1",
// and the fifth differs from the first only in "Dungeon/wallDirt". Changing one template can thus
// alter several themes.
const std::vector<DungeonContent::Theme>& DungeonContent::Themes()
{
    static const std::vector<Theme> themes {
        { "Dungeon/tile", "Dungeon/wall1", "Dungeon/wall", "Dungeon/corner" },
        { "Dungeon/tileBlue", "Dungeon/wall1Blue", "Dungeon/wallBlue", "Dungeon/cornerBlue" },
        { "Dungeon/tileStone", "Dungeon/wall1Stone", "Dungeon/wallStone", "Dungeon/cornerStone" },
        { "Dungeon/tileStone", "Dungeon/wall1", "Dungeon/wallWood", "Dungeon/cornerWood" },
        { "Dungeon/tile", "Dungeon/wallDirt", "Dungeon/wall", "Dungeon/corner" },
        { "Dungeon/tileGreen", "Dungeon/wall1Green", "Dungeon/wallGreen", "Dungeon/cornerGreen" },
    };
    return themes;
}

// The set drops what themes share, so their 24 entries come down to 19 names, and it hands them
// out sorted. The door is added because the themes do not list it.
std::vector<std::string> DungeonContent::TileTemplates()
{
    std::set<std::string> names;
    for (const Theme& t : Themes())
        names.insert({ t.floor, t.corridorWall, t.roomWall, t.corner });
    names.insert(kDoor);
    return { names.begin(), names.end() };
}

// Steps are not checked for duplicates, so extending twice with the same step runs it twice. A
// name that never goes through Register keeps its steps unused.
void DungeonContent::Extend(const std::string& templateName, std::function<void(GameObject&)> step)
{
    Extensions()[templateName].push_back(std::move(step));
}

// An empty result is logged but still returned, so callers must cope with having no kinds.
std::vector<std::string> DungeonContent::EnemyKinds()
{
    auto kinds = Prefabs::Names(kEnemyPrefix);
    if (kinds.empty())
        Log::Error(
            "DungeonContent: there are no enemy templates (\"{}...\"); the stage stays empty", kEnemyPrefix);
    return kinds;
}

// Mostly stores functions for later: the lambdas run when an object is made from a template, while
// DungeonArt::Looks is asked at once for each tile.
void DungeonContent::RegisterTemplates()
{
    SpriteLibrary::RegisterPainter("dungeon/", PaintDungeon);

    // Each template's art: the look of its theme and the part it plays.
    struct TileArt {
        const char* name;
        // "Floor" also selects the tilemap in RegisterTile; other tags get a sprite.
        const char* tag;
        const char* sprite;
        bool solid;
    };
    const TileArt tiles[] = {
        { "Dungeon/tile", "Floor", "dungeon/sand/floor", false },
        { "Dungeon/wall", "Wall", "dungeon/sand/wall", true },
        { "Dungeon/wall1", "Wall", "dungeon/sand/wall1", true },
        { "Dungeon/corner", "Corner", "dungeon/sand/corner", true },
        { "Dungeon/tileBlue", "Floor", "dungeon/ice/floor", false },
        { "Dungeon/wallBlue", "Wall", "dungeon/ice/wall", true },
        { "Dungeon/wall1Blue", "Wall", "dungeon/ice/wall1", true },
        { "Dungeon/cornerBlue", "Corner", "dungeon/ice/corner", true },
        { "Dungeon/tileStone", "Floor", "dungeon/stone/floor", false },
        { "Dungeon/wallStone", "Wall", "dungeon/stone/wall", true },
        { "Dungeon/wall1Stone", "Wall", "dungeon/stone/wall1", true },
        { "Dungeon/cornerStone", "Corner", "dungeon/stone/corner", true },
        { "Dungeon/wallWood", "Wall", "dungeon/wood/wall", true },
        { "Dungeon/cornerWood", "Corner", "dungeon/wood/corner", true },
        { "Dungeon/wallDirt", "Wall", "dungeon/dirt/wall1", true },
        { "Dungeon/tileGreen", "Floor", "dungeon/moss/floor", false },
        { "Dungeon/wallGreen", "Wall", "dungeon/moss/wall", true },
        { "Dungeon/wall1Green", "Wall", "dungeon/moss/wall1", true },
        { "Dungeon/cornerGreen", "Corner", "dungeon/moss/corner", true },
    };
    for (const TileArt& t : tiles)
        RegisterTile(t.name, t.tag, t.sprite, t.solid);

    Register(kDoor, [](GameObject& root) {
        root.tag = "Door";
        // An open door is boards in the doorway's floor, walked over.
        Picture(root, "dungeon/door", 0, SortingLayer::Floor);
        // A door must feel a wall left on its own cell, but not the walls beside it.
        Trigger(root, 0.9f);
        // The tiles from RegisterTile carry no Rigidbody2D, so the door brings the body to a
        // contact with a wall; kinematic keeps forces from moving it.
        root.AddComponent<Rigidbody2D>()->isKinematic = true;
        root.AddComponent<WallScript>();
    });
    // Order -1 draws the ring under the door, snow and decorations, which use 0 in the same layer.
    Register(kStartPoint, [](GameObject& root) { Picture(root, "dungeon/start", -1, SortingLayer::Floor); });

    // The pickup behaviours (ChestScript, BarrelScript, CoinScript) come from the pickups'
    // content through Extend; without it these are placed and drawn only.
    Register(kChest, [](GameObject& root) {
        root.tag = "Chest";
        Picture(root, "dungeon/chest", 1);
        Trigger(root, 1.f);
    });
    Register(kBarrel, [](GameObject& root) {
        root.tag = "Barrel";
        Picture(root, "dungeon/barrel", 1);
        Trigger(root, 0.9f);
        // Three frames of the breaking barrel, each a smaller box in PaintObject; the whole one is
        // left to the picture above.
        root.AddComponent<AnimEnv>(
            Sprites({ "dungeon/barrel1", "dungeon/barrel2", "dungeon/barrel3" }), 0.08f);
    });
    Register(kCoin, [](GameObject& root) {
        root.tag = "Coin";
        Picture(root, "dungeon/coin", 1);
        root.AddComponent<CircleCollider2D>()->isTrigger = true;
    });
    Register(kCrystal, [](GameObject& root) {
        Picture(root, "dungeon/crystal0");
        root.AddComponent<EnvScript>(Sprites({ "dungeon/crystal0", "dungeon/crystal1", "dungeon/crystal2" }));
    });
    Register(kSnow, [](GameObject& root) {
        Picture(root, "dungeon/snow0", 0, SortingLayer::Floor);
        root.AddComponent<EnvScript>(Sprites({ "dungeon/snow0", "dungeon/snow1", "dungeon/snow2" }));
    });
    Register(kDecoration, [](GameObject& root) {
        Picture(root, "dungeon/bones0", 0, SortingLayer::Floor);
        root.AddComponent<EnvScript>(Sprites({ "dungeon/bones0", "dungeon/bones1", "dungeon/crack0" }));
    });
    Register(kWallDecoration, [](GameObject& root) {
        // Tagged as a wall, so it keeps the banner it was made with and hangs in front.
        root.tag = "Wall";
        Picture(root, "dungeon/banner0");
        root.AddComponent<EnvScript>(Sprites({ "dungeon/banner0" }));
    });
    // The chooser is looked up when a spawn is built, not here, so the templates can be registered
    // before BuildStageObjects has created one.
    Register(kGoblinObj, [](GameObject& root) { root.AddComponent<GoblinSpawn>(SceneGoblinChoose()); });
}

StagePopulator* DungeonContent::BuildStageObjects()
{
    // The list of kinds is fixed here: an enemy template registered later is not offered by this
    // chooser.
    auto kinds = EnemyKinds();
    GameObject* chooser = GameObject::Create("GoblinChoose");
    std::vector<PrefabRef> refs;
    for (const auto& k : kinds)
        refs.push_back(PrefabRef { k });
    chooser->AddComponent<GoblinChoose>(std::move(refs));

    GameObject* portalPoint = GameObject::Create("PortalPoint");

    // Configured while inactive: the builder's Awake reads its values.
    GameObject* builderObject = GameObject::Create("DungeonBuilder");
    builderObject->SetActive(false);
    auto* builder = builderObject->AddComponent<DungeonBuilder>();
    builder->generate_on_load = false;
    builder->cornerRotation = true;
    builder->doorPrefab = PrefabRef { kDoor };
    builder->startPrefab = PrefabRef { kStartPoint };
    // The scene's own options: decorations on the floor and banners along the walls.
    SpawnOption decoration;
    decoration.gameObject = PrefabRef { kDecoration };
    decoration.minSpawnCount = 4;
    decoration.maxSpawnCount = 9;
    SpawnOption banners;
    banners.gameObject = PrefabRef { kWallDecoration };
    banners.minSpawnCount = 2;
    banners.maxSpawnCount = 6;
    banners.spawnByWall = true;
    // The options are copied into the builder, so they must be complete before this line.
    builder->spawnOptions = { decoration, banners };
    builderObject->SetActive(true);

    GameObject* populatorObject = GameObject::Create("StagePopulator");
    // Inactive while its fields are filled, like the builder, which is already active by now.
    populatorObject->SetActive(false);
    auto* populator = populatorObject->AddComponent<StagePopulator>();
    populator->dungeonBuilder = builder;
    populator->_goblinChoose = chooser;
    populator->portalPoint = portalPoint;
    populator->portal = PrefabRef { kPortal };
    populator->chest = PrefabRef { kChest };
    populator->animBarrel = PrefabRef { kBarrel };
    populator->crystal = PrefabRef { kCrystal };
    populator->coin = PrefabRef { kCoin };
    populator->snow = PrefabRef { kSnow };
    populator->goblinObj = PrefabRef { kGoblinObj };
    auto ref = [](const std::string& n) { return PrefabRef { n }; };
    // These names must match the tile table in RegisterTemplates letter for letter; they are plain
    // strings, so the compiler notices no slip.
    populator->tile = ref("Dungeon/tile");
    populator->wall = ref("Dungeon/wall");
    populator->wall1 = ref("Dungeon/wall1");
    populator->corner = ref("Dungeon/corner");
    populator->tileBlue = ref("Dungeon/tileBlue");
    populator->wallBlue = ref("Dungeon/wallBlue");
    populator->wall1Blue = ref("Dungeon/wall1Blue");
    populator->cornerBlue = ref("Dungeon/cornerBlue");
    populator->tileStone = ref("Dungeon/tileStone");
    populator->wallStone = ref("Dungeon/wallStone");
    populator->wall1Stone = ref("Dungeon/wall1Stone");
    populator->cornerStone = ref("Dungeon/cornerStone");
    populator->wallWood = ref("Dungeon/wallWood");
    populator->cornerWood = ref("Dungeon/cornerWood");
    populator->wallDirt = ref("Dungeon/wallDirt");
    populator->tileGreen = ref("Dungeon/tileGreen");
    populator->wallGreen = ref("Dungeon/wallGreen");
    populator->wall1Green = ref("Dungeon/wall1Green");
    populator->cornerGreen = ref("Dungeon/cornerGreen");
    populatorObject->SetActive(true);
    return populator;
}
