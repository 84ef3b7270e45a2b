/*
 * Checks the purely visual components. The two colour cycles are tested first as plain functions
 * of time, then as components that must show the same colour at the game clock's time. The picture
 * choosers are tested on full lists and on what they do when a picture is missing, where they must
 * log a message and carry on.
 */
#include "EngineTest.h"

#include "core/BGChange.h"
#include "core/ColorText.h"
#include "core/ImageColorLerp.h"
#include "core/SpriteCollector.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <set>

namespace {
class CosmeticsTest : public EngineTest { };

// Compares channel by channel with a small tolerance for float rounding; t serves only to name the
// failing moment.
void ExpectColor(Color got, Color want, float t)
{
    EXPECT_NEAR(got.r, want.r, 1e-4f) << "t " << t;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << "t " << t;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << "t " << t;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << "t " << t;
}
}

TEST_F(CosmeticsTest, ColorTextGlowsGoldAndBackEveryFourSeconds)
{
    const Color gold = ColorText::Glow;
    // Blends from white at f = 0 to the glow colour at f = 1, with red and alpha held at 1.
    auto mix = [&](float f) { return Color { 1, 1 + (gold.g - 1) * f, 1 + (gold.b - 1) * f, 1 }; };
    struct Case {
        float t;
        float f;
    };
    // The cycle rises for one second, holds gold until second 3 and falls back by second 4. So
    // 3.25 gives 0.75, and 4.5 repeats 0.5.
    for (const Case c : { Case { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 }, { 1.5f, 1 }, { 2, 1 }, { 2.5f, 1 }, { 3.25f, 0.75f },
             { 4, 0 }, { 4.5f, 0.5f } })
        ExpectColor(ColorText::At(c.t), mix(c.f), c.t);
}

TEST_F(CosmeticsTest, ImageColorLerpPulsesWhiteToRed)
{
    struct Case {
        float t;
        float f;
    };
    // Up in one second and down in the next: 1.5 is halfway back at 0.5, and 2.75 is in the second
    // rise at 0.75.
    for (const Case c : { Case { 0, 0 }, { 0.25f, 0.25f }, { 1, 1 }, { 1.5f, 0.5f }, { 2, 0 }, { 2.75f, 0.75f } })
        ExpectColor(ImageColorLerp::At(c.t), { 1, 1 - c.f, 1 - c.f, 1 }, c.t);
}

TEST_F(CosmeticsTest, ComponentsFollowTheGameClock)
{
    GameObject* o = GameObject::Create("Glow");
    auto* text = o->AddComponent<Text>();
    auto* image = o->AddComponent<Image>();
    o->AddComponent<ColorText>();
    o->AddComponent<ImageColorLerp>();
    // Thirty frames of a sixtieth make about half a second, a moment when both colours are away
    // from their starting white.
    Tick(30, 1.f / 60.f);
    ExpectColor(text->color, ColorText::At(Time::time()), Time::time());
    ExpectColor(image->color, ImageColorLerp::At(Time::time()), Time::time());
    EXPECT_GT(Time::time(), 0.4f);
}

TEST_F(CosmeticsTest, BGChangePicksOneOfItsPictures)
{
    const std::vector<Sprite> pictures { { "hud/bg/0" }, { "hud/bg/1" }, { "hud/bg/2" } };
    std::set<std::string> seen;
    // A fixed seed makes the 40 picks repeat from run to run, so the test cannot fail by chance.
    Random::InitState(5);
    for (int i = 0; i < 40; ++i) {
        GameObject* o = GameObject::Create("Backdrop");
        // Kept inactive while it is put together, so the picture list is filled before the object
        // becomes active.
        o->SetActive(false);
        auto* image = o->AddComponent<Image>();
        o->AddComponent<BGChange>()->BGs = pictures;
        o->SetActive(true);
        seen.insert(image->sprite.name);
    }
    EXPECT_EQ(seen, (std::set<std::string> { "hud/bg/0", "hud/bg/1", "hud/bg/2" }));

    Log::ClearLines();
    GameObject* bare = GameObject::Create("Bare");
    bare->SetActive(false);
    auto* image = bare->AddComponent<Image>();
    // With an empty list this picture must stay as it was.
    image->sprite = { "ui/backdrop" };
    bare->AddComponent<BGChange>();
    bare->SetActive(true);
    EXPECT_EQ(image->sprite.name, "ui/backdrop");
    EXPECT_TRUE(Log::Contains("BGChange: object \"Bare\" has no pictures"));
}

TEST_F(CosmeticsTest, SpriteCollectorAnswersAMissingPictureWithAnEmptyOne)
{
    const std::vector<Sprite> runes { { "hud/rune/rare" }, { "hud/rune/epic" } };
    EXPECT_EQ(SpriteCollector::At(runes, 1, "spriteRune").name, "hud/rune/epic");
    // Index 2 is the first one past a list of two; it and the negative index must both be caught
    // before the list is read.
    EXPECT_TRUE(SpriteCollector::At(runes, 2, "spriteRune").empty());
    EXPECT_TRUE(SpriteCollector::At(runes, -1, "spriteRune").empty());
    EXPECT_TRUE(Log::Contains("SpriteCollector: spriteRune has no picture 2 (it holds 2)"));
}
