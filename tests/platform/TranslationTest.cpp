// The engine's text lookup: compiled catalogues, whole texts and forms with places, the
// system's language.
#include "platform/Translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A compiled catalogue as msgfmt writes one (little-endian, no hash table): the header entry
// first, then the keys in byte order.
std::string Mo(std::map<std::string, std::string> entries, bool bigEndian = false)
{
    // The empty key sorts before the others in the map, which puts the header entry first.
    entries[""] = "Content-Type: text/plain; charset=UTF-8\n";
    const uint32_t n = static_cast<uint32_t>(entries.size());
    std::string out;
    // Appends the number in the host's own byte order, so the default is little-endian only on a
    // little-endian host; swapping the bytes gives the other order.
    auto word = [&](uint32_t w) {
        if (bigEndian)
            w = __builtin_bswap32(w);
        out.append(reinterpret_cast<const char*>(&w), 4);
    };
    // Seven words make the 28-byte header, and each table entry takes 8 bytes, a length and an
    // offset. With two entries the keys' table is at 28, the texts' table at 44, and the strings
    // begin at 60.
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t at = translations + 8 * n;
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    word(0);
    word(0);
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> keys, texts;
    for (const auto& [k, v] : entries) {
        // The offset is taken before the string is appended. The closing zero byte is written but
        // left out of the length.
        keys.push_back({ static_cast<uint32_t>(k.size()), at + static_cast<uint32_t>(strings.size()) });
        strings += k + '\0';
    }
    // Walks the map in the same order as before: entry i of this table belongs to key i of the
    // first, and nothing else links a key to its text.
    for (const auto& [k, v] : entries) {
        texts.push_back({ static_cast<uint32_t>(v.size()), at + static_cast<uint32_t>(strings.size()) });
        strings += v + '\0';
    }
    for (auto [length, offset] : keys) {
        word(length);
        word(offset);
    }
    for (auto [length, offset] : texts) {
        word(length);
        word(offset);
    }
    return out + strings;
}

std::unique_ptr<MoCatalogue> Read(const std::string& bytes)
{
    std::string error;
    auto c = MoCatalogue::Read(bytes, error);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(MoCatalogue, ReadsWhatMsgfmtWritesInEitherByteOrder)
{
    for (bool big : { false, true }) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The length 13 is 5 + 1 + 7: without it the string would end at the zero byte and the
        // plural would be lost. The \x04 byte parts a context from its key, so the entry with
        // "menu" must not replace the plain "Play".
        auto c = Read(Mo({ { "Play", "Играть" }, { "Bag", "" }, { std::string("Enemy\0Enemies", 13), "Враг" },
                             { "menu\x04Play", "Пуск" } },
            big));
        ASSERT_TRUE(c);
        ASSERT_NE(c->Find("Play"), nullptr);
        EXPECT_EQ(*c->Find("Play"), "Играть");
        EXPECT_EQ(c->Find("Bag"), nullptr) << "an empty translation is none, as in gettext";
        ASSERT_NE(c->Find("Enemy"), nullptr) << "a plural entry keeps its singular key";
        EXPECT_EQ(*c->Find("Enemy"), "Враг");
        EXPECT_EQ(c->Find(""), nullptr) << "the header is not a text";
        EXPECT_EQ(c->Keys(), (std::vector<std::string> { "Enemy", "Play" })) << "contexts are left out";
    }
}

TEST(MoCatalogue, RefusesWhatIsNoCatalogue)
{
    std::string good = Mo({ { "Play", "Играть" } });
    std::string badMagic = good;
    badMagic[0] = 'x';
    std::string pastTheEnd = good;
    const uint32_t huge = 0x7fffffff;
    // Bytes 12 to 15 are the fourth header word, the offset of the keys' table, which now points
    // far past the end.
    std::memcpy(pastTheEnd.data() + 12, &huge, 4);
    // 20 bytes are fewer than the 28-byte header. The last string is "Играть", 12 bytes and a
    // closing zero, so cutting off 12 leaves one byte of it while the table still promises 12.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "a header cut short", good.substr(0, 20) },
        { "bad magic number", badMagic },
        { "tables past the end", pastTheEnd },
        { "strings past the end", good.substr(0, good.size() - 12) },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(MoCatalogue::Read(bytes, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translation::AddCatalogue("xx",
            Read(Mo({
                { "Play", "Jouer" },
                { "Level: {0}", "Niveau : {0}" },
                { "Armor Type: {0}", "Type : {0}" },
                { "Helmet", "Casque" },
                { "Kill {0} Enemies", "Tuer {0} ennemis" },
                { "Email: {address}", "Adresse : {address}" },
                { "{0} of {1}", "{1} dont {0}" },
                { "wrong password", "mauvais mot de passe" },
                { "not valid Base64", "pas du Base64 valide" },
                { "<color=green>Common</color>", "<color=green>Commun</color>" },
                { "Two\nlines", "Deux\nlignes" },
            })));
        previous = Translation::Language();
    }
    // The chosen language is shared by the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { Translation::SetLanguage(previous); }
    static Translation::Result T(const std::string& text) { return Translation::Translate(text, "xx"); }
    std::string previous;
};

TEST_F(TranslationTest, TextsFormsAndNumbers)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
        bool covered;
    };
    // covered turns false as soon as one part has to stay untranslated, be it Kettle inside a
    // known form or one line out of two. A numbered place is looked up again (Helmet gives
    // Casque), while the named {address} is copied and still counts as covered. "Two\nlines" is
    // found whole, though its single lines have no entries; other texts are put together line by
    // line. Leading digits such as 401 are split off, but the 64 at the end of Base64 stays part
    // of the key.
    const Case cases[] = {
        { "a whole text", "Play", "Jouer", true },
        { "a form with a number", "Level: 12", "Niveau : 12", true },
        { "a form whose place is looked up again", "Armor Type: Helmet", "Type : Casque", true },
        { "a place the catalogue does not know", "Armor Type: Kettle", "Type : Kettle", false },
        { "the player's own data is copied", "Email: hero@example.com", "Adresse : hero@example.com", true },
        { "places in another order", "3 of 7", "7 dont 3", true },
        { "a game number in its compact form", "Kill 1.28K Enemies", "Tuer 1.28K ennemis", true },
        { "numbers alone need no entry", "1.5M", "1.5M", true },
        { "signs and tags around numbers", "<color=red>-3</color> (12%) 04:59 $1.99",
            "<color=red>-3</color> (12%) 04:59 $1.99", true },
        { "a number before a known text", "401wrong password", "401mauvais mot de passe", true },
        { "a number before a text ending in digits", "400not valid Base64", "400pas du Base64 valide", true },
        { "tags are part of the key", "<color=green>Common</color>", "<color=green>Commun</color>", true },
        { "a text of several lines, whole", "Two\nlines", "Deux\nlignes", true },
        { "line by line", "<color=green>Common</color>\nLevel: 3\nPlay",
            "<color=green>Commun</color>\nNiveau : 3\nJouer", true },
        { "one unknown line", "Play\nSomething new", "Jouer\nSomething new", false },
        { "an unknown text stays the game's", "Inventory", "Inventory", false },
        { "nothing", "", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Translation::Result r = T(c.text);
        EXPECT_EQ(r.text, c.shown);
        EXPECT_EQ(r.covered, c.covered);
        EXPECT_EQ(T(c.text).text, c.shown) << "the remembered answer is the same";
    }
}

TEST_F(TranslationTest, TheChosenLanguageIsWhatIsDrawn)
{
    EXPECT_FALSE(Translation::SetLanguage("zz")) << "no catalogue, no change";
    ASSERT_TRUE(Translation::SetLanguage("xx"));
    EXPECT_EQ(Translation::Language(), "xx");
    EXPECT_EQ(Translation::Display("Level: 4"), "Niveau : 4");
    EXPECT_EQ(Translation::Display("Inventory"), "Inventory");
    EXPECT_EQ(Translation::Format("Kill {0} Enemies", { "5" }), "Tuer 5 ennemis");
    EXPECT_EQ(Translation::Format("Not in it: {0}", { "5" }), "Not in it: 5");
}

TEST(TranslationNeutral, NumbersSignsAndTagsOnly)
{
    // Outside tags, letters pass only as a short suffix of a number: 1.23K and 2.5Aa are neutral,
    // but K alone, X30 and 1.2Kg are not.
    for (const char* text : { "0", "1280", "1.23K", "2.5Aa", "-5000", "(+3)", "04:59", "$1.99", "30%", "1-4",
             "3/5", "<color=green>12</color>", "12 / 34", "1.42K-2.85K", "5/1.28K" })
        EXPECT_TRUE(Translation::IsNeutral(text)) << text;
    for (const char* text : { "X30", "Lvl. 3", "K", "Level", "Деньги", "1.2Kg" })
        EXPECT_FALSE(Translation::IsNeutral(text)) << text;
}

class SystemLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translation::AddCatalogue("xx", Read(Mo({ { "Play", "Jouer" } })));
        Translation::AddCatalogue("yy", Read(Mo({ { "Play", "Spielen" } })));
        // The values are copied into strings, since pointers from getenv may not stay valid once
        // the environment is changed.
        for (const char* name : kNames)
            if (const char* v = std::getenv(name))
                saved.emplace_back(name, v);
    }
    void TearDown() override
    {
        // Clears all four names before restoring, so that a variable which a test set but which
        // was not there before does not stay behind.
        for (const char* name : kNames)
            unsetenv(name);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    static constexpr const char* kNames[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SystemLanguage, FollowsTheLocaleAsGettextDoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        const char* language;
    };
    // A locale is cut down to its language, xx_XX.UTF-8 to xx. With LANGUAGE set to zz:xx, zz is
    // passed over because it has no catalogue and xx wins, although LANG names yy. "en" is simply
    // the fallback handed to SystemLanguage below.
    const Case cases[] = {
        { "nothing set", {}, "en" },
        { "the locale's language", { { "LANG", "xx_XX.UTF-8" } }, "xx" },
        { "LC_ALL over LANG", { { "LANG", "yy_YY.UTF-8" }, { "LC_ALL", "xx_XX.UTF-8" } }, "xx" },
        { "LC_MESSAGES over LANG", { { "LANG", "yy_YY" }, { "LC_MESSAGES", "xx" } }, "xx" },
        { "LANGUAGE first, its first known entry", { { "LANG", "yy_YY.UTF-8" }, { "LANGUAGE", "zz:xx" } },
            "xx" },
        { "the C locale ignores LANGUAGE", { { "LANG", "C" }, { "LANGUAGE", "xx" } }, "en" },
        { "C.UTF-8 too", { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "yy" } }, "en" },
        { "a language without a catalogue", { { "LANG", "zz_ZZ.UTF-8" } }, "en" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes both the machine's own settings and those of the case before, so that each case
        // sees just the variables it lists.
        for (const char* name : kNames)
            unsetenv(name);
        for (const auto& [name, value] : c.env)
            setenv(name, value, 1);
        EXPECT_EQ(Translation::SystemLanguage("en"), c.language);
    }
}

}
