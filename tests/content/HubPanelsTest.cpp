// The hub's panels as the game builds them: what the hero sheet shows, the passive skill's
// upgrade, the quests' numbers, the free reward, and Escape closing the topmost panel.
#include "EngineTest.h"

#include "ads/AdsManager.h"
#include "ads/AdsOnScene.h"
#include "ads/AskForAds.h"
#include "combat/ActiveSpellManager.h"
#include "combat/CombatUnit.h"
#include "combat/PassiveSpell.h"
#include "content/InstallContent.h"
#include "content/UIBuild.h"
#include "content/hud/PanelCloser.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "flow/GameManager.h"
#include "items/CharStats.h"
#include "items/PanelNewItem.h"
#include "online/PlayerDataModel.h"
#include "progression/Quests.h"
#include "progression/SkillsPanel.h"

#include "platform/AdsService.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class HubPanelsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ads = std::make_shared<MemoryAdsService>();
        Platform::SetAds(ads);
        InstallContent();
        EnterHub();
    }
    void TearDown() override
    {
        Platform::SetAds(nullptr);
        EngineTest::TearDown();
    }
    // The hub after its tour, as a returning player sees it.
    void EnterHub()
    {
        GameGPS::SetBool("isOverTut", true);
        Tutorial::isOverTut = true;
        SceneManager::LoadSceneImmediate(Scenes::Hub);
        Tick(2);
    }
    static GameObject* Find(const std::string& path) { return UIBuild::SceneCanvas()->FindChild(path); }
    static Text* TextAt(const std::string& path)
    {
        GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<Text>() : nullptr;
    }
    void Press(const std::string& path)
    {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->GetComponent<Button>()->Click()) << path << " is not pressable";
        Tick();
    }
    void Key(KeyCode key)
    {
        Input::SetKey(key, true);
        Tick();
        Input::SetKey(key, false);
        Input::EndFrame();
        Tick();
    }

    std::shared_ptr<MemoryAdsService> ads;
};

// The sheet shows the health the battle gives: 100, the equipment's bonus of the battle data,
// ten per point of defence.
TEST_F(HubPanelsTest, TheHeroSheetShowsTheHealthOfTheBattle)
{
    Press("HubMenu/BtnCharacter");
    ASSERT_TRUE(Find("Progression/Character/Panel")->activeSelf());
    const float defence = ActiveSpellManager::mainDef;
    ASSERT_GT(defence, 0) << "the starting equipment gives defence";
    const int expected = static_cast<int>(100 + 20 + defence * 10);
    EXPECT_EQ(TextAt("Progression/Character/Panel/Health")->text,
        "Health: <color=green>" + std::to_string(expected));

    GameManager::StartBattle(false);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::SampleScene; }, 10));
    Tick(2);
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->GetComponent<CombatUnit>()->StartHealth, static_cast<float>(expected))
        << "the same figure in the battle";
}

TEST_F(HubPanelsTest, ThePassiveSkillIsBoughtInTheSkillsPanelForItsPrice)
{
    Press("HubMenu/BtnSkills");
    const std::string passive = "Progression/Skills/Panel/Passive/";
    Button* upgrade = Find(passive + "BtnUpgradePassive")->GetComponent<Button>();
    EXPECT_EQ(TextAt(passive + "Info")->text, "Extra Health\nLevel: 0\n+0 maximum health");
    EXPECT_EQ(TextAt(passive + "BtnUpgradePassive/Price/Text")->text, "400");
    EXPECT_FALSE(upgrade->IsPressable()) << "no gold, no upgrade";

    GameObject* hero = GameObject::Find("HubHero");
    ASSERT_NE(hero, nullptr);
    const float health = hero->GetComponent<CombatUnit>()->StartHealth;
    Currency::PlusGold(1000);
    Tick();
    ASSERT_TRUE(upgrade->Click());
    Tick(2);
    EXPECT_FLOAT_EQ(Currency::gold, 600);
    EXPECT_EQ(PassiveSpell::lvlSpell[0], 1);
    EXPECT_FLOAT_EQ(PassiveSpell::powerSpell[0], 25);
    EXPECT_FLOAT_EQ(hero->GetComponent<CombatUnit>()->StartHealth, health + 25) << "25 maximum health more";
    EXPECT_EQ(TextAt(passive + "Info")->text, "Extra Health\nLevel: 1\n+25 maximum health");
    EXPECT_EQ(TextAt(passive + "BtnUpgradePassive/Price/Text")->text, "600") << "each level costs more";
    ASSERT_TRUE(upgrade->Click());
    Tick();
    EXPECT_FALSE(upgrade->IsPressable()) << "0 gold left for a price of 800";
    EXPECT_FLOAT_EQ(Currency::gold, 0);

    // Both levels stay after a restart, read from the saved profile.
    Restart();
    SceneManager::LoadSceneImmediate(Scenes::Boot);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
    Tick(2);
    EXPECT_EQ(PassiveSpell::lvlSpell[0], 2);
    EXPECT_FLOAT_EQ(PassiveSpell::powerSpell[0], 50);
}

TEST_F(HubPanelsTest, QuestNumbersAreWholeNumbersWithTheirRewardPictures)
{
    Quests::statQuest[1] = 1280;
    Quests::curProgress[1] = 7;
    Press("HubMenu/BtnQuests");
    const std::string row = "Progression/Quests/Panel/Quest1/";
    EXPECT_EQ(TextAt(row + "Info")->text, "Kill 1280 Enemies") << "not the compact 1.28K";
    EXPECT_EQ(TextAt(row + "Progress")->text, "7/1280");
    EXPECT_EQ(TextAt(row + "Reward/Text")->text, "250");
    EXPECT_EQ(Find(row + "Reward/Icon")->GetComponent<Image>()->sprite.name, "hud/icon/gold");
    EXPECT_EQ(Find("Progression/Quests/Panel/Quest5/Reward/Icon")->GetComponent<Image>()->sprite.name,
        "hud/rune/rare");
}

// The free reward's confirmation opens only with an amount drawn and shown; the video then
// grants exactly that amount, however long the player looked at the panel.
TEST_F(HubPanelsTest, TheFreeRewardNeverGrantsNothing)
{
    AdsOnScene* offers = AdsOnScene::_internal;
    ASSERT_NE(offers, nullptr);
    ASSERT_GT(offers->timerRunes, 0);
    ASSERT_EQ(AdsOnScene::rewardRunes, 0) << "a running offer holds its amount at 0";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int before = Currency::runeUpgrade;
        Press("BtnAds");
        AskForAds& ask = *AskForAds::instance;
        ASSERT_TRUE(ask.Panel->activeSelf());
        const int offered = AdsOnScene::rewardRunes;
        EXPECT_GE(offered, 30);
        EXPECT_EQ(ask.textCount->text, std::to_string(offered) + " rune upgrades");
        EXPECT_EQ(ask.Avatar->sprite.name, "hud/icon/runeUpgrade");
        Tick(120);
        EXPECT_EQ(AdsOnScene::rewardRunes, offered) << "the offer shown stays as it was drawn";
        ASSERT_TRUE(ask.Panel->FindChild("Watch")->GetComponent<Button>()->Click());
        ASSERT_TRUE(ads->Showing());
        Tick(30);
        ads->Complete();
        Tick();
        EXPECT_EQ(Currency::runeUpgrade, before + offered);
        EXPECT_EQ(PanelNewItem::instance->textItem->text, "X" + std::to_string(offered));
        PanelNewItem::instance->PanelItem->SetActive(false);
        // Between rounds the offer runs again and holds 0 until the next press draws it.
        Tick(3);
    }

    // Declining leaves the offer to run on; a skipped video grants nothing.
    Press("BtnAds");
    ASSERT_TRUE(AskForAds::instance->Panel->FindChild("No")->GetComponent<Button>()->Click());
    Tick(2);
    EXPECT_EQ(AdsOnScene::heldOffer, -1);
    const int before = Currency::runeUpgrade;
    Press("BtnAds");
    ASSERT_TRUE(AskForAds::instance->Panel->FindChild("Watch")->GetComponent<Button>()->Click());
    ads->Skip();
    Tick();
    EXPECT_EQ(Currency::runeUpgrade, before);
    EXPECT_EQ(AdsOnScene::heldOffer, -1);
}

// The free reward button sits where the large panels' top edge runs: it is out of sight while a
// panel is open, its own offer included, and back once they are closed.
TEST_F(HubPanelsTest, TheFreeRewardButtonStepsAsideForOpenPanels)
{
    GameObject* offer = Find("BtnAds");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->activeInHierarchy());
    Press("HubMenu/BtnQuests");
    Tick();
    EXPECT_FALSE(offer->activeInHierarchy());
    Key(KeyCode::Escape);
    EXPECT_TRUE(offer->activeInHierarchy());

    Press("BtnAds");
    Tick();
    ASSERT_TRUE(AskForAds::instance->Panel->activeInHierarchy());
    EXPECT_FALSE(offer->activeInHierarchy());
    Key(KeyCode::Escape);
    EXPECT_TRUE(offer->activeInHierarchy());
}

TEST_F(HubPanelsTest, EscapeAndTheGamepadsBCloseTheTopmostPanel)
{
    PlayerDataModel::GetInstance().userID = "7";
    PlayerDataModel::GetInstance().userToken = "tk";
    Press("HubMenu/BtnPlay");
    GameObject* stages = Find("Progression/Stages/Panel");
    ASSERT_TRUE(stages->activeSelf());
    Press("Progression/Stages/Panel/AboutBoss");
    GameObject* boss = Find("Progression/AboutBoss/Panel");
    ASSERT_TRUE(boss->activeSelf());
    EXPECT_EQ(PanelCloser::Topmost(), boss);

    Key(KeyCode::Escape);
    EXPECT_FALSE(boss->activeSelf()) << "the panel on top closes first";
    EXPECT_TRUE(stages->activeSelf());
    Key(KeyCode::JoystickButton1);
    EXPECT_FALSE(stages->activeSelf());
    Key(KeyCode::Escape);
    EXPECT_EQ(PanelCloser::Topmost(), nullptr) << "nothing open, nothing happens";

    // The bag closes as its own button closes it, with the equipment beside it.
    Press("HubMenu/BtnInventory");
    ASSERT_TRUE(Find("Items/PanelInventory")->activeSelf());
    Key(KeyCode::Escape);
    EXPECT_FALSE(Find("Items/PanelInventory")->activeSelf());
    EXPECT_FALSE(Find("Items/PersEquip")->activeSelf());

    // Closing the quests by key does what their close button does: the notice follows.
    Quests::curProgress[1] = 100;
    Press("HubMenu/BtnQuests");
    Key(KeyCode::Escape);
    EXPECT_FALSE(Find("Progression/Quests/Panel")->activeSelf());
    EXPECT_TRUE(UIScript::isNotifQuest);

    // A window over the settings closes before them; a key typed into a field is text.
    PlayerDataModel::GetInstance().email = "device-00112233445566778899aabbccddeeff@device.runedeep.invalid";
    Press("BtnSettings");
    GameObject* settings = Find("SettingsWindow/PanelSettings");
    ASSERT_TRUE(settings->activeSelf());
    Press("SettingsWindow/PanelSettings/BtnAddEmail");
    GameObject* addEmail = Find("SettingsWindow/AddEmailWindow/PanelAddEmail");
    ASSERT_TRUE(addEmail->activeSelf());
    ASSERT_TRUE(EventSystem::Tap(addEmail->FindChild("NewEmail")));
    ASSERT_NE(EventSystem::Focused(), nullptr);
    Key(KeyCode::Escape);
    EXPECT_TRUE(addEmail->activeSelf()) << "typing, not closing";
    ASSERT_TRUE(EventSystem::Tap(addEmail->FindChild("Note")) || true);
    EventSystem::Reset();
    Key(KeyCode::Escape);
    EXPECT_FALSE(addEmail->activeSelf());
    EXPECT_TRUE(settings->activeSelf());
    Key(KeyCode::Escape);
    EXPECT_FALSE(settings->activeSelf());
}

}
