/*
 * Exercises the profile store, which keeps typed values as text in an ordered list and saves that
 * list as encrypted JSON in the preferences. Tests plant a blob or set values, go through
 * Initialize, Save or the cloud calls, and then compare the store in memory with what the
 * preferences hold. Those two sides differ on purpose between saves. The store, the tutorial flag
 * and the clock are shared static state, so the order of calls inside a test matters: Save writes
 * only once the tutorial flag is set, and Initialize loads only once until a restart.
 */
#include "CoreFixture.h"

#include "core/AES.h"
#include "core/GameGPS.h"
#include "core/Tutorial.h"
#include "items/Inventory.h"

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

namespace {
using GameGPSTest = CoreFixture;

// Gives the keys in list order, so that a comparison checks the order as well as the content.
std::vector<std::string> Keys()
{
    std::vector<std::string> keys;
    for (const auto& item : GameGPS::Data().items)
        keys.push_back(item.Key);
    return keys;
}

// Uses the store's own blob builder, so a planted profile differs from a saved one only in the
// items and stamp the test chose.
std::string BlobOf(std::vector<SaveData> items, float stamp)
{
    DataState state;
    state.realtimeSinceStartup = stamp;
    state.items = std::move(items);
    return GameGPS::BuildBlob(state);
}
}

TEST_F(GameGPSTest, TypedValuesAreStoredInTheirTextForms)
{
    GameGPS::SetInt("gems", -2);
    GameGPS::SetFloat("gold", 1.2345678e7f);
    GameGPS::SetBool("muteMusic", true);
    GameGPS::SetBool("muteSound", false);
    GameGPS::SetString("weaponName", "Sword[3]");
    const std::pair<const char*, const char*> expected[] = {
        { "gems", "-2" },
        { "gold", "1.234568E+07" },
        { "muteMusic", "1" },
        { "muteSound", "0" },
        { "weaponName", "Sword[3]" },
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(GameGPS::GetString(key), text) << key;
    // The getter parses the stored text, so the seven-digit value comes back and not the 12345678
    // that was set.
    EXPECT_EQ(GameGPS::GetFloat("gold"), 1.234568e7f);
    EXPECT_EQ(GameGPS::GetInt("gems"), -2);
    EXPECT_TRUE(GameGPS::GetBool("muteMusic"));
}

TEST_F(GameGPSTest, LookupsOfStoredText)
{
    struct Case {
        const char* stored;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // The defaults passed below, 7 and true, never show up here: once a key exists, text that
    // cannot be read as the wanted type gives 0 or false. "1.5" is therefore 0 as an int but 1.5
    // as a float, and 99999999999 overflows an int yet fits a float. For a bool only "1" counts as
    // true, so "true" reads as false.
    const Case cases[] = {
        { "abc", 0, 0, false },
        { " 42 ", 42, 42, false },
        { "+3", 3, 3, false },
        { "1.5", 0, 1.5f, false },
        { "true", 0, 0, false },
        { "1", 1, 1, true },
        { "", 0, 0, false },
        { "99999999999", 0, 1e11f, false },
    };
    for (const auto& c : cases) {
        GameGPS::SetString("x", c.stored);
        EXPECT_EQ(GameGPS::GetInt("x", 7), c.asInt) << c.stored;
        EXPECT_EQ(GameGPS::GetFloat("x", 7), c.asFloat) << c.stored;
        EXPECT_EQ(GameGPS::GetBool("x", true), c.asBool) << c.stored;
    }
}

TEST_F(GameGPSTest, AbsentKeysAndEmptyNamesGiveTheDefault)
{
    EXPECT_EQ(GameGPS::GetInt("x", 7), 7);
    EXPECT_EQ(GameGPS::GetFloat("x", 2.5f), 2.5f);
    EXPECT_TRUE(GameGPS::GetBool("x", true));
    EXPECT_EQ(GameGPS::GetString("x", "d"), "d");
    EXPECT_EQ(GameGPS::GetInt("x"), 0);

    // A write under an empty name is ignored and leaves no entry, so the later lookup falls back
    // to its default of 9.
    GameGPS::SetInt("", 5);
    GameGPS::SetString("", "v");
    EXPECT_TRUE(GameGPS::Data().items.empty());
    EXPECT_FALSE(GameGPS::HasKey(""));
    EXPECT_EQ(GameGPS::GetInt("", 9), 9);
    // There is nothing to check afterwards; the call only has to return without harm.
    GameGPS::DeleteKey("");
}

TEST_F(GameGPSTest, KeysAreExactAndCaseSensitive)
{
    GameGPS::SetInt("Rune0", 1);
    EXPECT_TRUE(GameGPS::HasKey("Rune0"));
    EXPECT_FALSE(GameGPS::HasKey("rune0"));
    EXPECT_FALSE(GameGPS::HasKey("Rune"));
}

TEST_F(GameGPSTest, ListKeepsFirstWriteOrderThroughRewritesAndDeletes)
{
    GameGPS::SetInt("a", 1);
    GameGPS::SetInt("b", 2);
    GameGPS::SetInt("c", 3);
    // Rewriting an existing key changes its value in place and does not move it to the end.
    GameGPS::SetInt("a", 10);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "a", "b", "c" }));

    GameGPS::DeleteKey("b");
    GameGPS::DeleteKey("missing");
    EXPECT_EQ(Keys(), (std::vector<std::string> { "a", "c" }));
    // The index must follow the shifted list: a stale position would read or overwrite "a".
    EXPECT_EQ(GameGPS::GetInt("c"), 3);
    GameGPS::SetInt("c", 30);
    // Deletion gave up the old place of "b", so writing it again appends it after "c".
    GameGPS::SetInt("b", 20);
    EXPECT_EQ(Keys(), (std::vector<std::string> { "a", "c", "b" }));
    EXPECT_EQ(GameGPS::GetInt("a"), 10);
    EXPECT_EQ(GameGPS::GetInt("c"), 30);
    EXPECT_EQ(GameGPS::GetInt("b"), 20);
    EXPECT_FALSE(GameGPS::HasKey("missing"));
}

TEST_F(GameGPSTest, JsonTextHasTheProfileLayout)
{
    DataState state;
    state.realtimeSinceStartup = 106.5f;
    // The quote, backslash and newline check the escaping, and the two items check that list order
    // is kept.
    state.items = { { "weaponName", "a\"b\\c\n" }, { "gems", "3" } };
    EXPECT_EQ(GameGPS::ToJson(state),
        "{\"realtimeSinceStartup\":106.5,\"items\":[{\"Key\":\"weaponName\",\"Value\":\"a\\\"b\\\\c\\n\"},"
        "{\"Key\":\"gems\",\"Value\":\"3\"}]}");
    // A whole stamp still carries a decimal part, "0.0", unlike the "0" that FloatText gives.
    EXPECT_EQ(GameGPS::ToJson(DataState {}), "{\"realtimeSinceStartup\":0.0,\"items\":[]}");
}

TEST_F(GameGPSTest, TheStoresJsonKeptBetweenSavesFollowsEveryChange)
{
    // A save writes afresh only the entries that changed; whatever the sequence of writes,
    // removals and replacements, its text is the one written from scratch.
    auto fromScratch = [] {
        // The copy is a separate DataState, so its text stands in for one written without anything
        // remembered from earlier saves.
        DataState copy = GameGPS::Data();
        return GameGPS::ToJson(copy);
    };
    // A fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced. The few distinct keys make rewrites, deletions and later returns of the same key
    // frequent over 3000 steps.
    Random::InitState(11);
    for (int step = 0; step < 3000; ++step) {
        const std::string key = "k" + std::to_string(Random::Range(0, 40));
        switch (Random::Range(0, 20)) {
        case 0:
            GameGPS::DeleteKey(key);
            break;
        case 1:
            // Replacing the whole list is kept rare so that the list can grow and change in
            // between. The quoted value makes the text written after a replacement depend on
            // escaping too.
            if (step % 7 == 0)
                GameGPS::SetData(DataState { 5, { { "z", "1" }, { key, "\"q\"" } } });
            break;
        default:
            // The step number at the end makes each value new, and the random length makes an
            // entry's text grow as well as shrink.
            GameGPS::SetString(
                key, std::string(static_cast<size_t>(Random::Range(0, 30)), 'v') + std::to_string(step));
        }
        // Comparing on every third step lets several changes pile up between two texts, which a
        // check after each change would not cover.
        if (step % 3 == 0) {
            ASSERT_EQ(GameGPS::ToJson(GameGPS::Data()), fromScratch()) << "step " << step;
        }
    }
}

TEST_F(GameGPSTest, StampSurvivesTheJsonRoundTrip)
{
    // 123456.79 needs more than seven digits: cut to 123456.8 it would read back as a different
    // float. The stamp therefore cannot use the shorter form that stored values use.
    for (float stamp : { 0.0f, 0.1f, 106.3f, 123456.79f, 3.0e38f }) {
        DataState state;
        state.realtimeSinceStartup = stamp;
        DataState back;
        std::string error;
        ASSERT_TRUE(GameGPS::FromJson(GameGPS::ToJson(state), back, error)) << error;
        EXPECT_EQ(back.realtimeSinceStartup, stamp);
    }
}

TEST_F(GameGPSTest, SaveIsSkippedUntilTheHubTutorialIsOver)
{
    prefs->Set(GameGPS::ProfileKey, "earlier");
    GameGPS::SetInt("gems", 5);
    Time::Advance(10);
    GameGPS::Save();
    EXPECT_EQ(prefs->GetString(GameGPS::ProfileKey), "earlier");
    // Ten seconds have passed, but a skipped save must not add them to the stamp either.
    EXPECT_EQ(GameGPS::Data().realtimeSinceStartup, 0.0f);

    Tutorial::isOverTut = true;
    GameGPS::Save();
    EXPECT_EQ(SavedProfile()["gems"], "5");
}

TEST_F(GameGPSTest, EachSaveAddsTheWholeTimeSinceStart)
{
    Tutorial::isOverTut = true;
    Time::Advance(100);
    GameGPS::Save();
    float stamp = 0;
    SavedProfile(&stamp);
    EXPECT_EQ(stamp, 100.0f);
    Time::Advance(6);
    GameGPS::Save();
    SavedProfile(&stamp);
    // The second save adds all 106 seconds since the start, not the 6 since the first save: 100 +
    // 106 = 206. Code that compares stamps must not take them for plain play time.
    EXPECT_EQ(stamp, 206.0f);
}

TEST_F(GameGPSTest, InitializeLoadsOnceAndReportsOffline)
{
    prefs->Set(GameGPS::ProfileKey, BlobOf({ { "lvlMax", "4" }, { "gold", "12.5" } }, 50));
    std::vector<std::string> reports;
    GameGPS::Initialize(
        true, [&](const std::string& text) { reports.push_back(text); }, nullptr);
    EXPECT_TRUE(GameGPS::isInit);
    EXPECT_EQ(reports, (std::vector<std::string> { "Запуск без подключения к сети." }));
    EXPECT_EQ(GameGPS::GetInt("lvlMax"), 4);
    EXPECT_EQ(GameGPS::GetFloat("gold"), 12.5f);
    EXPECT_EQ(GameGPS::Data().realtimeSinceStartup, 50.0f);

    // This value exists only in memory. If the second call loaded again, it would fall back to the
    // 4 in the preferences, and a second report would arrive.
    GameGPS::SetInt("lvlMax", 9);
    GameGPS::Initialize(
        true, [&](const std::string& text) { reports.push_back(text); }, nullptr);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(GameGPS::GetInt("lvlMax"), 9);
}

TEST_F(GameGPSTest, NoProfileStartsEmpty)
{
    GameGPS::Initialize(true, nullptr, nullptr);
    EXPECT_TRUE(GameGPS::Data().items.empty());
    // A missing profile is a normal first start and must not be treated like an unreadable one.
    EXPECT_FALSE(prefs->HasKey(GameGPS::CorruptKey));
}

TEST_F(GameGPSTest, RestartKeepsWhatWasSaved)
{
    Tutorial::isOverTut = true;
    GameGPS::SetInt("lvlMax", 3);
    GameGPS::Save();
    // This change is never saved, so the restart loses it and the load brings back 3.
    GameGPS::SetInt("lvlMax", 4);

    Restart();
    EXPECT_FALSE(GameGPS::HasKey("lvlMax"));
    GameGPS::Initialize(true, nullptr, nullptr);
    EXPECT_EQ(GameGPS::GetInt("lvlMax"), 3);
}

TEST_F(GameGPSTest, UnreadableProfileIsKeptAsideAndTheGameStartsEmpty)
{
    const std::string password = Settings::Current().cipherPassword;
    struct Case {
        std::string blob;
        const char* why;
    };
    // The cases fail at successive stages: decoding, block size, JSON parsing and the type checks
    // on the members. Four Base64 characters hold at most three bytes, too few for a sixteen-byte
    // cipher block. 1e300 is a valid JSON number but does not fit a float.
    const Case cases[] = {
        { "@@@@", "not Base64" },
        { "QUJD", "not whole blocks" },
        { AES::Encrypt("this is not json", password), "not JSON" },
        { AES::Encrypt("[1,2]", password), "root not an object" },
        { AES::Encrypt("{\"items\":5}", password), "items not a list" },
        { AES::Encrypt("{\"items\":[{\"Key\":1,\"Value\":\"x\"}]}", password), "key not a string" },
        { AES::Encrypt("{\"realtimeSinceStartup\":\"x\",\"items\":[]}", password), "stamp not a number" },
        { AES::Encrypt("{\"realtimeSinceStartup\":1e300,\"items\":[]}", password), "stamp beyond a float" },
        { AES::Encrypt(GameGPS::ToJson({ 1, { { "gems", "1" } } }), "another password"), "another key" },
    };
    for (const auto& c : cases) {
        // Initialize loads only once, so each case needs the fixture's starting state again;
        // without it the later blobs would not be read.
        SetUp();
        prefs->Set(GameGPS::ProfileKey, c.blob);
        GameGPS::Initialize(true, nullptr, nullptr);
        EXPECT_TRUE(GameGPS::isInit) << c.why;
        EXPECT_TRUE(GameGPS::Data().items.empty()) << c.why;
        EXPECT_EQ(prefs->GetString(GameGPS::CorruptKey), c.blob) << c.why;
        // The load leaves the original entry as it was; it only adds a copy under the other key.
        EXPECT_EQ(prefs->GetString(GameGPS::ProfileKey), c.blob) << c.why;
        EXPECT_TRUE(Log::Contains("GameGPS: the profile cannot be read")) << c.why;
    }
}

TEST_F(GameGPSTest, AKeptAsideProfileIsNeverReplaced)
{
    prefs->Set(GameGPS::ProfileKey, "@@@@");
    GameGPS::Initialize(true, nullptr, nullptr);
    Restart();
    GameGPS::Initialize(true, nullptr, nullptr);
    // The second load meets the same text that is already kept, so it makes no numbered copy.
    // Otherwise each start would add another one.
    EXPECT_FALSE(prefs->HasKey(std::string(GameGPS::CorruptKey) + "1"));

    // A later, different unreadable profile goes beside the first one.
    prefs->Set(GameGPS::ProfileKey, "####");
    Restart();
    GameGPS::Initialize(true, nullptr, nullptr);
    EXPECT_EQ(prefs->GetString(GameGPS::CorruptKey), "@@@@");
    EXPECT_EQ(prefs->GetString(std::string(GameGPS::CorruptKey) + "1"), "####");

    // Once the tutorial is over the empty store is saved over "profile"; the kept copies stay.
    Tutorial::isOverTut = true;
    GameGPS::SetInt("gems", 1);
    GameGPS::Save();
    EXPECT_EQ(SavedProfile()["gems"], "1");
    EXPECT_EQ(prefs->GetString(GameGPS::CorruptKey), "@@@@");
}

TEST_F(GameGPSTest, LoadedDuplicatesAndEmptyKeysAreDropped)
{
    prefs->Set(GameGPS::ProfileKey, BlobOf({ { "a", "1" }, { "", "x" }, { "b", "2" }, { "a", "3" } }, 1));
    GameGPS::Initialize(true, nullptr, nullptr);
    // The first of two equal keys wins, so "a" keeps "1" and the later "3" is dropped. The entry
    // with the empty key goes as well, which leaves two of the four.
    EXPECT_EQ(Keys(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(GameGPS::GetInt("a"), 1);
}

TEST_F(GameGPSTest, MissingMembersReadAsEmpty)
{
    DataState state;
    std::string error;
    ASSERT_TRUE(GameGPS::FromJson("{\"items\":[{\"Key\":\"a\"}]}", state, error)) << error;
    EXPECT_EQ(state.realtimeSinceStartup, 0.0f);
    ASSERT_EQ(state.items.size(), 1u);
    EXPECT_EQ(state.items[0].Value, "");
    // The same state is passed again while it still holds an item, so reading must replace the old
    // content and not add to it.
    ASSERT_TRUE(GameGPS::FromJson("{}", state, error)) << error;
    EXPECT_TRUE(state.items.empty());
}

TEST_F(GameGPSTest, CloudCopyIsAdoptedOnlyWhenNewer)
{
    prefs->Set(GameGPS::ProfileKey, BlobOf({ { "gems", "1" } }, 100));
    GameGPS::Initialize(true, nullptr, nullptr);
    struct Case {
        float stamp;
        int gemsAfter;
    };
    // The local stamp is 100, and an equal stamp is not newer, so only 100.5 is adopted. That case
    // has to come last, because adoption also raises the local stamp.
    const Case cases[] = { { 99, 1 }, { 100, 1 }, { 100.5f, 2 } };
    for (const auto& c : cases) {
        GameGPS::CloudSaveRead(BlobOf({ { "gems", "2" }, { "gold", "5" } }, c.stamp));
        EXPECT_EQ(GameGPS::GetInt("gems"), c.gemsAfter) << c.stamp;
    }
    // The local profile had no "gold", so the adopted copy brought its whole list.
    EXPECT_EQ(GameGPS::GetFloat("gold"), 5.0f);
    EXPECT_EQ(GameGPS::Data().realtimeSinceStartup, 100.5f);
    // Adoption changes memory only; the preferences copy follows with the next save.
    EXPECT_EQ(prefs->GetString(GameGPS::ProfileKey), BlobOf({ { "gems", "1" } }, 100));
}

TEST_F(GameGPSTest, UnreadableCloudCopyKeepsTheLocalStore)
{
    GameGPS::SetInt("gems", 1);
    GameGPS::CloudSaveRead("");
    GameGPS::CloudSaveRead("@@@@");
    EXPECT_EQ(GameGPS::GetInt("gems"), 1);
    EXPECT_TRUE(Log::Contains("GameGPS: the cloud copy cannot be read"));
}

TEST_F(GameGPSTest, CloudUploadWithoutAccountCompletesAtOnce)
{
    Time::Advance(30);
    bool done = false;
    GameGPS::CloudSaveWrite([&] { done = true; });
    // The flag is set before the call returns, with no tick in between, so a caller waiting for
    // completion cannot hang here.
    EXPECT_TRUE(done);
    // Without an upload the elapsed 30 seconds are not added and no profile is written.
    EXPECT_EQ(GameGPS::Data().realtimeSinceStartup, 0.0f);
    EXPECT_FALSE(prefs->HasKey(GameGPS::ProfileKey));
    // The completion callback is optional.
    GameGPS::CloudSaveWrite(nullptr);
}

TEST_F(GameGPSTest, ValuesAreEscapedAsAJsonReaderExpects)
{
    struct Case {
        std::string value;
        std::string written;
    };
    // Control characters below 0x20 are escaped, in the short form where JSON has one, while 0x7f
    // and the slash pass through unchanged. The strings with explicit lengths are needed because a
    // zero byte would otherwise end the text early.
    const Case cases[] = {
        { "plain", "\"plain\"" },
        { "q\"b\\s/", "\"q\\\"b\\\\s/\"" },
        { "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"" },
        { std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\"" },
        { std::string("nul\0in", 6), "\"nul\\u0000in\"" },
        { "Меч €𝄞", "\"Меч €𝄞\"" },
        // Bytes that are not UTF-8: a lone continuation, a cut sequence, an overlong form and
        // an encoded surrogate each become U+FFFD per byte.
        { "a\x80z", "\"a\xEF\xBF\xBDz\"" },
        { "\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"" },
        { "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"" },
        { "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" },
    };
    for (const auto& c : cases) {
        DataState state;
        state.items = { { "k", c.value } };
        std::string json = GameGPS::ToJson(state);
        std::string prefix = "{\"realtimeSinceStartup\":0.0,\"items\":[{\"Key\":\"k\",\"Value\":";
        ASSERT_EQ(json.rfind(prefix, 0), 0u);
        // The 3 cuts off the closing "}]}", which leaves just the quoted value.
        EXPECT_EQ(json.substr(prefix.size(), json.size() - prefix.size() - 3), c.written) << c.written;
        // What we write must read back through the JSON library, valid text unchanged.
        DataState back;
        std::string error;
        ASSERT_TRUE(GameGPS::FromJson(json, back, error)) << error << " for " << c.written;
        // A replaced byte cannot be recovered, so such a value only has to parse and is not
        // compared with the input.
        bool replaced = c.written.find("\xEF\xBF\xBD") != std::string::npos;
        if (!replaced) {
            EXPECT_EQ(back.items[0].Value, c.value) << c.written;
        }
    }
}

TEST_F(GameGPSTest, BagRecordFollowsEachWrittenProfileAndNoSkippedOne)
{
    GameObject::Create("Bag")->AddComponent<Inventory>();
    // Removes any record already present, so that finding the key later proves that Save put it
    // there.
    GameGPS::DeleteKey("Inventory");
    GameGPS::Save();
    EXPECT_FALSE(GameGPS::HasKey("Inventory")) << "the bag hook ran for a save that was skipped";

    Tutorial::isOverTut = true;
    GameGPS::Save();
    EXPECT_TRUE(GameGPS::HasKey("Inventory"));
    // The bag record is added to the store after the profile has been written. The first save
    // therefore leaves it in memory only, and the second one carries it to the preferences.
    EXPECT_EQ(SavedProfile().count("Inventory"), 0u) << "the record reaches the device with the next save";
    GameGPS::Save();
    EXPECT_EQ(SavedProfile()["Inventory"], GameGPS::GetString("Inventory"));
}
