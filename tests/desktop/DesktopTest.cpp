#include "DesktopHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// A hub menu button and the panel it opens (Play and Arena ask a signed-out player to sign in
// first; the session run below opens the stage panel). Between panels the script hides what the button
// opened, so that the next button is clear whatever each panel's own way of closing is.
struct HubPanel {
    const char* button;
    const char* panel;
};
const HubPanel kPanels[] = {
    { "BtnSkills", "Skills/Panel" },
    { "BtnInventory", "PanelInventory" },
    { "BtnShop", "PanelShop" },
    { "BtnCraft", "Craft/Panel" },
    { "BtnUpgrade", "Upgrade/Panel" },
    { "BtnCharacter", "Character/Panel" },
    { "BtnQuests", "Quests/Panel" },
    { "BtnSettings", "PanelSettings" },
    { "BtnWebStore", "PanelWebStore" },
};
// Everything a hub button may open besides its panel.
const char* const kAlsoOpened[] = { "PanelInventory", "PersEquip", "Items/OverlapBG" };

// Window sizes the hub is resized to, each with the panel open: narrower, wider and squarer
// than the reference.
const std::array<std::pair<int, int>, 3> kSizes { { { 960, 540 }, { 1600, 900 }, { 1024, 768 } } };

// Lines of an input script, numbered ten frames apart so each event has its frame.
class Script {
public:
    Script& operator<<(const std::string& line)
    {
        text << frame << ' ' << line << '\n';
        frame += 10;
        return *this;
    }
    // Lets frames pass before the next line.
    Script& Pause(long frames)
    {
        frame += frames;
        return *this;
    }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    long frame { 0 };
};

void HubTour(Script& s)
{
    s << "wait-scene Hub"
      << "wait TutorialCanvas/Panel/Next";
    for (int i = 0; i < 10; ++i)
        s << "wait TutorialCanvas/Panel/Next"
          << "tap TutorialCanvas/Panel/Next";
}

// A new player signs up through the account window and enters the first (guided) stage.
void SignUpAndEnterTheFirstStage(Script& s)
{
    s << "tap BtnSettings"
      << "wait PanelSettings/BtnLogIn"
      << "tap PanelSettings/BtnLogIn"
      << "wait PanelAccount"
      << "tap BtnCreat"
      << "tap InputEmail"
      << "type hero@example.com"
      << "tap InputPasswd"
      << "type correct-horse-7"
      << "tap ToggleAgree"
      << "tap BtnSignUp"
      << "wait-scene Loading"
      << "wait-scene Hub"
      << "wait BtnPlay"
      << "tap BtnPlay"
      << "wait Stages/Panel/Fight"
      << "tap Stages/Panel/Fight"
      << "wait-scene SampleScene";
}

bool Gold(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 190 && g > 140 && b < 90;
}
bool Gem(uint8_t r, uint8_t g, uint8_t b)
{
    return b > 180 && g > 150 && r < 120;
}
// The gold trim of the attack bar's buttons (and of the joystick's ring).
bool Trim(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 180 && g > 140 && g < 215 && b > 50 && b < 140;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveXvfb())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
        if (!fs::exists(BinDir() + "/runedeep"))
            GTEST_SKIP() << "runedeep is not built in " << BinDir();
    }
    static Screenshot Shot(const std::string& path)
    {
        Screenshot s;
        EXPECT_TRUE(s.Load(path)) << "no screenshot " << path;
        return s;
    }
};

// The checks of a suite on one run of the game, made once in the suite's SetUpTestSuite into
// `dir` and `run` (each suite has its own: the base is one class per suite). The folder goes
// once the suite is over, unless a check failed: its screenshots and log are then kept.
template <class Suite> class OneRun : public DesktopTest {
protected:
    static void TearDownTestSuite()
    {
        if (run && !::testing::UnitTest::GetInstance()->current_test_suite()->Failed())
            fs::remove_all(dir);
        run.reset();
    }
    static inline std::string dir;
    static inline std::unique_ptr<GameRun> run;
};

// One run of a fresh profile: the loading screen, the hub tour, every hub panel in turn, then
// the skills panel in three window sizes.
class HubRun : public OneRun<HubRun> {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveXvfb() || !fs::exists(BinDir() + "/runedeep"))
            return;
        dir = FreshDir("hub");
        Script s;
        s << "wait-scene Loading"
          << "shot " + dir + "/loading.png";
        HubTour(s);
        s << "shot " + dir + "/hub.png";
        for (const HubPanel& p : kPanels) {
            s << std::string("tap ") + p.button << std::string("wait ") + p.panel
              << "shot " + dir + "/" + p.button + ".png" << std::string("hide ") + p.panel;
            for (const char* also : kAlsoOpened)
                s << std::string("hide ") + also;
        }
        s << "tap BtnSkills"
          << "wait Skills/Panel";
        for (auto [w, h] : kSizes) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            s << "resize " + std::to_string(w) + " " + std::to_string(h) << "inside Skills/Panel"
              << "inside Gold"
              << "inside Gems"
              << "shot " + dir + "/skills-" + size + ".png";
        }
        s << "quit";
        run = std::make_unique<GameRun>(RunDesktopGame(dir,
            { "--seed", "11", "--input", WriteScript(dir, "hub.txt", s.str()) }, 240, 1280, 720, 1920, 1080));
    }
};

TEST_F(HubRun, BootShowsLoadingThenTheHub)
{
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitStatus, 0) << run->log;
    EXPECT_TRUE(run->Logged("scene Loading loaded"));
    EXPECT_TRUE(run->Logged("scene Hub loaded")) << "two seconds of loading lead to the hub";
    EXPECT_TRUE(run->Logged("the hub tour is over"));
    EXPECT_FALSE(run->Logged("SpriteLibrary: no art for")) << "every picture of the hub is painted";

    Screenshot loading = Shot(dir + "/loading.png"), hub = Shot(dir + "/hub.png");
    EXPECT_EQ(hub.width, 1280);
    EXPECT_EQ(hub.height, 720);
    EXPECT_GT(loading.Contrast(), 5) << "the loading screen is not blank";
    EXPECT_GT(hub.Contrast(), 5) << "the hub is not blank";
    EXPECT_GT(loading.DifferenceFrom(hub), 2) << "the hub is not the loading screen";
}

TEST_F(HubRun, TopBarShowsTheBalancesAtTheTopLeft)
{
    ASSERT_TRUE(run);
    Screenshot hub = Shot(dir + "/hub.png");
    // The coin and the gem of the balances, in the top left strip and nowhere below it.
    EXPECT_GT(hub.Share(0.08, 0, 0.3, 0.1, Gold), 0.01);
    EXPECT_GT(hub.Share(0.28, 0, 0.48, 0.1, Gem), 0.005);
    EXPECT_LT(hub.Share(0.08, 0.2, 0.3, 0.3, Gold), 0.001);
}

TEST_F(HubRun, EveryPanelIsDrawnAndDiffersFromTheHubAndTheOthers)
{
    ASSERT_TRUE(run);
    Screenshot hub = Shot(dir + "/hub.png");
    std::map<std::string, Screenshot> shots;
    for (const HubPanel& p : kPanels) {
        SCOPED_TRACE(p.button);
        Screenshot s = Shot(dir + "/" + p.button + ".png");
        EXPECT_GT(s.Contrast(), 5);
        EXPECT_GT(s.DifferenceFrom(hub), 2) << "the panel opened over the hub";
        // The top bar stays on top of every panel.
        EXPECT_GT(s.Share(0.08, 0, 0.3, 0.1, Gold), 0.01);
        for (const auto& [other, o] : shots)
            EXPECT_GT(s.DifferenceFrom(o), 1) << "looks the same as " << other;
        shots.emplace(p.button, std::move(s));
    }
}

TEST_F(HubRun, ResizingKeepsPanelsAndTheTopBarInsideTheWindow)
{
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitStatus, 0) << "a panel left the window:\n" << run->log;
    for (auto [w, h] : kSizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        EXPECT_TRUE(run->Logged("'Skills/Panel' lies inside the " + size + " window"));
        EXPECT_TRUE(run->Logged("'Gold' lies inside the " + size + " window"));
        Screenshot s = Shot(dir + "/skills-" + size + ".png");
        EXPECT_EQ(s.width, w);
        EXPECT_EQ(s.height, h);
        EXPECT_GT(s.Contrast(), 5);
        EXPECT_GT(s.Share(0, 0, 0.5, 0.12, Gold), 0.005) << "the balances are still in the top left";
    }
}

// One run of a new player: the hub tour, signing up through the account window, the first
// (guided) stage with the joystick and the map, leaving it with Escape, and a second stage
// fought with the keys until an enemy dies.
class SessionRun : public OneRun<SessionRun> {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveXvfb() || !fs::exists(BinDir() + "/runedeep"))
            return;
        dir = FreshDir("session");
        Script s;
        HubTour(s);
        s << "tap BtnSettings"
          << "wait PanelSettings/BtnLogIn"
          << "tap PanelSettings/BtnLogIn"
          << "wait PanelAccount"
          << "tap BtnCreat"
          << "tap InputEmail"
          << "type hero@example.com"
          << "tap InputPasswd"
          << "type correct-horse-7"
          << "tap ToggleAgree"
          << "shot " + dir + "/account.png"
          << "tap BtnSignUp"
          << "wait-scene Loading"
          << "wait-scene Hub"
          << "wait BtnPlay";
        s << "tap BtnPlay"
          << "wait Stages/Panel/Fight"
          << "shot " + dir + "/stages.png"
          << "tap Stages/Panel/Fight"
          << "wait-scene SampleScene";
        for (int i = 0; i < 4; ++i)
            s << "wait TutorialCanvas/Panel/Next"
              << "tap TutorialCanvas/Panel/Next";
        s << "shot " + dir + "/battle.png";
        // The on-screen joystick: press the knob's base and drag to the right for a second.
        s << "wait Joystick"
          << "pointer-on Joystick 0 0 down"
          << "pointer-on Joystick 70 0 move";
        for (int i = 0; i < 6; ++i)
            s << "pointer-on Joystick 70 0 move";
        s << "pointer-on Joystick 70 0 up"
          << "shot " + dir + "/walked.png";
        s << "key m down"
          << "key m up"
          << "shot " + dir + "/map.png"
          << "key m down"
          << "key m up";
        s << "key escape down"
          << "key escape up"
          << "wait PanelExit/ButtonYes"
          << "shot " + dir + "/exit.png"
          << "tap PanelExit/ButtonYes"
          << "wait-scene Hub"
          << "wait BtnPlay";
        // The second stage is no guided one: its enemies fight back. A turn with the gamepad's
        // stick, then the autoplay pilot's hands drag the joystick to the nearest enemy while
        // Space is held for the basic attack, until one of them falls.
        s << "tap BtnPlay"
          << "wait Stages/Panel/Fight"
          << "tap Stages/Panel/Fight"
          << "wait-scene SampleScene"
          << "wait Joystick"
          << "stick 1 0"
          << "stick 0 1"
          << "stick 0 0"
          << "key space down"
          << "hunt 3600"
          << "key space up"
          << "shot " + dir + "/fight.png";
        // Back in the hub long enough for the periodic save to write the kill counter.
        s << "key escape down"
          << "key escape up"
          << "wait PanelExit/ButtonYes"
          << "tap PanelExit/ButtonYes"
          << "wait-scene Hub";
        s.Pause(240);
        s << "quit";
        run = std::make_unique<GameRun>(
            RunDesktopGame(dir, { "--seed", "7", "--input", WriteScript(dir, "session.txt", s.str()) }, 300));
    }
    // The profile's quest kill counter, read with the save tool.
    static int KillCounter()
    {
        std::string cmd = BinDir() + "/runedeep-save decode --compact --profile-dir " + dir + " 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
        if (!pipe)
            return -1;
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe.get()))
            out.append(buf, n);
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("\"Key\":\"DeathCountMobs\",\"Value\":\"(\\d+)\"")))
            return -1;
        return std::stoi(m[1]);
    }
};

TEST_F(SessionRun, SignsUpPlaysTheFirstStageAndKillsAnEnemyInTheSecond)
{
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitStatus, 0) << run->log;
    EXPECT_TRUE(run->Logged("embedded account server at http://127.0.0.1:"));
    EXPECT_TRUE(run->Logged("UserRegisterByServer success!"));
    EXPECT_TRUE(run->Logged("scene SampleScene loaded"));
    EXPECT_TRUE(run->Logged("the battle tour is over"));
    EXPECT_FALSE(run->Logged("SpriteLibrary: no art for")) << "every picture of the battle is painted";

    // The hunt ends when an enemy of the second stage has fallen, and the kill reached the
    // quest counter in the saved profile.
    EXPECT_TRUE(run->Logged("an enemy fell after"));
    if (!fs::exists(BinDir() + "/runedeep-save"))
        GTEST_SKIP() << "runedeep-save is not built in " << BinDir();
    EXPECT_GE(KillCounter(), 1);
}

TEST_F(SessionRun, BattleScreensShowTheStageTheAttackBarAndTheMap)
{
    ASSERT_TRUE(run);
    Screenshot account = Shot(dir + "/account.png"), stages = Shot(dir + "/stages.png"),
               battle = Shot(dir + "/battle.png"), walked = Shot(dir + "/walked.png"),
               map = Shot(dir + "/map.png"), exitPanel = Shot(dir + "/exit.png");
    for (const Screenshot* s : { &account, &stages, &battle, &walked, &map, &exitPanel })
        EXPECT_GT(s->Contrast(), 5);
    // The attack bar's trim sits in the bottom right corner; the map view shows the map alone.
    EXPECT_GT(battle.Share(0.7, 0.5, 1, 1, Trim), 0.004);
    // The bar's trim fills more than 0.004 of that corner; the zoomed-out dungeon's coins and
    // banners share its gold and, depending on where the hero stands, reach about 0.001.
    EXPECT_LT(map.Share(0.7, 0.5, 1, 1, Trim), 0.002) << "no attack bar over the map";
    EXPECT_LT(battle.Share(0, 0.2, 0.12, 0.4, Trim), 0.001) << "no attack bar at the left edge";
    EXPECT_GT(battle.DifferenceFrom(walked), 1) << "the joystick moved the hero and the camera";
    EXPECT_GT(battle.DifferenceFrom(map), 5) << "the map view zooms out";
    EXPECT_GT(battle.DifferenceFrom(exitPanel), 2) << "Escape opened the exit confirmation";
    EXPECT_GT(account.DifferenceFrom(battle), 5);
    EXPECT_GT(account.DifferenceFrom(stages), 2);
}

// The window sizes the battle screen is checked at, each with every stage answer shown in turn.
const std::array<std::pair<int, int>, 3> kBattleSizes { { { 800, 600 }, { 1280, 720 }, { 1920, 1080 } } };
// The battle's controls, and the panels that must cover them.
const char* const kControls[] = { "Joystick", "ButtonAttack", "ButtonSkill1", "ButtonSkill2", "ButtonSkill3",
    "ButtonSkill4", "BtnPotion" };
const char* const kAnswers[] = { "PanelWin", "PanelLose", "PanelItemsRec", "PanelExit" };
// The key caps of the buttons a first stage has open.
const char* const kKeyCaps[] = { "ButtonAttack/KeyHint", "ButtonSkill1/KeyHint", "BtnPotion/KeyHint" };
// What else lies on the battle's screen and must stay inside the window.
const char* const kHud[] = { "BattleMenu", "BtnSettings", "StageTop" };

// One run of a new player in the first stage: a walk through a doorway both ways, the keys and
// the joystick, then at three window sizes the controls inside the window and, under each of the
// stage's answers, neither drawn nor taking a tap.
class BattleScreenRun : public OneRun<BattleScreenRun> {
protected:
    static std::string Size(std::pair<int, int> wh)
    {
        return std::to_string(wh.first) + "x" + std::to_string(wh.second);
    }
    static void SetUpTestSuite()
    {
        if (!HaveXvfb() || !fs::exists(BinDir() + "/runedeep"))
            return;
        dir = FreshDir("battle-screen");
        Script s;
        HubTour(s);
        SignUpAndEnterTheFirstStage(s);
        for (int i = 0; i < 4; ++i)
            s << "wait TutorialCanvas/Panel/Next"
              << "tap TutorialCanvas/Panel/Next";
        s << "walk-door";
        // A walk with the keys: no joystick is drawn for them, and the buttons show their keys.
        s << "key a down";
        s.Pause(20);
        s << "key a up"
          << "shot " + dir + "/keys.png";
        // A thumb on the left half: the ring comes where it lands.
        s << "pointer-on Joystick 0 0 down"
          << "pointer-on Joystick 40 0 move"
          << "shot " + dir + "/held.png"
          << "pointer-on Joystick 40 0 up";
        for (auto wh : kBattleSizes) {
            const std::string size = Size(wh);
            s << "resize " + std::to_string(wh.first) + " " + std::to_string(wh.second);
            s.Pause(5);
            for (const char* c : kControls)
                s << std::string("inside ") + c;
            for (const char* h : kHud)
                s << std::string("inside ") + h;
            // A key shows the open buttons' key caps, which stay inside the window too.
            s << "key a down"
              << "key a up";
            s.Pause(2);
            for (const char* c : kKeyCaps)
                s << std::string("inside ") + c;
            s << "shot " + dir + "/battle-" + size + ".png";
            for (const char* panel : kAnswers) {
                s << std::string("show ") + panel;
                s.Pause(2);
                s << std::string("inside ") + panel;
                for (const char* c : kControls)
                    s << std::string("covered ") + c;
                // The attack bar and the potion keep clear of the panel even where they are drawn.
                for (const char* c : kControls)
                    if (std::string(c) != "Joystick")
                        s << std::string("apart ") + c + " " + panel;
                s << "shot " + dir + "/" + panel + "-" + size + ".png" << std::string("hide ") + panel;
            }
        }
        s << "quit";
        run = std::make_unique<GameRun>(
            RunDesktopGame(dir, { "--seed", "7", "--input", WriteScript(dir, "battle.txt", s.str()) }, 400,
                1280, 720, 1920, 1080));
    }
};

TEST_F(BattleScreenRun, TheHeroWalksThroughADoorwayFromEachSide)
{
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitStatus, 0) << run->log;
    EXPECT_TRUE(run->Logged("one way in")) << run->log;
    EXPECT_TRUE(run->Logged("the other way in"));
}

TEST_F(BattleScreenRun, NoJoystickIsDrawnForTheKeysAndOneComesUnderTheThumb)
{
    ASSERT_TRUE(run);
    Screenshot keys = Shot(dir + "/keys.png"), held = Shot(dir + "/held.png");
    // The ring's gold trim, in the left half below the menu.
    EXPECT_LT(keys.Share(0, 0.3, 0.5, 1, Trim), 0.0005) << "a joystick drawn after key input";
    EXPECT_GT(held.Share(0, 0.3, 0.5, 1, Trim), 0.002) << "no ring under the thumb";
}

TEST_F(BattleScreenRun, ControlsStayInsideTheWindowAndUnderEveryAnswer)
{
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitStatus, 0) << "a control left the window or showed through a panel:\n" << run->log;
    for (auto wh : kBattleSizes) {
        const std::string size = Size(wh);
        SCOPED_TRACE(size);
        for (const char* c : kControls)
            EXPECT_TRUE(run->Logged(std::string("'") + c + "' lies inside the " + size + " window")) << c;
        for (const char* c : kKeyCaps)
            EXPECT_TRUE(run->Logged(std::string("'") + c + "' lies inside the " + size + " window")) << c;
        Screenshot battle = Shot(dir + "/battle-" + size + ".png");
        EXPECT_EQ(battle.width, wh.first);
        EXPECT_EQ(battle.height, wh.second);
        // The attack bar in the bottom right corner...
        EXPECT_GT(battle.Share(0.75, 0.6, 1, 1, Trim), 0.004);
        for (const char* panel : kAnswers) {
            SCOPED_TRACE(panel);
            // ...is not drawn while an answer is shown, and nothing of it takes a tap.
            Screenshot shown = Shot(dir + "/" + panel + "-" + size + ".png");
            EXPECT_LT(shown.Share(0.75, 0.6, 1, 1, Trim), 0.0005);
            EXPECT_GT(shown.DifferenceFrom(battle), 2) << "the panel is drawn";
        }
    }
}

// A new player who only wants to play: the hub tour, Play, the account window's Play now (no
// form), the first stage cleared and collected, back in the hub; the next start signs the same
// device account in by itself.
class PlayNowRun : public DesktopTest {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveXvfb() || !fs::exists(BinDir() + "/runedeep") || !HaveKeyring())
            return;
        dir = FreshDir("playnow");
        Script first;
        HubTour(first);
        first << "tap BtnPlay"
              << "wait PanelAccount/Frame/BtnPlayNow"
              << "shot " + dir + "/account.png"
              << "tap PanelAccount/Frame/BtnPlayNow"
              << "wait Stages/Panel/Fight"
              << "shot " + dir + "/stages.png"
              << "tap Stages/Panel/Fight"
              << "wait-scene SampleScene";
        for (int i = 0; i < 4; ++i)
            first << "wait TutorialCanvas/Panel/Next"
                  << "tap TutorialCanvas/Panel/Next";
        first << "wait Joystick"
              << "key space down"
              << "hunt-all 14400"
              << "key space up"
              // The exit button takes the hero to the portal, and in the portal opens the win panel.
              << "wait ButtonExit"
              << "tap ButtonExit"
              << "wait ButtonExit/IconExit 600"
              << "tap ButtonExit"
              << "wait PanelWin/ButtonCollect 600"
              << "shot " + dir + "/won.png"
              << "tap PanelWin/ButtonCollect"
              << "wait-scene Hub"
              << "wait BtnPlay";
        first.Pause(240);
        first << "quit";
        runs[0] = std::make_unique<GameRun>(RunDesktopGame(
            dir, { "--seed", "5", "--input", WriteScript(dir, "first.txt", first.str()) }, 420));
        Tokens(0);

        Script second;
        second << "wait-scene Hub"
               << "wait BtnSettings";
        second.Pause(300);
        second << "tap BtnSettings"
               << "wait PanelSettings"
               << "shot " + dir + "/settings.png"
               << "quit";
        runs[1] = std::make_unique<GameRun>(RunDesktopGame(
            dir, { "--seed", "6", "--input", WriteScript(dir, "second.txt", second.str()) }, 240));
        Tokens(1);
    }
    static void TearDownTestSuite()
    {
        if (runs[1] && !::testing::UnitTest::GetInstance()->current_test_suite()->Failed())
            fs::remove_all(dir);
        runs[0].reset();
        runs[1].reset();
    }
    // The account entries of the preferences after a run.
    static void Tokens(int run)
    {
        for (const char* key : { "userID", "userToken", "email", "passwd" }) {
            const std::string cmd = "sqlite3 " + dir + "/prefs.db \"SELECT value FROM prefs WHERE key = '"
                + key + "'\" 2>/dev/null";
            std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
            std::string out;
            char buf[512];
            while (pipe && fgets(buf, sizeof buf, pipe.get()))
                out += buf;
            while (!out.empty() && out.back() == '\n')
                out.pop_back();
            account[run][key] = out;
        }
    }
    static inline std::string dir;
    static inline std::unique_ptr<GameRun> runs[2];
    static inline std::map<std::string, std::string> account[2];
};

TEST_F(PlayNowRun, PlaysAStageOnADeviceAccountThatTheNextStartSignsInAgain)
{
    if (!HaveKeyring())
        GTEST_SKIP() << "no gnome-keyring: Play now needs a protected storage for its password";
    ASSERT_TRUE(runs[0] && runs[1]);
    ASSERT_EQ(runs[0]->exitStatus, 0) << runs[0]->log;
    ASSERT_EQ(runs[1]->exitStatus, 0) << runs[1]->log;
    const std::string& first = runs[0]->log;
    const std::string second = runs[1]->log.substr(std::min(first.size(), runs[1]->log.size()));

    // One registration, of a device account, and no sign-in form filled in on the way.
    EXPECT_NE(first.find("PlayerDataModel: registering a device account"), std::string::npos);
    EXPECT_EQ(first.find("UserRegisterByServer success!"), first.rfind("UserRegisterByServer success!"));
    EXPECT_EQ(first.find("UserLoginByServer success!"), std::string::npos) << "registering signs in";
    EXPECT_NE(first.find("the stage was cleared"), std::string::npos);
    EXPECT_NE(first.find("scene Hub loaded"), first.rfind("scene Hub loaded"))
        << "back in the hub after the stage";
    EXPECT_TRUE(account[0]["email"].size() > 25
        && account[0]["email"].compare(account[0]["email"].size() - 24, 24, "@device.runedeep.invalid") == 0)
        << account[0]["email"];
    EXPECT_EQ(account[0]["passwd"], "") << "the password is not in the preferences";

    // The next start: the same account, signed in again by itself with a fresh token.
    EXPECT_NE(second.find("---> auto login success!"), std::string::npos) << second;
    EXPECT_EQ(second.find("UserRegisterByServer"), std::string::npos) << "no second account";
    EXPECT_EQ(account[1]["userID"], account[0]["userID"]);
    EXPECT_EQ(account[1]["email"], account[0]["email"]);
    EXPECT_NE(account[1]["userToken"], account[0]["userToken"]);

    for (const char* shot : { "account.png", "stages.png", "won.png", "settings.png" }) {
        SCOPED_TRACE(shot);
        EXPECT_GT(Shot(dir + "/" + shot).Contrast(), 5);
    }
}
}
