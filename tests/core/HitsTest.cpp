/*
 * Checks the short texts that rise and fade over a point in the world. AddHit takes a hidden
 * object from a fixed pool, the object then moves and fades with each frame, and it hides itself
 * at the end so that a later text can use it. The fixture supplies the camera, the icon source and
 * the pool; without a pool or a camera AddHit drops the text. Tests advance time in fixed frames
 * and look at the shared list from Hits::Sample.
 */
#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/hud/HitsPoolContent.h"
#include "core/Hits.h"
#include "core/HitsComponent.h"
#include "core/HitsPool.h"
#include "core/SpriteCollector.h"

#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <gtest/gtest.h>

namespace {
// At sixty frames a second, a lifetime converts directly to a number of ticks: 1.5 seconds is 90
// frames.
constexpr float Frame = 1.f / 60.f;
const Color Red { 1, 0, 0, 1 };

class HitsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // With the camera at z = -10, points with a lower z count as behind it, and the origin is
        // in view.
        cam->transform().SetPosition(Vector3 { 0, 0, -10 });
        camera = cam->AddComponent<Camera>();
        GameObject* sprites = GameObject::Create("SpriteCollector");
        collector = sprites->AddComponent<SpriteCollector>();
        // Each sprite has its own name, so comparing names shows which list and which slot an icon
        // came from.
        collector->spritesForHits = { { "coin" }, { "potion" }, { "parts" } };
        collector->spritesEquip = { { "helmet" }, { "armor" }, { "shield" }, { "weapon" } };
        collector->spriteRune = { { "rare" }, { "epic" }, { "legendary" } };
        collector->spriteRuneUpgrade = { "upgrade" };
        pool = HitsPoolContent::BuildPool();
    }

    static int Showing()
    {
        int n = 0;
        for (HitsComponent* h : Hits::Sample())
            n += h->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }

    // Returns the last showing text in pool order, which is the newest one only while objects are
    // taken from the front without gaps. It gives null when nothing is showing.
    static HitsComponent* Last()
    {
        HitsComponent* last = nullptr;
        for (HitsComponent* h : Hits::Sample())
            if (h->gameObject()->activeSelf())
                last = h;
        return last;
    }

    static Sprite Icon(HitsComponent* h) { return h->coinObj->GetComponent<Image>()->sprite; }

    Camera* camera { nullptr };
    SpriteCollector* collector { nullptr };
    GameObject* pool { nullptr };
};
}

TEST_F(HitsTest, ThePoolPreparesFiftyHiddenTexts)
{
    ASSERT_EQ(Hits::Sample().size(), 50u);
    for (HitsComponent* h : Hits::Sample()) {
        EXPECT_FALSE(h->gameObject()->activeSelf());
        EXPECT_EQ(h->gameObject()->parent(), pool);
        EXPECT_EQ(h->gameObject()->transform().localScale().x, 1.f);
        EXPECT_EQ(h->speed, 100.f);
    }
}

TEST_F(HitsTest, TheFiftyFirstTextIsDropped)
{
    for (int i = 0; i < 50; ++i)
        Hits::AddHit({ 0, 0, 0 }, std::to_string(i), Red, 1, "");
    EXPECT_EQ(Showing(), 50);
    HitsComponent* first = Hits::Sample()[0];
    Hits::AddHit({ 1, 1, 0 }, "dropped", Red, 1, "");
    EXPECT_EQ(Showing(), 50);
    for (HitsComponent* h : Hits::Sample())
        EXPECT_NE(h->getText()->text, "dropped");
    // A full pool refuses the new text and does not take over the oldest one.
    EXPECT_EQ(first->getText()->text, "0");

    // Once a text is over its object takes the next one.
    Tick(62, Frame);
    // One second is 60 frames; the two extra allow for rounding in the summed time.
    EXPECT_EQ(Showing(), 0);
    Hits::AddHit({ 0, 0, 0 }, "again", Red, 1, "");
    EXPECT_EQ(Showing(), 1);
}

TEST_F(HitsTest, ATextBehindTheCameraTakesNoPoolObject)
{
    Hits::AddHit({ 0, 0, -11 }, "behind", Red, 1, "");
    EXPECT_EQ(Showing(), 0);
    // A point level with the camera, at z = -10, is not yet behind it; -10.5 is.
    EXPECT_TRUE(Hits::IsBehind({ 3, 2, -10.5f }));
    EXPECT_FALSE(Hits::IsBehind({ 3, 2, -10 }));
    EXPECT_FALSE(Hits::IsBehind({ 3, 2, 5 }));
    Hits::AddHit({ 0, 0, 0 }, "front", Red, 1, "");
    EXPECT_EQ(Showing(), 1);
    EXPECT_EQ(Hits::Sample()[0]->getText()->text, "front");
}

TEST_F(HitsTest, ATextRisesAHundredAndFiftyAndFadesOutOverOneAndAHalfSeconds)
{
    const Vector3 at { 2, 1, 0 };
    Hits::AddHit(at, "-37", Red, 1.5f, "");
    HitsComponent* h = Hits::Sample()[0];
    EXPECT_EQ(h->getText()->text, "-37");
    // The target of the fade keeps the text's colour and only drops the alpha, so the text does
    // not darken on its way out.
    EXPECT_EQ(h->clear, (Color { 1, 0, 0, 0 }));
    EXPECT_EQ(h->lifeTime, 1.5f);

    Vector3 s = camera->WorldToScreenPoint(at);
    float lastRise = 0, lastAlpha = 1;
    int frames = 0;
    // The cap ends the loop if the text never hides, and the frame count below then fails.
    while (h->gameObject()->activeSelf() && frames < 200) {
        Tick(1, Frame);
        ++frames;
        // On the frame in which the text hides, its placement is already reset, so it would break
        // the rising check.
        if (h->gameObject()->activeSelf()) {
            Vector2 p = h->ScreenPlacement();
            EXPECT_NEAR(p.x, s.x, 0.01f);
            EXPECT_GT(p.y - s.y, lastRise) << "frame " << frames;
            EXPECT_LT(h->getText()->color.a, lastAlpha + 1e-6f);
            EXPECT_EQ(h->getText()->color.r, 1.f);
            lastRise = p.y - s.y;
            lastAlpha = h->getText()->color.a;
        }
    }
    EXPECT_NEAR(frames, 90, 1);
    // 100 a second for 1.5 seconds gives 150. The last visible frame may come one step before the
    // end, so the tolerance allows one frame of rise, about 1.67.
    EXPECT_NEAR(lastRise, 150.f, 100.f * Frame + 0.01f);
    EXPECT_LT(lastAlpha, 1.f / 90 + 1e-4f);
    EXPECT_GE(lastAlpha, 0.f);
    // Freed: back at zero, transparent as it left.
    EXPECT_NEAR(h->getText()->color.a, 0.f, 1.f / 90 + 1e-4f);
    // The object will be reused, and leftover time or height would make its next text start
    // partway up.
    EXPECT_EQ(h->curTime, 0.f);
    EXPECT_EQ(h->upPosition, (Vector2 {}));
    EXPECT_EQ(h->getTransform()->anchoredPosition, (Vector2 {}));
}

TEST_F(HitsTest, TheTextFollowsItsWorldPointAsTheCameraMoves)
{
    Hits::AddHit({ 0, 0, 0 }, "5", Red, 2, "");
    HitsComponent* h = Hits::Sample()[0];
    Tick(1, Frame);
    Vector2 before = h->ScreenPlacement();
    camera->gameObject()->transform().SetPosition(Vector3 { 1, 0, -10 });
    Tick(1, Frame);
    // An orthographic view covers twice its size in world units over the screen height. Moving the
    // camera one unit to the right shifts the text left by this many pixels.
    float pixelsPerUnit = Screen::height() / (2 * camera->orthographicSize);
    EXPECT_NEAR(h->ScreenPlacement().x, before.x - pixelsPerUnit, 0.01f);
}

TEST_F(HitsTest, IconsByKind)
{
    struct Case {
        const char* kind;
        const char* sprite;
    };
    const Case cases[] = {
        { "coin", "coin" },
        { "healthPotion", "potion" },
        { "spareParts", "parts" },
        { "Helmet", "helmet" },
        { "Armor", "armor" },
        { "Shield", "shield" },
        { "Weapon", "weapon" },
        { "Rune0", "rare" },
        { "Rune1", "epic" },
        { "Rune2", "legendary" },
        { "RuneUpgrade", "upgrade" },
    };
    // No time passes between the cases, so the texts pile up and each one takes the next pool
    // object; that is why Last finds the right one.
    for (const auto& c : cases) {
        Hits::AddHit({ 0, 0, 0 }, "+1", Color::White(), 1, c.kind);
        HitsComponent* h = Last();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->coinObj->activeSelf()) << c.kind;
        EXPECT_EQ(Icon(h).name, c.sprite) << c.kind;
        EXPECT_EQ(h->type, c.kind);
    }

    // An unknown kind shows the icon it had; no kind shows none.
    Tick(70, Frame);
    // After 70 frames the one-second texts are over, so the first pool object is free and serves
    // all three texts that follow. Its old icon is what the unknown kind must keep.
    Hits::AddHit({ 0, 0, 0 }, "x", Color::White(), 1, "Rune1");
    HitsComponent* h = Hits::Sample()[0];
    Tick(70, Frame);
    Hits::AddHit({ 0, 0, 0 }, "y", Color::White(), 1, "Trinket");
    EXPECT_EQ(Hits::Sample()[0], h);
    EXPECT_TRUE(h->coinObj->activeSelf());
    EXPECT_EQ(Icon(h).name, "epic");
    Tick(70, Frame);
    Hits::AddHit({ 0, 0, 0 }, "z", Color::White(), 1, "");
    EXPECT_FALSE(h->coinObj->activeSelf());
}

TEST_F(HitsTest, TheIconFadesWithTheText)
{
    Hits::AddHit({ 0, 0, 0 }, "+10", { 1, 0.92156863f, 0.015686275f, 1 }, 1, "coin");
    HitsComponent* h = Hits::Sample()[0];
    Tick(31, Frame);
    float alpha = h->getText()->color.a;
    // 31 of 60 frames leave an alpha of about 0.48; the tolerance covers roughly one frame.
    EXPECT_NEAR(alpha, 0.5f, 0.02f);
    // The icon takes only the alpha from the text. Its own colour stays white, so the yellow does
    // not tint the sprite.
    EXPECT_EQ(h->coinObj->GetComponent<Image>()->color, (Color { 1, 1, 1, alpha }));
    EXPECT_NEAR(h->getText()->color.g, 0.92156863f, 1e-6f);
}

TEST_F(HitsTest, NoObjectIsCreatedOrDestroyedWhileTextsRun)
{
    // One frame passes before counting, so anything the setup still creates belongs to the
    // baseline.
    Tick(1, Frame);
    size_t objects = AllWorldObjects().size();
    for (int frame = 0; frame < 300; ++frame) {
        // Five texts a frame, each lasting 42 frames, ask for about 210 objects at once. The pool
        // of fifty therefore runs full, and dropped texts are covered along with reuse.
        for (int k = 0; k < 5; ++k)
            Hits::AddHit({ static_cast<float>(k), 0, 0 }, "12", Red, 0.7f, k % 2 ? "coin" : "");
        Tick(1, Frame);
    }
    EXPECT_EQ(AllWorldObjects().size(), objects);
    EXPECT_EQ(Hits::Sample().size(), 50u);
}

TEST_F(HitsTest, WithoutAPoolOrACameraTextsAreDropped)
{
    Destroy(pool);
    // Destroy only marks the object, so the pool is gone after this tick and not before it.
    Tick(1, Frame);
    EXPECT_TRUE(Hits::Sample().empty());
    Hits::AddHit({ 0, 0, 0 }, "1", Red, 1, "");

    pool = HitsPoolContent::BuildPool();
    Destroy(camera->gameObject());
    Tick(1, Frame);
    Hits::AddHit({ 0, 0, 0 }, "1", Red, 1, "");
    EXPECT_EQ(Showing(), 0);
}

TEST_F(HitsTest, TheBattleSceneBringsItsOwnPoolAndTheHubNone)
{
    SceneManager::LoadSceneImmediate("SampleScene");
    ASSERT_EQ(Hits::Sample().size(), 50u);
    EXPECT_NE(Hits::Sample()[0]->gameObject()->parent(), pool) << "the test's pool went with its scene";
    SceneManager::LoadSceneImmediate("Hub");
    // The list must be empty once the scene holding the pool has gone, or it would hold pointers
    // to destroyed objects.
    EXPECT_TRUE(Hits::Sample().empty());
}

namespace {
// The screen boxes of the showing texts, a text's width and line apart at most.
bool AnyTwoCover(float width, float line)
{
    std::vector<Vector2> at;
    for (HitsComponent* h : Hits::Sample())
        if (h->gameObject()->activeSelf())
            at.push_back(h->ScreenPlacement());
    // Visits each pair once. Two texts cover each other only if they are too close both sideways
    // and in height, and the one pixel taken off allows for rounding when they sit exactly a width
    // or a line apart.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
            if (std::fabs(at[i].x - at[j].x) < width - 1 && std::fabs(at[i].y - at[j].y) < line - 1)
                return true;
    return false;
}
}

TEST_F(HitsTest, TextsAtOnePlaceSpreadInsteadOfStacking)
{
    // The spread distances are multiplied by the canvas scale because the placements they are
    // compared with are in screen pixels.
    const float scale = pool->GetComponent<RectTransform>()->GetCanvas()->ScaleFactor();
    const float width = Hits::SpreadWidth * scale, line = Hits::SpreadLine * scale;
    // Four hits on one unit in one frame, then two more while the first ones rise.
    for (int i = 0; i < 4; ++i)
        Hits::AddHit({ 1, 1, 0 }, "-" + std::to_string(10 + i), Red, 1.5f, "");
    Tick(1, Frame);
    EXPECT_FALSE(AnyTwoCover(width, line)) << "four at once";
    Tick(18, Frame);
    // The first four have risen about 30 by now, so the new text starts below them but still close
    // enough to collide.
    Hits::AddHit({ 1, 1, 0 }, "-20", Red, 1.5f, "");
    Tick(12, Frame);
    // The point is slightly off to the side, which checks that nearness on the screen counts and
    // not just an equal world point.
    Hits::AddHit({ 1.1f, 1, 0 }, "-21", Red, 1.5f, "");
    Tick(1, Frame);
    EXPECT_FALSE(AnyTwoCover(width, line)) << "later ones among the rising";
    // A text alone at another place keeps to its point.
    Tick(120, Frame);
    // Two seconds have passed and the earlier texts are over, so nothing may push this one
    // sideways. Only x is compared below, because the text is already rising.
    Hits::AddHit({ -3, 0, 0 }, "-5", Red, 1.5f, "");
    Tick(1, Frame);
    const Vector3 s = camera->WorldToScreenPoint({ -3, 0, 0 });
    EXPECT_NEAR(Last()->ScreenPlacement().x, s.x, 0.01f);
}
