/*
 * Shows and refills the attack bar. A cast in ActiveSpellManager empties a button's image and sets
 * its refill time in fillButton; Update fills the image again and enables the button once it is
 * full. The end-of-frame hook picks icons from the current skill slots and decides which skill
 * buttons are interactable, and LerpBG relies on that result to choose the slots it highlights.
 * The alpha of an icon doubles as its lock mark between SetColorSkillButton and GetIcon.
 */
#include "combat/AttackButtons.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "core/GameState.h"
#include "core/Scenes.h"
#include "core/SpriteCollector.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <cmath>

AttackButtons::Statics AttackButtons::statics;
const bool AttackButtons::resetRegistered = ProcessState::Register("AttackButtons", [] { statics = {}; });

namespace {
Button* ButtonOf(Image* image)
{
    return image ? image->gameObject()->GetComponent<Button>() : nullptr;
}

void SetAlpha(GameObject* o, float a)
{
    if (!o)
        return;
    if (auto* img = o->GetComponent<Image>())
        img->color.a = a;
}
}

void AttackButtons::Awake()
{
    instance = this;
    // Highlights stay hidden until LerpBG(1) shows them.
    for (Image* bg : BGLerp)
        if (bg)
            bg->gameObject()->SetActive(false);
    endOfFrameHook = World::Get().AddEndOfFrameHook([this] { GetIcon(); });
}

void AttackButtons::OnDestroy()
{
    // The hook holds a pointer to this object and must not outlive it.
    World::Get().RemoveEndOfFrameHook(endOfFrameHook);
    if (instance == this)
        instance = nullptr;
}

void AttackButtons::Start()
{
    if (GameObject* p = GameObject::FindWithTag("Player"))
        Character = p->GetComponent<CombatUnit>();
    // Starts full, so the basic attack can be pressed at once.
    if (defaultAttackBG)
        defaultAttackBG->fillAmount = 1;
    SetColorSkillButton();
}

// Compares progress with lvlOpen: at lvlMax 3 the thresholds 0, 2, 4 and 5 leave buttons 1 and 2
// open and 3 and 4 locked. The faded alpha matters beyond looks, since GetIcon treats an icon
// below 1 as locked.
void AttackButtons::SetColorSkillButton()
{
    for (size_t k = 0; k < 4; ++k) {
        const bool locked = GameState::lvlMax < lvlOpen[k];
        const Color c = locked ? Color { 1, 1, 1, LockedAlpha } : Color::White();
        if (specialAttack[k])
            specialAttack[k]->color = c;
        if (Image* icon = imageSkill[k + 1]) {
            icon->color = c;
            if (locked && SpriteCollector::instance)
                icon->sprite = SpriteCollector::instance->closeSprite;
        }
    }
}

float AttackButtons::PulseAmount() const
{
    // Ping-pong of the time between 0 and 1, over 2 s.
    const float t = std::fmod(Time::time(), 2.f);
    // Rises for one second and falls for the next: 0.5 s gives 0.5, 1 s gives 1, 1.5 s gives 0.5
    // again.
    return t <= 1 ? t : 2 - t;
}

void AttackButtons::Update()
{
    // Progress may change outside the battle scene, so the locks are refreshed there on each
    // frame.
    if (SceneManager::ActiveSceneName() != Scenes::SampleScene)
        SetColorSkillButton();
    if (isLerpBG) {
        const float a = PulseAmount();
        for (Image* bg : BGLerp)
            if (bg)
                bg->color = { 1, 1 - a, 1 - a, 1 };
    }
    const float dt = Time::deltaTime();
    if (defaultAttackBG) {
        // Tested before this frame's refill, so a button that fills up now becomes enabled on the
        // next Update.
        if (Button* b = ButtonOf(defaultAttackBG))
            b->SetEnabled(defaultAttackBG->fillAmount >= 1);
        const float cd = ActiveSpellManager::specialCD[0];
        // The share added is frame time over cooldown: 0.5 s of a 2 s cooldown adds 0.25. The cd
        // test avoids a division by zero.
        if (defaultAttackBG->fillAmount <= 1 && cd > 0)
            defaultAttackBG->fillAmount = Mathf::Clamp01(defaultAttackBG->fillAmount + dt / cd);
    }
    for (size_t k = 0; k < 4; ++k) {
        Image* img = specialAttack[k];
        if (!img)
            continue;
        if (Button* b = ButtonOf(img))
            b->SetEnabled(img->fillAmount >= 1);
        if (img->fillAmount <= 1) {
            // A button never cast has no refill time: it stays full.
            if (fillButton[k] > 0)
                img->fillAmount = Mathf::Clamp01(img->fillAmount + dt / fillButton[k]);
            else
                img->fillAmount = 1;
        }
    }
}

void AttackButtons::GetIcon()
{
    SpriteCollector* sprites = SpriteCollector::instance;
    if (!sprites)
        return;
    const bool archer = Character && Character->curClass == Archer;
    // Entry 0 of the shared sprite list is replaced by the class's own attack image, so this must
    // come before the icons below are read from the list.
    if (!sprites->skillSprite.empty())
        sprites->skillSprite[0]
            = SpriteCollector::At(sprites->defaultAttackImage, archer ? 1 : 0, "defaultAttackImage");
    if (imageSkill[0])
        imageSkill[0]->sprite
            = SpriteCollector::At(sprites->skillSprite, ActiveSpellManager::skillId[0], "skillSprite");
    for (size_t i = 1; i <= 4; ++i) {
        Image* icon = imageSkill[i];
        if (!icon)
            continue;
        Button* button = ButtonOf(specialAttack[i - 1]);
        const int id = ActiveSpellManager::skillId[i];
        // Skill 0 is the basic attack; in a skill slot it counts as empty, so the icon is hidden
        // and the button cannot be used.
        if (icon->color.a >= 1 && id != 0) {
            icon->sprite = SpriteCollector::At(sprites->skillSprite, id, "skillSprite");
            if (button)
                button->interactable = true;
        } else {
            icon->sprite = sprites->invisibleSprite;
            if (button)
                button->interactable = false;
        }
    }
}

// 1 starts the highlight and 0 ends it; other values change nothing. Update keeps the pulse going
// in between.
void AttackButtons::LerpBG(int id)
{
    GameObject* basic = defaultAttackBG ? defaultAttackBG->gameObject() : nullptr;
    // SetAlpha ignores null, so a button lacking one of these children is still handled.
    auto dimBasic = [basic](float a) {
        if (!basic)
            return;
        for (const char* n : { "BG", "Image", "Image1" })
            SetAlpha(basic->FindChild(n), a);
    };
    if (id == 1) {
        isLerpBG = true;
        const float a = PulseAmount();
        for (size_t k = 0; k < BGLerp.size(); ++k) {
            Image* bg = BGLerp[k];
            if (!bg)
                continue;
            // BGLerp may hold more than four images; those beyond the fourth have no button and
            // are not shown here.
            Image* img = k < 4 ? specialAttack[k] : nullptr;
            Button* b = ButtonOf(img);
            const bool unlocked = k < 4 && GameState::lvlMax >= lvlOpen[k];
            // Being unlocked is not enough: GetIcon must also have found a skill in the slot.
            if (unlocked && b && b->interactable) {
                bg->gameObject()->SetActive(true);
                bg->color = { 1, 1 - a, 1 - a, 1 };
            }
        }
        dimBasic(DimmedAlpha);
    } else if (id == 0) {
        isLerpBG = false;
        for (Image* bg : BGLerp)
            if (bg)
                bg->gameObject()->SetActive(false);
        dimBasic(1);
    }
}
