/*
 * Puts a padlock and a seconds counter on each skill button of the attack bar and keeps them in
 * step with the game. Build makes both once, hidden, and stores them by button index; LateUpdate
 * then asks StateOf what each slot holds and CountdownText what to write. The buttons must already
 * be in the bar's specialAttack when Build runs, since it reads them from there.
 */
#include "content/battle/AttackBarMarks.h"

#include "combat/ActiveSpellManager.h"
#include "combat/AttackButtons.h"
#include "content/UIBuild.h"
#include "core/GameState.h"
#include "core/Widgets.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <string>

void AttackBarMarks::Build(GameObject* bar)
{
    AttackButtons* buttons = bar ? bar->GetComponent<AttackButtons>() : nullptr;
    if (!buttons) {
        Log::Error("AttackBarMarks: the battle has no attack bar; its slots show no locks");
        return;
    }
    auto* marks = bar->AddComponent<AttackBarMarks>();
    for (size_t k = 0; k < 4; ++k) {
        // A button missing here leaves null entries in locks and countdowns for that index.
        Image* button = buttons->specialAttack[k];
        if (!button)
            continue;
        Image* lock = UIBuild::Picture(
            button->gameObject(), "Lock", UIBuild::Layout::Fill(28), LockSprite, { 1, 1, 1, DimmedAlpha });
        lock->raycastTarget = false;
        lock->preserveAspect = true;
        lock->gameObject()->SetActive(false);
        marks->locks[k] = lock;
        // The seconds on a dark disc over the skill's picture, so that they read on any icon.
        Image* disc = UIBuild::Picture(button->gameObject(), "Cooldown", UIBuild::Layout::Fill(24),
            "battle/ui/skill", { 0, 0, 0, 0.6f });
        disc->raycastTarget = false;
        disc->gameObject()->SetActive(false);
        Text* count = UIBuild::Label(disc->gameObject(), "Seconds", UIBuild::Layout::Fill(), "", 44,
            TextAnchor::MiddleCenter, Color::White());
        count->bold = true;
        // Only the text is kept; LateUpdate reaches the disc as its parent.
        marks->countdowns[k] = count;
    }
}

AttackBarMarks::Slot AttackBarMarks::StateOf(int slot)
{
    if (slot < 1 || slot > 4)
        return Slot::Empty;
    // The lock is tested first, so a slot below its level reads Locked even with a skill in it.
    // lvlOpen counts from slot 1, skillId is indexed by the slot number itself.
    if (GameState::lvlMax < AttackButtons::lvlOpen[static_cast<size_t>(slot - 1)])
        return Slot::Locked;
    return ActiveSpellManager::skillId[static_cast<size_t>(slot)] == 0 ? Slot::Empty : Slot::Ready;
}

std::string AttackBarMarks::CountdownText(float fill, float cooldown)
{
    if (fill >= 1 || cooldown <= 0)
        return "";
    // The fill grows from 0 to 1 as the skill recovers: 0.25 of an 8 s cooldown leaves 6 s.
    const float left = (1 - std::max(fill, 0.f)) * cooldown;
    // The small subtraction keeps a rounding error from turning 6.00001 into 7; the minimum of 1
    // avoids showing 0 before the skill is ready.
    return std::to_string(std::max(1, static_cast<int>(std::ceil(left - 1e-3f))));
}

void AttackBarMarks::LateUpdate()
{
    AttackButtons* buttons = AttackButtons::instance;
    if (!buttons)
        return;
    for (size_t k = 0; k < 4; ++k) {
        Image* button = buttons->specialAttack[k];
        if (!button)
            continue;
        const Slot state = StateOf(static_cast<int>(k) + 1);
        Widgets::SetShown(locks[k], state == Slot::Locked);
        // The bar dims a locked slot itself; an empty one is dimmed here the same way.
        if (state == Slot::Empty)
            button->color.a = DimmedAlpha;
        else if (state == Slot::Ready)
            button->color.a = 1;
        // Locked and empty slots get no text, which also hides their disc below.
        const std::string count
            = state == Slot::Ready ? CountdownText(button->fillAmount, AttackButtons::fillButton[k]) : "";
        if (Text* seconds = countdowns[k]) {
            if (seconds->text != count)
                seconds->text = count;
            Widgets::SetShown(seconds->gameObject()->parent(), !count.empty());
        }
    }
}
