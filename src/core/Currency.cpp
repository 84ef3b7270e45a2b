/*
 * Keeps the balances in static memory and carries changes to the save store under fixed keys. The
 * whole-number calls go through ChangeInt or ChangeRune, which clamp the sum before they store it;
 * gold is a float and is added directly. Load and FlushUI go the other way, from the store into
 * memory.
 */
#include "core/Currency.h"

#include "core/GameGPS.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"

#include <algorithm>
#include <cstdint>
#include <limits>

Currency::Statics Currency::statics;
// The public names are references into this object, so the reset assigns to it in place and they
// stay valid.
const bool Currency::resetRegistered = ProcessState::Register("Currency", [] { statics = {}; });

namespace {
// Balances have no bounds of their own, but an int that overflows would be undefined; a sum
// beyond the range stops at its end.
int AddClamped(int balance, int64_t delta)
{
    // The sum is taken in 64 bits: 2147483647 plus 1 gives 2147483648, which the clamp brings back
    // to 2147483647.
    int64_t sum = static_cast<int64_t>(balance) + delta;
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
void ChangeInt(int& balance, const char* key, int64_t delta)
{
    balance = AddClamped(balance, delta);
    GameGPS::SetInt(key, balance);
    // During the tutorial Save returns without writing the profile, but the entry set above stays
    // in the store for a later save.
    GameGPS::Save();
}

void ChangeRune(int id, int64_t delta, bool save)
{
    if (id < 0 || id >= static_cast<int>(Currency::Rune.size())) {
        Log::Error("Currency: there is no rune kind {}", id);
        return;
    }
    auto& count = Currency::Rune[static_cast<size_t>(id)];
    count = AddClamped(count, delta);
    // Until a saving call follows, the store keeps its older count, and a Load would put that
    // back.
    if (!save)
        return;
    GameGPS::SetInt(Currency::RuneKey(id), count);
    GameGPS::Save();
}
}

void Currency::PlusGold(float val)
{
    gold += val;
    GameGPS::SetFloat("gold", gold);
    GameGPS::Save();
}

void Currency::MinusGold(float val)
{
    PlusGold(-val);
}
void Currency::PlusGems(int val)
{
    ChangeInt(gems, "gems", val);
}
void Currency::MinusGems(int val)
{
    // Widened before the minus sign, because the lowest int has no positive counterpart in 32
    // bits.
    ChangeInt(gems, "gems", -static_cast<int64_t>(val));
}
void Currency::PlusRuneUpgrade(int val)
{
    ChangeInt(runeUpgrade, "runeUpgrade", val);
}
void Currency::MinusRuneUpgrade(int val)
{
    ChangeInt(runeUpgrade, "runeUpgrade", -static_cast<int64_t>(val));
}
void Currency::PlusSpare(int val)
{
    ChangeInt(spareParts, "spareParts", val);
}
void Currency::MinusSpare(int val)
{
    ChangeInt(spareParts, "spareParts", -static_cast<int64_t>(val));
}
void Currency::PlusEssence(int val)
{
    ChangeInt(legEssence, "legEssence", val);
}
void Currency::MinusEssence(int val)
{
    ChangeInt(legEssence, "legEssence", -static_cast<int64_t>(val));
}
void Currency::PlusRune(int id, int val, bool save)
{
    ChangeRune(id, val, save);
}
void Currency::MinusRune(int id, int val, bool save)
{
    ChangeRune(id, -static_cast<int64_t>(val), save);
}

void Currency::FlushUI()
{
    gold = GameGPS::GetFloat("gold", gold);
    gems = GameGPS::GetInt("gems", gems);
}

void Currency::Load()
{
    // A missing key leaves the balance as it is, while an entry that is not a number reads as 0.
    for (int id = 0; id < static_cast<int>(Rune.size()); ++id)
        Rune[static_cast<size_t>(id)] = GameGPS::GetInt(RuneKey(id), Rune[static_cast<size_t>(id)]);
    gold = GameGPS::GetFloat("gold", gold);
    runeUpgrade = GameGPS::GetInt("runeUpgrade", runeUpgrade);
    legEssence = GameGPS::GetInt("legEssence", legEssence);
    gems = GameGPS::GetInt("gems", gems);
    spareParts = GameGPS::GetInt("spareParts", spareParts);
}
