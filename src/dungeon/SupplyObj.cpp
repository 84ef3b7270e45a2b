/*
 * Runs the healing potion button: Update shows the potion count and the cooldown, and SupplyHP
 * spends a potion to heal the player. Both share timerHP, which SupplyHP sets to CDHP and Update
 * counts down.
 */
#include "dungeon/SupplyObj.h"

#include "combat/CombatUnit.h"
#include "core/Hits.h"
#include "core/VT.h"
#include "dungeon/CoinScript.h"
#include "items/Inventory.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UI.h"

void SupplyObj::FindCharacter()
{
    // The tag search runs only while no live player is held, which also picks up a new player
    // after the old one is destroyed.
    if (!Character || Character->destroyed())
        Character = GameObject::FindWithTag("Player");
}

void SupplyObj::Start() { FindCharacter(); }

void SupplyObj::Update()
{
    FindCharacter();
    const int potions = Inventory::CountItem(Potion);
    if (timerHP <= 0) {
        if (HPImage)
            HPImage->color = Color { 1, 1, 1, 1 };
        if (healthPotionObj)
            healthPotionObj->interactable = potions > 0;
    } else {
        if (HPImage)
            HPImage->color = Color { 1, 1, 1, 0.4f };
        // The button stays off in the frame that brings the timer to zero; the next Update enables
        // it if potions remain.
        timerHP -= Time::deltaTime();
        if (healthPotionObj)
            healthPotionObj->interactable = false;
    }
    if (HpCountText)
        HpCountText->text = CoinScript::WholeText(static_cast<float>(potions));
    if (timerText)
        timerText->text = CoinScript::WholeText(timerHP);
}

void SupplyObj::SupplyHP()
{
    FindCharacter();
    auto* unit = Character ? Character->GetComponent<CombatUnit>() : nullptr;
    // The button is usable only then; a press that comes anyway changes nothing.
    if (!unit || timerHP > 0 || Inventory::CountItem(Potion) <= 0)
        return;
    const float heal = HealShare * unit->StartHealth;
    unit->curHealth += heal;
    Hits::AddHit(Character->transform().position(), "+" + VT::StringTransformation(heal), Color { 0, 1, 0, 1 }, 1.5f, "");
    Inventory::UseItem(Potion, 1);
    // From here the timer check above refuses further presses until Update has counted it down.
    timerHP = CDHP;
}
