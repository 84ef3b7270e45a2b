// The game's pictures: every name the scenes and the figures ask for has art (no plain
// fallback tile), every skill and every item kind has an icon of its own, and the embedded copy
// of data/art matches the files.
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/art/ArtDataText.h"
#include "content/art/DungeonArt.h"
#include "content/art/FigureAnimator.h"
#include "content/art/FigureArt.h"
#include "content/art/IconArt.h"
#include "content/dungeon/DungeonContent.h"
#include "core/Tutorial.h"
#include "dungeon/ChestScript.h"
#include "dungeon/WallScript.h"
#include "items/ItemCatalogue.h"

#include "platform/CharacterRig.h"
#include "platform/GameObject.h"
#include "platform/Prefabs.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/Tilemap.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Installs the real content for each test and offers helpers to see which pictures lack art.
// SpriteLibrary records the names it could not find, so a test takes MissingNow first, asks for
// its pictures, and passes the earlier set to NewlyMissing to see only its own.
class ArtTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }
    // The names asked for that had no art, beyond those before.
    static std::vector<std::string> NewlyMissing(const std::set<std::string>& before)
    {
        std::vector<std::string> out;
        for (const std::string& n : SpriteLibrary::Missing())
            if (!before.count(n))
                out.push_back(n);
        return out;
    }
    static std::set<std::string> MissingNow()
    {
        const auto m = SpriteLibrary::Missing();
        return { m.begin(), m.end() };
    }
    // Every sprite named by an image, a sprite renderer or a tilemap of the scene, shown or not.
    static std::set<std::string> SceneSprites()
    {
        std::set<std::string> names;
        // The whole palette is taken, not just the tiles laid in this stage, so a tile that the
        // current layout happens not to use is checked too.
        for (auto* m : GameObject::FindObjectsOfType<Tilemap>(true))
            if (m->palette)
                for (const Sprite& s : *m->palette)
                    names.insert(s.name);
        for (auto* i : GameObject::FindObjectsOfType<Image>(true))
            if (!i->sprite.empty())
                names.insert(i->sprite.name);
        for (auto* r : GameObject::FindObjectsOfType<SpriteRenderer>(true))
            if (!r->sprite.empty())
                names.insert(r->sprite.name);
        return names;
    }
};

// Builds the name under which one frame is looked up, for example "battle/hero/2/walk/0" for view
// 2 and the first frame of the walk. The same pattern serves bodies and worn items.
std::string FrameName(const std::string& base, int view, const FigureArt::Animation& a, int frame)
{
    return base + "/" + std::to_string(view) + "/" + a.name + "/" + std::to_string(frame);
}

// Gathers names from the loaded scenes, the figures, the catalogue, the icon list, the tile
// templates and the chest into one set, then asks the library for each. The set removes the many
// repeats, so a picture without art is reported once by name.
TEST_F(ArtTest, EverySceneAndFigurePictureHasArt)
{
    EXPECT_EQ(FigureArt::Problems(), std::vector<std::string> {});
    EXPECT_EQ(DungeonArt::Problems(), std::vector<std::string> {});
    // Taken before the scenes load, so that a name they ask for in vain while being built counts
    // as newly missing.
    const auto before = MissingNow();
    std::set<std::string> names;
    Tutorial::isOverTutBattle = true;
    for (const char* scene : { "Hub", "SampleScene" }) {
        SceneManager::LoadSceneImmediate(scene);
        Tick(30);
        const auto seen = SceneSprites();
        names.insert(seen.begin(), seen.end());
    }
    // Every frame a figure can show, and every worn item in every frame.
    std::vector<std::string> bases = { "battle/hero" };
    for (const char* kind : { "Skeleton", "Orc", "Archer", "Shaman", "Ghoul" })
        bases.push_back(std::string("battle/enemy/") + kind);
    for (int ability = 0; ability < 4; ++ability)
        bases.push_back("battle/boss/" + std::to_string(ability));
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        names.insert("items/icon/" + e.id);
        // An item can be worn under its id or its spriteId, so both names need a full set of
        // frames.
        for (const std::string& key : { e.id, e.spriteId })
            bases.push_back("items/rig/" + key);
    }
    // With an empty list the loops below would add no frame names, and the test would pass without
    // checking a single figure.
    ASSERT_FALSE(FigureArt::Animations().empty());
    for (const std::string& base : bases)
        for (int view = 0; view < 4; ++view)
            for (const auto& a : FigureArt::Animations())
                for (int f = 0; f < a.frames; ++f)
                    names.insert(FrameName(base, view, a, f));
    for (const std::string& n : IconArt::SpriteNames())
        names.insert(n);
    // Every look of every tile template, whichever theme the stage drew, and the chest's
    // pictures: closed, opened, and the final chest's two.
    for (const std::string& t : DungeonContent::TileTemplates()) {
        GameObject* tile = Prefabs::Instantiate(t);
        ASSERT_NE(tile, nullptr) << t;
        if (auto* m = tile->GetComponent<Tilemap>())
            for (const Sprite& s : *m->palette)
                names.insert(s.name);
        if (auto* w = tile->GetComponent<WallScript>(); w && w->looks)
            for (const Sprite& s : *w->looks)
                names.insert(s.name);
    }
    GameObject* chest = Prefabs::Instantiate(DungeonContent::kChest);
    ASSERT_NE(chest, nullptr);
    const auto* script = chest->GetComponent<ChestScript>();
    ASSERT_NE(script, nullptr);
    for (const Sprite& s : { script->openChest, script->finalClosedChest, script->finalOpenChest })
        names.insert(s.name);
    for (const std::string& n : DungeonArt::SpriteNames())
        names.insert(n);
    // Two checks work together: this one names each picture that comes back empty, the one after
    // it also catches names asked for during loading that are in none of the lists above.
    for (const std::string& n : names)
        EXPECT_FALSE(SpriteLibrary::Get(n)->empty()) << n;
    EXPECT_EQ(NewlyMissing(before), std::vector<std::string> {}) << "drawn as plain tiles";
}

// The animator names the shown view's body and every worn item for the frame of the moment, and
// keeps those names while whatever else changes a picture, a view or an item.
TEST_F(ArtTest, TheFigureShowsTheFrameOfTheMomentOnItsBodyAndItems)
{
    // The body sprites carry only the base name and the view, such as "battle/hero/2". The
    // animator adds the animation and the frame on each tick, which is why the test ticks before
    // every look at a name.
    GameObject* root = GameObject::Create("Figure");
    auto* rig = root->AddComponent<CharacterRig>();
    for (int v = 0; v < CharacterRig::ViewCount; ++v)
        rig->bodySprites[static_cast<size_t>(v)] = Sprite { "battle/hero/" + std::to_string(v) };
    root->AddComponent<FigureAnimator>();
    rig->Equip(CharacterRig::HelmetSlot, "items/helmet");
    auto body = [&](int view) { return rig->ViewObject(view)->GetComponent<SpriteRenderer>()->sprite.name; };
    // Slot1 is the child of a view that shows what was equipped in HelmetSlot.
    auto helmet = [&](int view) {
        return rig->ViewObject(view)->FindChild("Slot1")->GetComponent<SpriteRenderer>()->sprite.name;
    };
    rig->ShowView(CharacterRig::Front);
    Tick();
    EXPECT_EQ(body(0), "battle/hero/0/idle/0");
    EXPECT_EQ(helmet(0), "items/helmet/0/idle/0");

    rig->ShowView(CharacterRig::Left);
    Tick();
    EXPECT_EQ(body(2), "battle/hero/2/idle/0");
    EXPECT_EQ(helmet(2), "items/helmet/2/idle/0");

    // Another item, then the same one again: Equip puts the bare picture on.
    rig->Equip(CharacterRig::HelmetSlot, "items/cap");
    Tick();
    EXPECT_EQ(helmet(2), "items/cap/2/idle/0");
    // Neither the item, the view nor the frame differs from the last tick, yet both pictures have
    // been replaced from outside. An animator that wrote names only when one of those three
    // changed would leave the bare helmet and "elsewhere" showing.
    rig->Equip(CharacterRig::HelmetSlot, "items/cap");
    rig->ViewObject(2)->GetComponent<SpriteRenderer>()->sprite = Sprite { "elsewhere" };
    Tick();
    EXPECT_EQ(helmet(2), "items/cap/2/idle/0");
    EXPECT_EQ(body(2), "battle/hero/2/idle/0");

    // Walking moves through the walk's frames.
    rig->SetState(RigState::Run);
    std::set<std::string> walked;
    for (int i = 0; i < 60; ++i) {
        Tick();
        walked.insert(body(2));
        EXPECT_TRUE(helmet(2).starts_with("items/cap/2/walk/")) << helmet(2);
    }
    EXPECT_GT(walked.size(), 1u);
    for (const std::string& name : walked)
        EXPECT_TRUE(name.starts_with("battle/hero/2/walk/")) << name;
}

TEST_F(ArtTest, TilesVaryAndTheChestsLookApart)
{
    // A floor or wall with one look is a grid of one tile: every part of every theme has
    // several, all different.
    for (const std::string& t : DungeonContent::TileTemplates()) {
        // The door is left out because the rule of several looks is for floors and walls.
        if (t == DungeonContent::kDoor)
            continue;
        GameObject* tile = Prefabs::Instantiate(t);
        ASSERT_NE(tile, nullptr) << t;
        const auto* wall = tile->GetComponent<WallScript>();
        ASSERT_TRUE(wall && wall->looks) << t;
        // The same look may stand in the list more than once, so names are counted in a map and
        // the number of distinct looks is its size, not the length of the list.
        std::map<std::string, int> weight;
        for (const Sprite& s : *wall->looks)
            ++weight[s.name];
        EXPECT_GE(weight.size(), 2u) << t;
        // Pictures are compared by their pixels. Two names with identical pixels fall together in
        // the set and make it smaller than the number of names, so three names with two pictures
        // give 2 against 3 and fail.
        std::set<std::vector<uint32_t>> pictures;
        for (const auto& [name, w] : weight)
            pictures.insert(SpriteLibrary::Get(name)->pixels);
        EXPECT_EQ(pictures.size(), weight.size()) << t << ": two looks are the same picture";
    }
    std::set<std::vector<uint32_t>> chests;
    for (const char* n :
        { "dungeon/chest", "dungeon/chest/open", "dungeon/chest/final", "dungeon/chest/final/open" })
        chests.insert(SpriteLibrary::Get(n)->pixels);
    EXPECT_EQ(chests.size(), 4u) << "closed, open, final and final opened are four pictures";
}

// Compares the icons pixel by pixel, so two names that lead to the same picture fail even though
// both have art. The list holds 24 names: eleven skills, two attacks, ten item kinds and the
// potion.
TEST_F(ArtTest, EverySkillAndItemKindHasItsOwnIcon)
{
    // The eleven skills, by id, and the two basic attacks.
    std::vector<std::string> names;
    for (int id = 0; id <= 10; ++id)
        names.push_back("hud/skill/" + std::to_string(id));
    names.push_back("hud/attack/warrior");
    names.push_back("hud/attack/archer");
    // One catalogue entry of every kind and variant, and the potion.
    std::map<std::string, std::string> kinds;
    for (const CatalogueEntry& e : ItemCatalogue::Main().items) {
        // The key joins the type, the class and the last character of the id, which is the
        // variant: "Sword.Legendary1" ends in 1. Items that differ only in rarity share a key.
        const std::string kind
            = std::to_string(e.type) + "/" + std::to_string(e.itemClass) + "/" + e.id.back();
        // emplace keeps the first entry of a kind and ignores later ones, so the other rarities
        // are not compared with it.
        kinds.emplace(kind, "items/icon/" + e.id);
    }
    EXPECT_EQ(kinds.size(), 10u) << "helmet, armour, shield, sword and bow, two variants each";
    for (const auto& [kind, name] : kinds)
        names.push_back(name);
    names.push_back("items/icon/HealthPotion");
    const auto before = MissingNow();
    std::map<std::vector<uint32_t>, std::string> seen;
    for (const std::string& n : names) {
        auto img = SpriteLibrary::Get(n);
        ASSERT_FALSE(img->empty()) << n;
        // An icon is a picture: mostly see-through around a glyph, not a filled square.
        size_t opaque = 0;
        for (uint32_t p : img->pixels)
            opaque += (p >> 24) > 128 ? 1 : 0;
        EXPECT_GT(opaque, img->pixels.size() / 12) << n;
        EXPECT_LT(opaque, img->pixels.size() * 9 / 10) << n;
        // When the pixels are already in the map, emplace adds nothing and returns the earlier
        // entry, whose name goes into the message.
        auto [it, fresh] = seen.emplace(img->pixels, n);
        EXPECT_TRUE(fresh) << n << " looks the same as " << it->second;
    }
    EXPECT_EQ(NewlyMissing(before), std::vector<std::string> {});
}

TEST_F(ArtTest, TheIconListNamesOnlyVendoredIconsWithTheirLicence)
{
    for (const std::string& n : IconArt::SpriteNames())
        EXPECT_FALSE(SpriteLibrary::Get(n)->empty()) << n;
    EXPECT_NE(ArtDataText::Find("icons/LICENSE.md").find("CC BY 3.0"), std::string_view::npos);
    // A name the list does not give falls back, and says so.
    const auto before = MissingNow();
    SpriteLibrary::Get("icon/no-such-icon");
    // Exactly one new name is expected: the failed request is recorded, and nothing else is
    // reported with it.
    EXPECT_EQ(NewlyMissing(before), std::vector<std::string> { "icon/no-such-icon" });
}

// Compares in both directions. The loop over the embedded files finds changed text, and the two
// sets of paths find a file that was added to the folder but not embedded, or embedded but since
// removed from it.
TEST_F(ArtTest, TheEmbeddedArtMatchesDataArt)
{
    const fs::path art = fs::path(SourceDir()) / "data" / "art";
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(art)) {
        const std::string ext = entry.path().extension().string();
        // Other kinds of files in the folder are ignored, so only these four extensions count as
        // art data.
        if (entry.is_regular_file() && (ext == ".svg" || ext == ".json" || ext == ".txt" || ext == ".md"))
            files.insert(fs::relative(entry.path(), art).generic_string());
    }
    std::set<std::string> embedded;
    for (const auto& f : ArtDataText::Files()) {
        embedded.insert(std::string(f.path));
        // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte.
        // If the file is gone, the text read is empty and differs from the embedded one.
        std::ifstream in(art / std::string(f.path), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), f.text) << f.path << " changed: run scripts/embed-data";
    }
    EXPECT_EQ(embedded, files) << "run scripts/embed-data";
}

// Not a check: with RUNEDEEP_ART_SHEET=FILE.png it writes every figure in its views and
// animations side by side, for a designer to look at.
TEST_F(ArtTest, ArtSheetOnRequest)
{
    // Without the variable the test is skipped and not passed, so an ordinary run shows that no
    // sheet was written.
    const char* path = std::getenv("RUNEDEEP_ART_SHEET");
    if (!path)
        GTEST_SKIP() << "set RUNEDEEP_ART_SHEET to write the sheet";
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> bases
        = { "battle/hero", "battle/enemy/Skeleton", "battle/enemy/Orc", "battle/enemy/Archer",
              "battle/enemy/Shaman", "battle/enemy/Ghoul", "battle/boss/0", "battle/boss/2" };
    // Eight figures in three views make 24 rows; the columns are all frames of all animations one
    // after the other.
    for (const std::string& base : bases)
        for (int view : { 0, 1, 2 }) {
            std::vector<std::string> row;
            for (const auto& a : FigureArt::Animations())
                for (int f = 0; f < a.frames; ++f)
                    row.push_back(FrameName(base, view, a, f));
            rows.push_back(row);
        }
    const std::vector<std::string> gear = { "items/rig/Helmet.Epic2", "items/rig/HelmetEpic2",
        "items/rig/ArmorLegendary2", "items/rig/Shield.Rare2", "items/rig/Sword.Legendary1" };
    // Each frame is drawn at three times its size, and the extra 4 pixels leave a border of 2 on
    // each side of the cell.
    const int scale = 3, cw = FigureArt::Width * scale + 4, ch = FigureArt::Height * scale + 4;
    size_t cols = 0;
    for (const auto& r : rows)
        cols = std::max(cols, r.size());
    // The three rows added at the bottom hold the dressed hero in the first and the icons in the
    // other two.
    SpriteImage sheet(static_cast<int>(cols) * cw, static_cast<int>(rows.size() + 3) * ch,
        SpriteImage::Rgba(120, 110, 100));
    // Enlarges by repeating pixels: dividing by the scale maps target columns 0, 1 and 2 to source
    // column 0. Blend lets the sheet's background show through the transparent parts.
    auto put = [&](const SpriteImage& img, int cx, int cy) {
        for (int y = 0; y < img.height * scale; ++y)
            for (int x = 0; x < img.width * scale; ++x)
                sheet.Blend(cx * cw + 2 + x, cy * ch + 2 + y, img.get(x / scale, y / scale));
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            put(*SpriteLibrary::Get(rows[r][c]), static_cast<int>(c), static_cast<int>(r));
    // The hero dressed, in three views and a few frames.
    int c = 0;
    for (int view : { 0, 1, 2 })
        for (const char* a : { "idle/0", "walk/0", "slash1h/0", "slash1h/1", "shotbow/1" }) {
            const std::string frame = "/" + std::to_string(view) + "/" + a;
            // A copy, so that laying the gear over it leaves the library's own picture as it was.
            SpriteImage dressed = *SpriteLibrary::Get("battle/hero" + frame);
            // The order of the list is the order of the layers: each piece is blended over those
            // before it, with the sword on top.
            for (const std::string& g : gear) {
                const auto layer = SpriteLibrary::Get(g + frame);
                for (int y = 0; y < dressed.height; ++y)
                    for (int x = 0; x < dressed.width; ++x)
                        dressed.Blend(x, y, layer->get(x, y));
            }
            put(dressed, c++, static_cast<int>(rows.size()));
        }
    c = 0;
    for (const char* n : { "hud/skill/0", "hud/skill/1", "hud/skill/2", "hud/skill/3", "hud/skill/4",
             "hud/skill/5", "hud/skill/6", "hud/skill/7", "hud/skill/8", "hud/skill/9", "hud/skill/10",
             "items/icon/SwordEpic1", "items/icon/BowRare2", "hud/icon/gold", "hud/icon/gems",
             "hud/icon/spareParts", "hud/icon/essence" }) {
        const auto img = SpriteLibrary::Get(n);
        // Icons are drawn at their own size, not enlarged, and cut off at the height of two rows
        // less 4, so a tall one cannot run past the bottom of the sheet.
        for (int y = 0; y < ch * 2 - 4 && y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                sheet.Blend(c * (IconArt::Size + 4) + x, (static_cast<int>(rows.size()) + 1) * ch + y,
                    img->get(x, y));
        ++c;
    }
    EXPECT_TRUE(SpriteLibrary::WritePng(sheet, path));
}
}
