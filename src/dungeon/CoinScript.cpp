/*
 * Gives a coin a random worth at its start and pays it into ItemList::goldList when the player
 * touches it, then hides the coin.
 */
#include "dungeon/CoinScript.h"

#include "core/Hits.h"
#include "core/SoundManager.h"
#include "items/ItemList.h"

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"

#include <cmath>
#include <string>

namespace {
const Color kGold { 1, 0.92156863f, 0.015686275f, 1 };
}

CoinScript::Statics CoinScript::statics;
const bool CoinScript::resetRegistered = ProcessState::Register("CoinScript", [] { statics = {}; });

void CoinScript::Awake()
{
    live.push_back(this);
}

void CoinScript::OnDestroy()
{
    std::erase(live, this);
}

std::string CoinScript::WholeText(float value)
{
    const long long n = std::llround(value);
    return n == 0 ? std::string {} : std::to_string(n);
}

void CoinScript::Start()
{
    const Vector3 p = transform().position();
    transform().SetPosition(Vector3 { p.x, p.y, Depth });
    amount = Random::Range(1.f, 4.f);
}

void CoinScript::OnTriggerEnter2D(Collider2D& other)
{
    if (other.gameObject()->CompareTag("Player"))
        Collect();
}

// An inactive coin returns at once, so hiding it at the end is what prevents a second payment. The
// text is rounded but the ledger gets the exact amount: a coin of 2.6 shows "+3" and adds 2.6.
void CoinScript::Collect()
{
    if (!gameObject()->activeInHierarchy())
        return;
    if (!impact.empty())
        impact.Instantiate(transform().position(), -2.1f);
    Hits::AddHit(transform().position() + hitPoint, "+" + WholeText(amount), kGold, 2, "coin");
    ItemList::goldList += amount;
    SoundManager::_PlaySound(SoundId::Coin);
    gameObject()->SetActive(false);
}
