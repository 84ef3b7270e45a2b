/*
 * Walks a player's way through the game and hands each screen to a visitor, which may measure or
 * draw it. Tour runs the stages in a fixed order, from a new player's first start through the
 * hub's panels, items, account windows, alerts and a video to the battle. The stages share one
 * running game, so each builds on the scene, money, account and items left by those before it.
 * Press, Stop and CloseAll do the moving: press a button, check that a panel is really shown
 * before visiting it, and clear the panels away.
 */
#include "PanelTour.h"

#include "ads/AdsManager.h"
#include "ads/AskForAds.h"
#include "ads/Shop.h"
#include "content/InstallContent.h"
#include "content/UIBuild.h"
#include "content/battle/BattleScreen.h"
#include "content/hud/PanelCloser.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"
#include "core/UIScript.h"
#include "dungeon/CharacterControls.h"
#include "flow/GameManager.h"
#include "items/GearUpgrade.h"
#include "items/Inventory.h"
#include "items/InventoryIcon.h"
#include "items/InventoryShop.h"
#include "items/ItemCatalogue.h"
#include "items/ItemRarity.h"
#include "items/PanelCraft.h"
#include "items/PanelModifiers.h"
#include "items/PanelNewItem.h"
#include "online/PlayerDataModel.h"
#include "online/SettingsScript.h"
#include "online/UIShopPay.h"
#include "online/UIWindowAccount.h"
#include "online/UIWindowAddEmail.h"
#include "online/WebPage.h"
#include "progression/PanelAboutBoss.h"
#include "progression/PanelSelectDiff.h"
#include "progression/SkillIdSet.h"
#include "progression/SkillsPanel.h"

#include "platform/AdsService.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {
// The account panels sign in with this to reach the settings as a device account sees them.
const char* const DeviceAddress = "device-00112233445566778899aabbccddeeff@device.runedeep.invalid";
}

void PanelTour::SetUp()
{
    EngineTest::SetUp();
    ads = std::make_shared<SimulatedAdsService>(3.f);
    Platform::SetAds(ads);
    auto browser = std::make_shared<RecordingBrowser>();
    // Makes opening a web page fail, which brings up the notice that the stop "the account window,
    // no browser" is there to show.
    browser->starts = false;
    Platform::SetBrowser(browser);
    InstallContent();
}

void PanelTour::TearDown()
{
    // Taken away before the engine is torn down, so the service does not carry over into the next
    // test.
    Platform::SetAds(nullptr);
    EngineTest::TearDown();
}

GameObject* PanelTour::Find(const std::string& path) const
{
    // The scene's own canvas comes first, so a path that exists on several canvases gives the one
    // there. If none has it, the result is null and the callers assert.
    if (GameObject* o = UIBuild::SceneCanvas()->FindChild(path))
        return o;
    // The battle keeps its panels, answers and controls on canvases of their own.
    for (Canvas* c : GameObject::FindObjectsOfType<Canvas>(true))
        if (!c->gameObject()->parent())
            if (GameObject* o = c->gameObject()->FindChild(path))
                return o;
    return nullptr;
}

// The assertions end this method, not the stage that called it, so the tour goes on after a failed
// press and the later stops report what they miss. The tick lets the game react to the press.
void PanelTour::Press(const std::string& path)
{
    GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->GetComponent<Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->Click()) << path << " cannot be pressed";
    Tick();
}

// An empty path stands for the whole scene canvas. A panel that exists but is hidden fails here,
// because a visitor would find nothing in it and pass it without a word.
void PanelTour::Stop(const Visitor& visit, const std::string& name, const std::string& path)
{
    GameObject* root = path.empty() ? UIBuild::SceneCanvas() : Find(path);
    ASSERT_NE(root, nullptr) << name << ": nothing at " << path;
    ASSERT_TRUE(root->activeInHierarchy()) << name << ": " << path << " is not shown";
    visit(name, root);
}

// Gives the tour's canvas and not its panel, and null while the panel is hidden, so callers can
// poll it until the tour appears.
GameObject* PanelTour::ShownTour()
{
    GameObject* tour = GameObject::Find("TutorialCanvas");
    GameObject* panel = tour ? tour->FindChild("Panel") : nullptr;
    return panel && panel->activeInHierarchy() ? tour : nullptr;
}

// Each step is visited before Next is pressed. With 3 steps the visitor sees 0, 1 and 2, and the
// third press goes past the last one. The longer tick at the start gives the step time to settle.
void PanelTour::StepThrough(const Visitor& visit, GameObject* tour, const std::string& name, int steps)
{
    for (int step = 0; step < steps; ++step) {
        Tick(20);
        visit(name + ", step " + std::to_string(step), tour);
        ASSERT_TRUE(tour->FindChild("Panel/Next")->GetComponent<Button>()->Click());
        Tick();
    }
}

// The limit of 20 keeps a panel that refuses to close from holding the test for ever.
void PanelTour::CloseAll()
{
    for (int i = 0; i < 20 && PanelCloser::CloseTopmost(); ++i)
        Tick();
    Tick();
}

// The order matters. The hub's tour needs a player who has not seen it, the hub panels then raise
// the level and hand out the money, the account stage signs that player out, and the battle comes
// last because it leaves the hub.
void PanelTour::Tour(const Visitor& visit)
{
    HubTour(visit);
    HubPanels(visit);
    ItemStops(visit);
    AccountPanels(visit);
    Alerts(visit);
    Advertisement(visit);
    Battle(visit);
}

void PanelTour::HubTour(const Visitor& visit)
{
    // A new player: the hub's tour, step by step.
    SceneManager::LoadSceneImmediate(Scenes::Boot);
    // The loading screen is a scene passed on the way to the hub, so it is awaited first; waiting
    // straight for the hub would run past it.
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Loading; }, 10));
    Tick(5);
    visit("the loading screen", UIBuild::SceneCanvas());
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::Hub; }, 10));
    GameObject* tour = nullptr;
    // The condition also stores what it found, so the canvas is at hand once the wait ends.
    ASSERT_TRUE(TickUntil([&tour] { return (tour = ShownTour()) != nullptr; }, 5));
    StepThrough(visit, tour, "the hub tour", Tutorial::HubSteps);
    Tick(2);
    visit("the hub", UIBuild::SceneCanvas());
}

void PanelTour::HubPanels(const Visitor& visit)
{
    // A player some way into the game: skills open, the arena open, something to spend.
    GameState::lvlMax = 12;
    // The level is set both in memory and in the saved values, so the hub loaded next finds 12
    // whichever of them it reads.
    GameGPS::SetInt("lvlMax", 12);
    GameGPS::Save();
    SceneManager::LoadSceneImmediate(Scenes::Hub);
    Tick(3);
    // Pays for what this stage and later ones buy: chests, a rune, a crafted item. Raising a price
    // or adding a purchase may call for more here.
    Currency::PlusGold(12345);
    Currency::PlusGems(2000);
    Currency::PlusSpare(900);
    Currency::PlusEssence(12);
    Currency::PlusRuneUpgrade(480);
    Currency::PlusRune(1, 2, true);
    PlayerDataModel::GetInstance().SetUserData("12", "tk", "hero@runedeep.example", "pw");
    Tick();

    Press("HubMenu/BtnSkills");
    Stop(visit, "skills, none selected", "Progression/Skills/Panel");
    for (int entry = 0; entry < SkillsPanel::Entries; ++entry) {
        SkillIdSet* set
            = Find("Progression/Skills/Panel/Entry" + std::to_string(entry))->GetComponent<SkillIdSet>();
        // A skill still closed at this level cannot be selected, so it has no stop of its own.
        if (!SkillsPanel::instance->IsOpened(entry))
            continue;
        set->SetIdSkill();
        Tick();
        Stop(visit, "skills, entry " + std::to_string(entry) + " selected", "Progression/Skills/Panel");
    }
    // Acts on the last opened entry of the loop above, which is still selected.
    Press("Progression/Skills/Panel/Appoint");
    Stop(visit, "skills, choosing a slot", "Progression/Skills/Panel");
    CloseAll();

    Press("HubMenu/BtnShop");
    for (int tab = 0; tab < 4; ++tab) {
        Shop::instance->SetCurr(tab);
        Tick();
        Stop(visit, "shop, tab " + std::to_string(tab), "Shop/PanelShop");
    }
    // The loop above ended on the last tab, so the chest page is chosen again.
    Shop::instance->SetCurr(Shop::ChestPage);
    for (int chest = 0; chest < Shop::Chests; ++chest) {
        Shop::instance->OpenAboutChest(chest);
        Tick();
        Stop(visit, "shop, about chest " + std::to_string(chest), "Shop/PanelAbout");
    }
    Shop::instance->AdChest();
    // The free chest is paid for with a video, and its items appear after that has run.
    Tick(70);
    Stop(visit, "a free chest's items", "Progression/NewItem/Panel");
    CloseAll();
    // CloseAll has closed the shop along with the items, so it is opened again here and after each
    // chest below.
    Press("HubMenu/BtnShop");
    Tick(5);
    Stop(visit, "shop, the free chest counting down", "Shop/PanelShop");
    for (int chest = 1; chest < Shop::Chests; ++chest) {
        Shop::instance->OnBuyChest(chest);
        Tick();
        Stop(visit, "chest " + std::to_string(chest) + "'s items", "Progression/NewItem/Panel");
        CloseAll();
        Press("HubMenu/BtnShop");
    }
    Shop::instance->SetCurr(Shop::RunePage);
    Shop::instance->OnBuyRune(2);
    Tick();
    Stop(visit, "a rune bought", "Progression/NewItem/Panel");
    CloseAll();

    Press("HubMenu/BtnCraft");
    Stop(visit, "craft, nothing chosen", "Progression/Craft/Panel");
    Press("Progression/Craft/Panel/KindShield");
    Stop(visit, "craft, a kind chosen", "Progression/Craft/Panel");
    for (int rarity = 0; rarity < 4; ++rarity) {
        // The button's name is "Rarity" followed by the rarity's own name, so renaming a rarity
        // moves the button this looks for.
        Press("Progression/Craft/Panel/Rarity" + ItemRarity::names[static_cast<size_t>(rarity)]);
        Stop(visit, "craft, " + ItemRarity::names[static_cast<size_t>(rarity)], "Progression/Craft/Panel");
    }
    Press("Progression/Craft/Panel/BtnLegCraft");
    Stop(visit, "a crafted item", "Progression/NewItem/Panel");
    CloseAll();

    Press("HubMenu/BtnCharacter");
    Stop(visit, "the hero sheet", "Progression/Character/Panel");
    CloseAll();
    Press("HubMenu/BtnQuests");
    Stop(visit, "quests", "Progression/Quests/Panel");
    CloseAll();

    Press("HubMenu/BtnPlay");
    Stop(visit, "stages", "Progression/Stages/Panel");
    for (int level : { 1, 5, 7, 11 }) {
        PanelSelectDiff::instance->SelectLvl((level - 1) % 5);
        Tick();
        Press("Progression/Stages/Panel/AboutBoss");
        Stop(visit, "the boss of a level " + std::to_string(level), "Progression/AboutBoss/Panel");
        // Closes just the boss panel. The stages panel beneath must stay open for the next round,
        // which CloseAll would not allow.
        PanelCloser::CloseTopmost();
        Tick();
    }
    Press("Progression/Stages/Panel/Prev");
    Stop(visit, "stages, an earlier page", "Progression/Stages/Panel");
    Press("Progression/Stages/Panel/Runes");
    Stop(visit, "runes", "Progression/Modifiers/Panel");
    PanelModifiers::instance->SelectRune(1);
    Tick();
    Press("Progression/Stages/Panel/Runes");
    Stop(visit, "runes, one armed", "Progression/Modifiers/Panel");
    CloseAll();

    Press("HubMenu/BtnArena");
    Stop(visit, "the arena", "Progression/Arena/Panel");
    CloseAll();

    Press("BtnAds");
    Stop(visit, "the free reward", "AskForAds/PanelAds");
    CloseAll();

    // Filled in by hand, so the store has goods without asking a server. The stops below pay for
    // entries 2 and 3, the last of the gold and the first of the gems, so reordering the list
    // changes what they show.
    PlayerDataModel::shopList = { shopdetail { 1, "12000", "coin_small.png", 199, "coin" },
        shopdetail { 2, "65000", "coin_medium.png", 999, "coin" },
        shopdetail { 3, "140000", "coin_large.png", 1999, "coin" },
        shopdetail { 11, "60", "icon_gem_small.png", 99, "gem" },
        shopdetail { 12, "330", "icon_gem_medium.png", 499, "gem" } };
    Press("BtnWebStore");
    Tick(3);
    Stop(visit, "the web store", "PanelWebStore");
    UIShopPay::OpenPayWindow(PlayerDataModel::shopList[2]);
    Tick();
    Stop(visit, "paying for gold", "PanelWebStore/PayWindow/PanelPay");
    UIShopPay::OpenPayWindow(PlayerDataModel::shopList[3]);
    Tick();
    Stop(visit, "paying for gems", "PanelWebStore/PayWindow/PanelPay");
    CloseAll();
}

void PanelTour::ItemStops(const Visitor& visit)
{
    InventoryShop* shop = InventoryShop::_internal;
    ASSERT_NE(shop, nullptr);
    // The longest names of the catalogue, in the bag.
    shop->GetEquip("ShieldLegendary2", 17, "Shield", "");
    shop->GetEquip("HelmetCommon1", 3, "Helmet", "");
    Press("HubMenu/BtnInventory");
    Stop(visit, "the bag", "Items");
    Inventory::AddItem("HealthPotion", 3);
    Tick();
    GameObject* grid = Find("Items/PanelInventory/Grid");
    // Equipment is keyed by its name with the number given to GetEquip in brackets:
    // "ShieldLegendary2" with 17 is "ShieldLegendary2[17]". The potion goes by its name alone.
    for (const char* key : { "HealthPotion", "ShieldLegendary2[17]", "HelmetCommon1[3]" }) {
        GameObject* icon = grid->FindChild(key);
        ASSERT_NE(icon, nullptr) << key;
        shop->ItemInfo(icon->GetComponent<InventoryIcon>());
        Tick();
        Stop(visit, std::string("the item panel of ") + key, "Items/PanelItemInfo");
    }
    shop->Click("Weapon");
    Tick();
    Stop(visit, "an equipped item's panel", "Items/PanelItemInfo");
    shop->OpenPanelDisassemble();
    Tick();
    Stop(visit, "disassembling", "Progression/Disassemble/Panel");
    CloseAll();

    // The trade grid with its money.
    shop->Open("Store");
    Tick();
    Stop(visit, "the bag beside the trade grid", "Items");
    CloseAll();

    Press("HubMenu/BtnUpgrade");
    Stop(visit, "upgrade, nothing selected", "Progression/Upgrade/Panel");
    Stop(visit, "the bag for an upgrade", "Items/PanelInventory");
    // Points into the store's own list, so it must be used before anything adds or removes items.
    StoreItem* shield = nullptr;
    for (StoreItem& s : shop->currentStore->items)
        if (s.name == "ShieldLegendary2[17]")
            shield = &s;
    // The shield was put in the bag at the start of this stage, and the upgrade cannot be shown
    // without it.
    ASSERT_NE(shield, nullptr);
    GearUpgrade::Select(*shield, Sprite { "items/icon/ShieldLegendary2" }, 3);
    Tick();
    Stop(visit, "upgrade, a legendary shield", "Progression/Upgrade/Panel");
    CloseAll();
}

void PanelTour::AccountPanels(const Visitor& visit)
{
    auto& model = PlayerDataModel::GetInstance();
    Press("BtnSettings");
    Stop(visit, "settings, signed in", "SettingsWindow/PanelSettings");
    CloseAll();
    // The same player with a device address, which changes what the settings offer: adding an
    // address, and a question before signing out.
    model.SetUserData("12", "tk", DeviceAddress, "pw");
    Press("BtnSettings");
    Stop(visit, "settings, a device account", "SettingsWindow/PanelSettings");
    Press("SettingsWindow/PanelSettings/BtnAddEmail");
    Stop(visit, "giving a device account an address", "SettingsWindow/AddEmailWindow/PanelAddEmail");
    // The settings must stay open for the sign-out button pressed next, so just the window on top
    // is closed.
    PanelCloser::CloseTopmost();
    Press("SettingsWindow/PanelSettings/BtnLogOut");
    Stop(visit, "signing a device account out", "SettingsWindow/PanelSignOutDevice");
    CloseAll();
    // Signs out directly, without the panel shown above, to reach the settings that offer to log
    // in.
    model.LogOutUserData();
    Press("BtnSettings");
    Stop(visit, "settings, signed out", "SettingsWindow/PanelSettings");
    Press("SettingsWindow/PanelSettings/BtnLogIn");
    Stop(visit, "the account window", "AccountWindow/PanelAccount");
    // The true makes the search take in inactive objects as well.
    UIWindowAccount* window = GameObject::FindObjectOfType<UIWindowAccount>(true);
    window->UserProtocolOnclick();
    Tick();
    Stop(visit, "the account window, no browser", "AccountWindow/PanelAccount");
    window->BtnSignUpOnclick();
    Tick();
    Stop(visit, "the account window, signing up", "AccountWindow/PanelAccount");
    CloseAll();
}

// The texts an alert may carry: the client's own first, then those gathered from the server's
// source.
std::vector<std::string> PanelTour::AlertTexts()
{
    std::vector<std::string> texts { "Unlocked at level 6", "Upgrade Failed", "Not enough money",
        "Level clear!", "Cloud save failed. Your rewards are saved on this device.",
        UIWindowAccount::InvalidEmailSignUp, UIWindowAccount::InvalidEmailSignIn,
        UIWindowAccount::ConsentMissing, SettingsScript::CloudSaved, UIShopPay::PaymentNotice,
        AskForAds::NothingOnOffer, PlayerDataModel::NoSafeStorage, PlayerDataModel::NoRandomness,
        PlayerDataModel::NoPasswordKnown,
        std::string(WebPage::OpenByHand) + "https://accounts.runedeep.example/terms_of_use.html",
        WebPage::NoBrowser, std::string(UIWindowAddEmail::Saved) + "hero@runedeep.example" };
    // What the server answers, as the client shows it: the code, then the message. The
    // messages are read from the server's routes, so that a new one cannot go unseen.
    std::ifstream source(SourceDir() + "/src/server/AccountService.cpp");
    std::stringstream text;
    text << source.rdbuf();
    const std::string code = text.str();
    // Finds a message after Answer with a three-digit code, after TooMany, or after
    // ReserveNewAddress. Group 1 is the code, which the last two forms lack, and group 2 the
    // message, which may begin on the next line. The raw string needs its own delimiter, as the
    // pattern itself holds a bracket followed by a quote.
    const std::regex answer(R"re((?:Answer\((\d{3}),|TooMany\(|ReserveNewAddress\(r\.peer,)\s*"([^"]+)")re");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), answer); it != std::sregex_iterator();
         ++it) {
        // A call without a code of its own counts as 429, the HTTP status for too many requests.
        const std::string status = (*it)[1].matched ? (*it)[1].str() : "429";
        // Successful answers are left out. The code and message are joined with nothing between
        // them: 404 and "Not found" give "404Not found".
        if (status != "200")
            texts.push_back(status + (*it)[2].str());
    }
    return texts;
}

void PanelTour::Alerts(const Visitor& visit)
{
    // Alerts share one text object, so each is raised, visited and then replaced by the next.
    for (const std::string& text : AlertTexts()) {
        UIScript::Alert(text);
        Tick();
        Stop(visit, "the alert '" + text + "'", "TextAllert");
    }
    // Gives the last alert time to go before the next stage begins.
    Tick(200);
}

void PanelTour::Advertisement(const Visitor& visit)
{
    Press("BtnAds");
    Press("AskForAds/PanelAds/Watch");
    // Long enough for the video's panel to come up, and short enough that it is still playing when
    // visited.
    Tick(10);
    // Looked up by name in the whole scene, since the video has a canvas of its own.
    GameObject* video = GameObject::Find("AdsCanvas");
    ASSERT_NE(video, nullptr) << "the simulated video shows its panel";
    visit("the simulated video", video);
    // Waits for the video to finish, so that CloseAll can clear what it leaves open before the
    // battle starts.
    Tick(240);
    CloseAll();
}

void PanelTour::Battle(const Visitor& visit)
{
    // The first battle, with its tour.
    GameGPS::SetBool("isOverTutBattle", false);
    // Cleared in memory as well as in the saved values above, so the battle treats the player as
    // one who has not had its tour.
    Tutorial::isOverTutBattle = false;
    GameState::lvlGeneral = 1;
    GameManager::StartBattle(false);
    ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == Scenes::SampleScene; }, 10));
    GameObject* tour = nullptr;
    ASSERT_TRUE(TickUntil([&tour] { return (tour = ShownTour()) != nullptr; }, 5));
    StepThrough(visit, tour, "the battle tour", Tutorial::BattleSteps);
    Tick(2);
    visit("the battle", UIBuild::SceneCanvas());
    // The controls are on a separate canvas, which a visit to the scene canvas does not reach.
    visit("the battle's controls", BattleScreen::LayerCanvas(UILayer::Controls));
    CharacterControls* controls = CharacterControls::instance;
    ASSERT_NE(controls, nullptr);
    // The battle's closing panels with the names their stops are reported under.
    const std::pair<GameObject*, const char*> panels[] = { { controls->exitPanel, "leaving a stage" },
        { controls->PanelItemsRec, "the stage's loot" }, { controls->PanelWin, "a stage won" },
        { controls->PanelLose, "a stage lost" }, { controls->PanelNextStage, "an arena stage cleared" } };
    controls->PanelItemsReceived();
    for (const auto& [panel, name] : panels) {
        // Shown by hand, one at a time, so that no stage has to be won or lost to see them. Each
        // is hidden again before the next, and before the settings are opened.
        panel->SetActive(true);
        Tick();
        visit(name, panel);
        panel->SetActive(false);
    }
    // The same path as in the hub; Find also looks through the battle's separate canvases.
    Press("BtnSettings");
    Stop(visit, "settings in a battle", "SettingsWindow/PanelSettings");
}
