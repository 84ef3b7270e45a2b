// The catalogues against the game: every text the content shows, and every text the game's
// data and messages can put on screen, has an entry in both languages, and what a player of
// one language reads is in that language.
#include "PanelTour.h"

#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "content/i18n/Languages.h"
#include "core/GameState.h"
#include "core/Tutorial.h"
#include "items/ItemRarity.h"
#include "items/StoreData.h"
#include "progression/PanelAboutBoss.h"
#include "progression/Quests.h"

#include "platform/GameObject.h"
#include "platform/RichText.h"
#include "platform/Translation.h"
#include "platform/UI.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

void Collect(GameObject* root, std::map<std::string, std::string>& texts, const std::string& stop)
{
    if (!root->activeInHierarchy())
        return;
    if (auto* t = root->GetComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty())
        texts.emplace(t->text, stop);
    if (auto* f = root->GetComponent<InputField>(); f && !f->placeholder.empty())
        texts.emplace(f->placeholder, stop);
    for (GameObject* child : root->children())
        Collect(child, texts, stop);
}

// Texts of the game's data that the tour meets only in part: every item, both classes' skills,
// both tours, the quests at other targets, the bosses' abilities.
void DataTexts(std::map<std::string, std::string>& texts)
{
    for (const StoreItem& item : StoreData::Asset("Store").items) {
        if (!item.namepublic.empty())
            texts.emplace(item.namepublic, "the item registry");
        if (!item.description.empty())
            texts.emplace(item.description, "the item registry");
    }
    for (const char* t : Tutorial::HubTexts)
        texts.emplace(t, "the hub tour");
    for (const char* t : Tutorial::BattleTexts)
        texts.emplace(t, "the battle tour");
    for (const std::string& rarity : ItemRarity::names)
        texts.emplace(ItemRarity::Colored(rarity), "the rarities");
    Quests::statQuest = { 11, 320, 6, 4, 4, 6, 9 };
    Quests::SetDescr();
    for (const std::string& d : Quests::descrQuest)
        texts.emplace(d, "the quests");
    for (int id = 0; id <= 3; ++id) {
        GameState::idBoss = id;
        GameState::valueBoss = 15;
        texts.emplace("Ability: " + PanelAboutBoss::GetAbilityDesc(), "the bosses");
    }
    for (int level : { 1, 30, 90 })
        texts.emplace(CombatUnit::GetDamage(level), "the stage information");
    for (const std::string& alert : PanelTour::AlertTexts())
        texts.emplace(alert, "the alerts");
}

// Both classes' skill names and descriptions, as the skills panel shows them.
void SkillTexts(std::map<std::string, std::string>& texts)
{
    ActiveSpellManager* manager = GameObject::FindObjectOfType<ActiveSpellManager>();
    GameObject* hero = GameObject::FindWithTag("Player");
    CombatUnit* player = manager && hero ? hero->GetComponent<CombatUnit>() : nullptr;
    ASSERT_NE(player, nullptr);
    for (ClassChar cls : { Warrior, Archer }) {
        player->curClass = cls;
        manager->GetInfoSkill();
        for (int id = 0; id < ActiveSpellManager::SkillCount; ++id) {
            texts.emplace(ActiveSpellManager::nameSkill[static_cast<size_t>(id)], "the skills");
            texts.emplace(ActiveSpellManager::descrSkill[static_cast<size_t>(id)], "the skills");
        }
    }
}

// Latin words a Russian player may read: names, addresses, the licence.
bool AllowedInRussian(const std::string& word)
{
    static const std::set<std::string> names { "Lorc,", "Delapouite", "game-icons.net,", "game-icons", "CC",
        "BY", "PayPal", "English", "i", "X", "×", "RUNEDEEP" };
    return names.count(word) || word.find('@') != std::string::npos || word.find("://") != std::string::npos
        || word.front() == '/';
}

class CatalogueCoverage : public PanelTour { };

TEST_F(CatalogueCoverage, EveryTextTheGameShowsIsInBothCataloguesAndInItsLanguage)
{
    std::map<std::string, std::string> texts;
    Tour([&](const std::string& stop, GameObject* root) { Collect(root, texts, stop); });
    DataTexts(texts);
    ASSERT_GT(texts.size(), 300u) << "the tour saw the game";

    // The battle is the last stop; its skill manager knows both classes.
    SkillTexts(texts);

    // RUNEDEEP_CATALOGUE_TEXTS=FILE lists every text with where it was seen, for the translator.
    if (const char* dump = std::getenv("RUNEDEEP_CATALOGUE_TEXTS")) {
        std::ofstream out(dump);
        for (const auto& [text, stop] : texts)
            out << "#: " << stop << "\n" << text << "\n\x1e\n";
    }
    for (const std::string language : { "en", "ru" }) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Translation::Has(language));
        size_t missing = 0;
        for (const auto& [text, stop] : texts)
            if (!Translation::Translate(text, language).covered && ++missing <= 40)
                ADD_FAILURE() << "no " << language << " entry for '" << text << "' (" << stop << ")";
        EXPECT_EQ(missing, 0u) << "texts without an entry";
    }

    // What a player of one language reads is in that language: no word of Latin letters in
    // Russian (but names, addresses, the licence and the numbers' signs), no Cyrillic in English.
    const std::regex latin("[A-Za-z]");
    const std::regex cyrillic("[\xd0\xd1][\x80-\xbf]");
    for (const auto& [text, stop] : texts) {
        std::istringstream russian(RichText::Plain(Translation::Translate(text, "ru").text));
        for (std::string word; russian >> word;)
            if (std::regex_search(word, latin) && !Translation::IsNeutral(word) && !AllowedInRussian(word)) {
                ADD_FAILURE() << "Russian reads the Latin word '" << word << "' in '"
                              << Translation::Translate(text, "ru").text << "' (" << stop << ")";
                break;
            }
        const std::string english = RichText::Plain(Translation::Translate(text, "en").text);
        EXPECT_FALSE(std::regex_search(english, cyrillic) && english.find("Русский") == std::string::npos)
            << "English '" << english << "' (" << stop << ")";
    }
}

}
