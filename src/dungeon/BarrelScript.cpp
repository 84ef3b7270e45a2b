/*
 * Opens a barrel on the player's first touch and rolls for what comes out: gold, perhaps with rune
 * upgrades, or else perhaps a goblin. Start draws the amounts beforehand, and isOpen makes later
 * touches do nothing.
 */
#include "dungeon/BarrelScript.h"

#include "core/Hits.h"
#include "core/VT.h"
#include "dungeon/StagePopulator.h"
#include "items/ItemList.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

namespace {
const Color kGold { 1, 0.92156863f, 0.015686275f, 1 };
const Color kBlue { 0, 0, 1, 1 };
}

BarrelScript::Statics BarrelScript::statics;
const bool BarrelScript::resetRegistered = ProcessState::Register("BarrelScript", [] { statics = {}; });

void BarrelScript::Awake()
{
    live.push_back(this);
}

void BarrelScript::OnDestroy()
{
    std::erase(live, this);
}

void BarrelScript::Start()
{
    // The upper bound is exclusive: 2 to 5 rune upgrades, 1 to 3 gold.
    amount = Random::Range(2, 6);
    gold = Random::Range(1, 4);
    chanceGold = GoldChance;
}

void BarrelScript::OnTriggerEnter2D(Collider2D& other)
{
    if (other.gameObject()->CompareTag("Player"))
        Open();
}

void BarrelScript::Open()
{
    if (isOpen)
        return;
    const Vector3 at = transform().position();
    // A roll of 1 to 100: 28% give gold, and half of those add rune upgrades. The other 72% roll
    // again at 25%, so about 18% of barrels release a goblin and 54% give nothing.
    const int r = Random::Range(1, 101);
    if (r <= chanceGold) {
        ItemList::goldList += static_cast<float>(gold);
        Hits::AddHit(
            at + hitPoint[0], "+" + VT::StringTransformation(static_cast<float>(gold)), kGold, 1.7f, "coin");
        if (Random::Range(0, 2) == 1) {
            ItemList::runeUpgradeList += amount;
            // Copied into locals so that the delayed text reads nothing from the barrel.
            const Vector3 textAt = at + hitPoint[1];
            const int shown = amount;
            Invoke(
                [textAt, shown] {
                    Hits::AddHit(textAt, "+" + std::to_string(shown), kBlue, 1.7f, "RuneUpgrade");
                },
                0.1f);
        }
    } else if (Random::Range(1, 101) <= EnemyChance && StagePopulator::instance) {
        StagePopulator::instance->SpawnGoblin(at);
    }
    isOpen = true;
}
