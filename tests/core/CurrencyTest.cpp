/*
 * Checks how the balances in memory, the key-value store of GameGPS and the saved profile keep in
 * step. A change through Currency normally reaches all three at once, while a rune picked without
 * saving or a change during the tutorial reaches the later ones only at a commit or save. In the
 * other direction, Load and FlushUI bring stored values back into memory. The tests also fix the
 * limits: balances may go negative, stop at the ends of int and ignore unknown rune kinds.
 */
#include "CoreFixture.h"

#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {
// Starts each test with the tutorial over, since no profile is written before that and the saved
// copy could not be checked.
class CurrencyTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        Tutorial::isOverTut = true;
    }
};
}

TEST_F(CurrencyTest, EveryChangeStoresAndSavesAtOnce)
{
    // One row per operation. Balances are read through a function because they must be fetched
    // after the change, and as float so that whole and fractional ones share a column.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* key;
        const char* stored;
        std::function<float()> balance;
        float expected;
    };
    const Case cases[] = {
        { "PlusGold", [] { Currency::PlusGold(2.5f); }, "gold", "2.5", [] { return Currency::gold; }, 2.5f },
        { "MinusGold", [] { Currency::MinusGold(4); }, "gold", "-4", [] { return Currency::gold; }, -4 },
        { "PlusGems", [] { Currency::PlusGems(3); }, "gems", "3", [] { return float(Currency::gems); }, 3 },
        { "MinusGems", [] { Currency::MinusGems(5); }, "gems", "-5", [] { return float(Currency::gems); },
            -5 },
        { "PlusRuneUpgrade", [] { Currency::PlusRuneUpgrade(7); }, "runeUpgrade", "7",
            [] { return float(Currency::runeUpgrade); }, 7 },
        { "MinusRuneUpgrade", [] { Currency::MinusRuneUpgrade(1); }, "runeUpgrade", "-1",
            [] { return float(Currency::runeUpgrade); }, -1 },
        { "PlusSpare", [] { Currency::PlusSpare(4); }, "spareParts", "4",
            [] { return float(Currency::spareParts); }, 4 },
        { "MinusSpare", [] { Currency::MinusSpare(2); }, "spareParts", "-2",
            [] { return float(Currency::spareParts); }, -2 },
        { "PlusEssence", [] { Currency::PlusEssence(9); }, "legEssence", "9",
            [] { return float(Currency::legEssence); }, 9 },
        { "MinusEssence", [] { Currency::MinusEssence(9); }, "legEssence", "-9",
            [] { return float(Currency::legEssence); }, -9 },
        { "PlusRune", [] { Currency::PlusRune(2, 3, true); }, "Rune2", "3",
            [] { return float(Currency::Rune[2]); }, 3 },
        { "MinusRune", [] { Currency::MinusRune(0, 1, true); }, "Rune0", "-1",
            [] { return float(Currency::Rune[0]); }, -1 },
    };
    for (const auto& c : cases) {
        // Called again for each row to start from zero balances and empty preferences. Without it
        // MinusGold would follow PlusGold and give -1.5 instead of -4.
        SetUp();
        c.change();
        // The same value is checked in memory, in the store and in the deciphered profile.
        EXPECT_EQ(c.balance(), c.expected) << c.name;
        EXPECT_EQ(GameGPS::GetString(c.key), c.stored) << c.name;
        EXPECT_EQ(SavedProfile()[c.key], c.stored) << c.name;
    }
}

TEST_F(CurrencyTest, SubtractingBelowTheBalanceGoesNegative)
{
    // Nothing stops at zero: 3 - 5 is kept and stored as -2, so whether a player can afford
    // something is for the caller to check.
    Currency::PlusGems(3);
    Currency::MinusGems(5);
    EXPECT_EQ(Currency::gems, -2);
    EXPECT_EQ(GameGPS::GetString("gems"), "-2");
}

TEST_F(CurrencyTest, HalvesOfGoldAddUp)
{
    // A half is exact in binary, so the sum can be compared without tolerance. The stored text is
    // "1", with no decimal part.
    Currency::PlusGold(0.5f);
    Currency::PlusGold(0.5f);
    EXPECT_EQ(Currency::gold, 1.0f);
    EXPECT_EQ(GameGPS::GetString("gold"), "1");
}

TEST_F(CurrencyTest, RunePickedWithoutSaveStaysInMemoryUntilCommitted)
{
    Currency::PlusRune(1, 2, true);
    // Equal content always gives an equal blob, so comparing the enciphered text is enough to show
    // that no save changed it.
    std::string profileBefore = prefs->GetString(GameGPS::ProfileKey);
    Currency::PlusRune(1, 1, false);
    EXPECT_EQ(Currency::Rune[1], 3);
    EXPECT_EQ(GameGPS::GetString("Rune1"), "2");
    EXPECT_EQ(prefs->GetString(GameGPS::ProfileKey), profileBefore);

    // Adding zero with the save flag set commits the runes gathered so far: the store goes from 2
    // to 3.
    Currency::PlusRune(1, 0, true);
    EXPECT_EQ(GameGPS::GetString("Rune1"), "3");
    EXPECT_EQ(SavedProfile()["Rune1"], "3");
}

TEST_F(CurrencyTest, UnknownRuneKindChangesNothing)
{
    // Kinds run from 0 to 2, so 3 and -1 are the nearest wrong ones on either side.
    Currency::PlusRune(3, 1, true);
    Currency::MinusRune(-1, 1, true);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_TRUE(Log::Contains("Currency: there is no rune kind 3"));
    EXPECT_FALSE(GameGPS::HasKey("Rune3"));
}

TEST_F(CurrencyTest, BalancesStopAtTheEndsOfTheirRange)
{
    // Starting from zero, this lands exactly on the largest int; one more gem must leave it there
    // instead of wrapping to a negative balance.
    Currency::PlusGems(std::numeric_limits<int>::max());
    Currency::PlusGems(1);
    EXPECT_EQ(Currency::gems, std::numeric_limits<int>::max());
    // Taking away the smallest int means adding 2147483648, one more than an int can hold, so the
    // result stops at the maximum.
    Currency::MinusSpare(std::numeric_limits<int>::min());
    EXPECT_EQ(Currency::spareParts, std::numeric_limits<int>::max());
}

TEST_F(CurrencyTest, FlushUIRereadsOnlyGoldAndGems)
{
    Currency::PlusSpare(4);
    // Writes to the store directly, past Currency, so memory and store disagree until the reread.
    GameGPS::SetFloat("gold", 250);
    GameGPS::SetInt("gems", 12);
    GameGPS::SetInt("spareParts", 99);
    Currency::FlushUI();
    EXPECT_EQ(Currency::gold, 250.0f);
    EXPECT_EQ(Currency::gems, 12);
    // Still the 4 from memory, although the store holds 99.
    EXPECT_EQ(Currency::spareParts, 4);
}

TEST_F(CurrencyTest, LoadReadsEveryBalanceWithTheCurrentValueAsDefault)
{
    // Set only in memory, with no "gems" key in the store, so Load must fall back on this 8. Rune1
    // has no key either and stays 0.
    Currency::gems = 8;
    GameGPS::SetFloat("gold", 1.5f);
    GameGPS::SetInt("Rune0", 1);
    GameGPS::SetInt("Rune2", 3);
    GameGPS::SetInt("runeUpgrade", 4);
    GameGPS::SetInt("legEssence", 5);
    GameGPS::SetInt("spareParts", 6);
    Currency::Load();
    EXPECT_EQ(Currency::gold, 1.5f);
    EXPECT_EQ(Currency::Rune, (std::array<int, 3> { 1, 0, 3 }));
    EXPECT_EQ(Currency::runeUpgrade, 4);
    EXPECT_EQ(Currency::legEssence, 5);
    EXPECT_EQ(Currency::spareParts, 6);
    EXPECT_EQ(Currency::gems, 8);
}

TEST_F(CurrencyTest, LoadAfterAnAdoptedCloudCopyReadsItsBalances)
{
    // Leaves a local balance of 1, which the adopted copy must replace with 40.
    Currency::PlusGems(1);
    DataState copy;
    // A stamp far beyond the local one, so that the copy is taken in place of the local store.
    copy.realtimeSinceStartup = 1e6f;
    copy.items = { { "gems", "40" }, { "gold", "77.5" } };
    GameGPS::CloudSaveRead(GameGPS::BuildBlob(copy));
    // The copy replaces the store; the balances in memory follow with this call.
    Currency::Load();
    EXPECT_EQ(Currency::gems, 40);
    EXPECT_EQ(Currency::gold, 77.5f);
}

TEST_F(CurrencyTest, ChangesDuringTheTutorialReachTheProfileWithTheFirstSaveAfterIt)
{
    Tutorial::isOverTut = false;
    // The change is kept in the store without a profile being written, and the later Save picks it
    // up from there.
    Currency::PlusGems(5);
    EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey));
    Tutorial::isOverTut = true;
    GameGPS::Save();
    EXPECT_EQ(SavedProfile()["gems"], "5");
}
