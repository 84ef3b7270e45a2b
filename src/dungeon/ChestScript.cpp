/*
 * Rolls a chest's luck when it starts and pays it out when the player touches it. Start fixes the
 * four rolls and the look, Update flies a final chest to finalChestCoord and works out isGrounded,
 * and the trigger leads through ChestOpen to the ordinary or the final payout. Both payouts write
 * to the stage ledger, show floating texts and end in AfterOpen. isOpen keeps a second touch from
 * paying again.
 */
#include "dungeon/ChestScript.h"

#include "core/Currency.h"
#include "core/GameState.h"
#include "core/Hits.h"
#include "core/SoundManager.h"
#include "items/Inventory.h"
#include "items/ItemList.h"
#include "items/ProbabilityArmor.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/Time.h"

ChestScript::Statics ChestScript::statics;
const bool ChestScript::resetRegistered = ProcessState::Register("ChestScript", [] { statics = {}; });

namespace {
const Color kGold { 1, 0.92156863f, 0.015686275f, 1 };
const Color kBlue { 0, 0, 1, 1 };
const Color kGreen { 0, 1, 0, 1 };
const Color kWhite { 1, 1, 1, 1 };
}

void ChestScript::Awake()
{
    live.push_back(this);
}

void ChestScript::OnDestroy()
{
    std::erase(live, this);
}

void ChestScript::Start()
{
    // The upper bound of the integer range is exclusive, so a test such as "<= 30" is a 30 percent
    // chance.
    chance = Random::Range(1, 101);
    chanceRune = Random::Range(1, 101);
    chanceParts = Random::Range(1, 101);
    curRuneChance = Random::Range(1, 101);
    isOpen = false;
    const Vector3 p = transform().position();
    transform().SetPosition(Vector3 { p.x, p.y, Depth });
    if (effectFinal)
        effectFinal->SetActive(finalChest);
    if (effect)
        effect->SetActive(!finalChest);
    if (auto* r = finalChest ? GetComponent<SpriteRenderer>() : nullptr)
        r->sprite = finalClosedChest;
}

void ChestScript::Update()
{
    if (finalChest) {
        const Vector3 p = transform().position();
        // The target is read anew every frame, so another enemy death while the chest is falling
        // redirects it.
        const Vector3 target { finalChestCoord.x, finalChestCoord.y, FinalDepth };
        const float step = FallSpeed * Time::deltaTime();
        const Vector3 d = target - p;
        const float dist = d.magnitude();
        // The last step lands exactly on the target instead of overshooting, which the equality
        // test for isGrounded relies on. At 0.02 seconds a frame the step is 0.28 units.
        transform().SetPosition(dist <= step || dist == 0 ? target : p + d * (step / dist));
    }
    isGrounded = transform().position().y == finalChestCoord.y;
}

void ChestScript::OnTriggerEnter2D(Collider2D& other)
{
    if (other.gameObject()->CompareTag("Player"))
        ChestOpen();
}

// The index must be 0, 1 or 2; it is not checked.
Vector3 ChestScript::At(int i) const
{
    return transform().position() + point[static_cast<size_t>(i)];
}

void ChestScript::ChestOpen()
{
    if (isOpen)
        return;
    if (finalChest) {
        // A touch while the chest still falls does nothing; the player steps out and in again.
        if (!isGrounded)
            return;
        OpenFinal();
    } else {
        OpenOrdinary();
    }
}

void ChestScript::OpenOrdinary()
{
    if (auto* r = GetComponent<SpriteRenderer>())
        r->sprite = openChest;
    isOpen = true;
    if (chance <= 30) {
        Inventory::AddItem("HealthPotion", 1);
        Hits::AddHit(At(2), "+1", kGreen, 2, "healthPotion");
    }
    auto runeUpgrades = [this](int n) {
        ItemList::runeUpgradeList += n;
        Hits::AddHit(At(0), "+" + std::to_string(n), kBlue, 1.7f, "RuneUpgrade");
    };
    // One roll decides twice. At 35 the chest gives 1 or 2 parts, perhaps 2 to 4 upgrades, and
    // surely 1 to 3 more. At 20 the last portion is missing, so there may be no upgrades at all.
    // Above 40 there are 1 to 3 upgrades and no parts.
    if (chanceParts <= 40) {
        const int parts = Random::Range(1, 3);
        ItemList::sparePartsList += parts;
        Hits::AddHit(At(1), "+" + std::to_string(parts), kGold, 2, "spareParts");
        if (Random::Range(0, 2) == 1)
            runeUpgrades(Random::Range(2, 5));
        if (chanceParts > 30)
            runeUpgrades(Random::Range(1, 4));
    } else {
        runeUpgrades(Random::Range(1, 4));
    }
    if (effect)
        effect->SetActive(false);
    AfterOpen();
}

void ChestScript::OpenFinal()
{
    isOpen = true;
    if (GameState::isActiveRune[2]) {
        static const char* const types[5] = { "Helmet", "Armor", "Shield", "Sword", "Bow" };
        ProbabilityArmor::ArmorAsReward(types[Random::Range(0, 5)], "Legendary", false);
    } else {
        ProbabilityArmor::FinalReward(GameState::lvlGeneral);
    }
    // A rune drops in 23 of 100 cases. The second roll picks its kind, highest threshold first: 90
    // to 100 is legendary, 66 to 89 epic, and anything lower rare.
    if (chanceRune <= 23) {
        int id = 0;
        const char* text = "Rare Rune";
        if (curRuneChance >= 90) {
            id = 2;
            text = "Legendary Rune";
        } else if (curRuneChance >= 66) {
            id = 1;
            text = "Epic Rune";
        }
        Currency::PlusRune(id, 1, true);
        Hits::AddHit(At(1), text, kWhite, 2, "Rune" + std::to_string(id));
    }
    const int upgrades = Random::Range(5, 10);
    ItemList::runeUpgradeList += upgrades;
    Hits::AddHit(At(2), "+" + std::to_string(upgrades), kBlue, 1.7f, "RuneUpgrade");
    if (auto* r = GetComponent<SpriteRenderer>())
        r->sprite = finalOpenChest;
    if (effectFinal)
        effectFinal->SetActive(false);
    // The name and type are read after the reward call above, so what that call changes in them
    // reaches the text.
    Hits::AddHit(At(0), ProbabilityArmor::equipName, kWhite, 2, ProbabilityArmor::typeFotHits);
    AfterOpen();
}

void ChestScript::AfterOpen()
{
    if (!impactEffect.empty())
        impactEffect.Instantiate(transform().position(), -2);
    SoundManager::_PlaySound(SoundId::Upgrade);
}
