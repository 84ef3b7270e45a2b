/*
 * Checks the attack bar: which buttons are locked, how they refill after a press, which icons they
 * show and how the slots pulse. Build makes the whole bar by hand, and a click on a button goes to
 * the manager's StartAnim, whose cooldown the bar then shows as a filling image. The bar takes its
 * state from statics such as the highest level and the skill slots, so tests set these first and
 * then tick. Index 0 of specialAttack, BGLerp and fillButton is button 1, while imageSkill and
 * skillId count from the basic attack.
 */
#include "CombatFixture.h"
#include "core/GameState.h"

#include "combat/AttackButtons.h"
#include "core/SpriteCollector.h"

#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace {
class AttackButtonsTest : public CombatFixture {
protected:
    // Makes the sprites first, then the bar with its images. Sprite names carry their index, so a
    // test can tell from the name which icon was chosen.
    void Build()
    {
        GameObject* s = GameObject::Create("Sprites");
        auto* sprites = s->AddComponent<SpriteCollector>();
        sprites->defaultAttackImage = { Sprite { "slash" }, Sprite { "shot" } };
        for (int i = 0; i < 11; ++i)
            sprites->skillSprite.push_back(Sprite { "skill" + std::to_string(i) });
        sprites->closeSprite = Sprite { "lock" };
        sprites->invisibleSprite = Sprite { "blank" };
        GameObject* o = GameObject::Create("AttackBar");
        // The bar stays inactive until its images are all in place, so it does not start with
        // empty pointers.
        o->SetActive(false);
        bar = o->AddComponent<AttackButtons>();
        auto image = [&](const std::string& name) {
            GameObject* b = GameObject::Create(name, o);
            b->AddComponent<RectTransform>();
            // The number comes from the glows added so far: none gives id 1, three give id 4. That
            // is why the loop below must make the button before it adds the glow.
            const int id = static_cast<int>(bar->BGLerp.size()) + (name == "Basic" ? 0 : 1);
            b->AddComponent<Button>()->onClick.AddListener([id] {
                // Some tests build the bar without a manager; a click then does nothing.
                if (ActiveSpellManager::instance)
                    ActiveSpellManager::instance->StartAnim(id);
            });
            auto* img = b->AddComponent<Image>();
            img->type = Image::Type::Filled;
            return img;
        };
        bar->defaultAttackBG = image("Basic");
        for (const char* n : { "BG", "Image", "Image1" })
            GameObject::Create(n, bar->defaultAttackBG->gameObject())->AddComponent<Image>();
        bar->imageSkill[0] = GameObject::Create("Icon0", o)->AddComponent<Image>();
        for (size_t k = 0; k < 4; ++k) {
            bar->specialAttack[k] = image("Skill" + std::to_string(k + 1));
            bar->imageSkill[k + 1]
                = GameObject::Create("Icon" + std::to_string(k + 1), o)->AddComponent<Image>();
            bar->BGLerp.push_back(
                GameObject::Create("Glow" + std::to_string(k + 1), o)->AddComponent<Image>());
        }
        o->SetActive(true);
    }
    Button* ButtonOf(Image* img) { return img->gameObject()->GetComponent<Button>(); }
    AttackButtons* bar { nullptr };
};

TEST_F(AttackButtonsTest, LocksByHighestLevel)
{
    // Level 3 opens the first two buttons and leaves the last two locked. Button 2 is open but
    // holds no skill, so it looks bright, shows the blank sprite and still cannot be pressed.
    GameState::lvlMax = 3;
    Build();
    Tick(2);
    for (size_t k = 0; k < 4; ++k) {
        const bool locked = k >= 2;
        EXPECT_FLOAT_EQ(bar->specialAttack[k]->color.a, locked ? 0.35f : 1) << "button " << k + 1;
        EXPECT_FLOAT_EQ(bar->imageSkill[k + 1]->color.a, locked ? 0.35f : 1) << "button " << k + 1;
        EXPECT_EQ(ButtonOf(bar->specialAttack[k])->interactable, k == 0) << "only button 1 holds a skill";
    }
    EXPECT_EQ(bar->imageSkill[1]->sprite.name, "skill1");
    EXPECT_EQ(bar->imageSkill[2]->sprite.name, "blank");
    EXPECT_EQ(bar->imageSkill[3]->sprite.name, "blank");
    EXPECT_EQ(bar->imageSkill[0]->sprite.name, "slash");
}

TEST_F(AttackButtonsTest, RefillTimes)
{
    GameState::lvlMax = 10;
    MakeControls();
    MakeManager();
    MakePlayer(Warrior);
    // Set after MakeManager, because creating the manager loads the slots from the profile. Skill
    // 1 sits on button 2, which is index 1 in the bar's arrays.
    ActiveSpellManager::skillId = { 0, 0, 1, 0, 0 };
    Build();
    Tick(2);
    ASSERT_TRUE(ButtonOf(bar->specialAttack[1])->Click());
    EXPECT_EQ(bar->specialAttack[1]->fillAmount, 0);
    EXPECT_EQ(AttackButtons::fillButton[1], 8);
    Tick(1);
    EXPECT_FALSE(ButtonOf(bar->specialAttack[1])->Click());
    // With the tick before, this is 421 ticks, about 7 of the 8 seconds; the next 70 pass the 480
    // needed.
    Tick(60 * 7);
    EXPECT_LT(bar->specialAttack[1]->fillAmount, 1);
    EXPECT_FALSE(ButtonOf(bar->specialAttack[1])->enabled());
    Tick(70);
    EXPECT_EQ(bar->specialAttack[1]->fillAmount, 1);
    // The button comes back one frame after its image is full.
    Tick(1);
    EXPECT_TRUE(ButtonOf(bar->specialAttack[1])->enabled());

    // Clears any cast still open from the skill, which would make the basic press go unheard.
    ActiveSpellManager::isInAction = false;
    ASSERT_TRUE(ButtonOf(bar->defaultAttackBG)->Click());
    EXPECT_EQ(bar->defaultAttackBG->fillAmount, 0);
    // 33 ticks are 0.55 seconds and 38 are 0.63, on either side of the 0.6 second cooldown.
    Tick(33);
    EXPECT_LT(bar->defaultAttackBG->fillAmount, 1);
    Tick(5);
    EXPECT_EQ(bar->defaultAttackBG->fillAmount, 1);
}

TEST_F(AttackButtonsTest, ClassPicksTheBasicIcon)
{
    MakeControls();
    CombatUnit* p = MakePlayer(Archer);
    Build();
    Tick(2);
    EXPECT_EQ(bar->imageSkill[0]->sprite.name, "shot");
    // No rebuild is needed: the bar reads the class again on the next frame.
    p->curClass = Warrior;
    Tick(1);
    EXPECT_EQ(bar->imageSkill[0]->sprite.name, "slash");
}

TEST_F(AttackButtonsTest, SlotPulse)
{
    GameState::lvlMax = 3;
    ActiveSpellManager::skillId = { 0, 1, 3, 0, 0 };
    Build();
    Tick(2);
    // The pulse lights the glows of the two buttons open at level 3 and dims the basic attack to a
    // quarter.
    bar->LerpBG(1);
    EXPECT_TRUE(AttackButtons::isLerpBG);
    EXPECT_TRUE(bar->BGLerp[0]->gameObject()->activeSelf());
    EXPECT_TRUE(bar->BGLerp[1]->gameObject()->activeSelf());
    EXPECT_FALSE(bar->BGLerp[2]->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(
        bar->defaultAttackBG->gameObject()->FindChild("Image1")->GetComponent<Image>()->color.a, 0.25f);
    Tick(30);
    // Red stays full while green and blue drop together, so the glow moves between white and red.
    const Color c = bar->BGLerp[0]->color;
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, c.b);
    EXPECT_LT(c.g, 1);
    bar->LerpBG(0);
    EXPECT_FALSE(AttackButtons::isLerpBG);
    EXPECT_FALSE(bar->BGLerp[0]->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(bar->defaultAttackBG->gameObject()->FindChild("BG")->GetComponent<Image>()->color.a, 1);
}
}
