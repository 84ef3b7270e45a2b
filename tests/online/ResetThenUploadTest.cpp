// A profile that could not be read, or a store that began empty, meets the account's cloud copy:
// the player is told on screen, the copy is offered, and nothing goes up over it until the
// player has chosen.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "content/InstallContent.h"
#include "content/UIBuild.h"
#include "core/Currency.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "flow/GameManager.h"
#include "flow/ProfileNotice.h"
#include "core/Tutorial.h"
#include "online/PlayerDataModel.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace {
constexpr float Frame = 1.f / 60.f;

class ResetThenUploadTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InstallContent();
    }
    void TearDown() override
    {
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }

    // A new device for each case: nothing of an earlier case's account is stored.
    void FreshDevice()
    {
        Restart();
        prefs = std::make_shared<MemoryPreferences>();
        Platform::SetPreferences(prefs);
        Platform::SetCredentials(std::make_shared<MemoryCredentialStore>());
        server = std::make_unique<OnlineTest::FakeServer>();
        server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
        server->Answer("/api/getcoin", R"({"code":200,"msg":"ok","coin":0,"gem":0})");
        Tutorial::isOverTut = true;
    }
    // Waits through "Loading" back into the hub.
    void BackInTheHub()
    {
        Tick(200, Frame);
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 10, Frame));
        Tick(2, Frame);
    }
    void BootToHub()
    {
        SceneManager::LoadSceneImmediate("Boot");
        ASSERT_TRUE(TickUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 10, Frame));
        Tick(2, Frame);
    }
    void SignIn(const std::string& copy)
    {
        server->Answer("/api/login",
            R"({"code":200,"msg":"login success","userid":7,"token":"abc","email":"p@q.co","config":")" + copy
                + "\"}");
        int done = 0;
        PlayerDataModel::GetInstance().UserLogin("p@q.co", "pw", [&] { ++done; }, {});
        ASSERT_TRUE(TickUntil([&] { return done > 0; }, 5, Frame));
        Tick(2, Frame);
    }
    // The uploads a stage clear and the other upload moments make.
    size_t Upload()
    {
        int done = 0;
        PlayerDataModel::GetInstance().SaveData([&] { ++done; });
        TickUntil([&] { return done > 0; }, 5, Frame);
        EXPECT_EQ(done, 1) << "the game goes on after an upload moment, sent or not";
        return server->Count("/api/putconfig");
    }
    static std::string Copy(float stamp, int level)
    {
        return GameGPS::BuildBlob(
            DataState { stamp, { { "lvlMax", std::to_string(level) }, { "gold", "900" } } });
    }
    GameObject* Shown(const std::string& name)
    {
        GameObject* o = GameObject::Find(name);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    std::string PanelText()
    {
        GameObject* text
            = Shown("ProfileNoticePanel") ? Shown("ProfileNoticePanel")->FindChild("Text") : nullptr;
        return text ? text->GetComponent<Text>()->text : "";
    }
    void Tap(const std::string& name)
    {
        GameObject* widget = Shown(name);
        ASSERT_NE(widget, nullptr) << name << " is not shown";
        EXPECT_TRUE(EventSystem::Tap(widget)) << name << " is covered";
        Tick(2, Frame);
    }

    std::unique_ptr<OnlineTest::FakeServer> server;
};
}

TEST_F(ResetThenUploadTest, AnUnreadableProfileIsToldAndTheCloudCopyIsOfferedBeforeAnyUpload)
{
    struct Case {
        const char* name;
        const char* choice;
        int levelAfter;
    };
    // The stage clear below unlocks level 2 of this device's progress.
    for (const Case& c : { Case { "the player takes the cloud copy", "BtnUseCloudCopy", 8 },
             Case { "the player keeps this device's progress", "BtnKeepThisDevice", 2 } }) {
        SCOPED_TRACE(c.name);
        FreshDevice();
        prefs->Set(GameGPS::ProfileKey, "this is no profile");
        BootToHub();
        EXPECT_NE(PanelText().find("Your saved progress could not be read"), std::string::npos)
            << PanelText();
        EXPECT_TRUE(prefs->HasKey(GameGPS::CorruptKey)) << "the unreadable copy is kept";
        Tap("BtnNoticeOk");
        EXPECT_EQ(Shown("ProfileNoticePanel"), nullptr);

        // The player plays on from the start; the next stage clear would upload.
        Currency::PlusGold(10);
        // A stamp far beyond the cloud copy's, as many saves of the fresh profile would give.
        DataState state = GameGPS::Data();
        state.realtimeSinceStartup = 5000;
        GameGPS::SetData(state);
        SignIn(Copy(300, 8));
        EXPECT_NE(PanelText().find("level 8"), std::string::npos) << PanelText();
        EXPECT_NE(Shown("BtnUseCloudCopy"), nullptr);
        EXPECT_NE(Shown("BtnKeepThisDevice"), nullptr);
        EXPECT_EQ(Upload(), 0u) << "no upload while the player has not chosen";
        GameManager::LoadSceneHub(true);
        BackInTheHub();
        EXPECT_EQ(server->Count("/api/putconfig"), 0u) << "a stage clear does not upload either";
        ASSERT_NE(Shown("ProfileNoticePanel"), nullptr) << "the choice waits in the hub";

        Tap(c.choice);
        BackInTheHub();
        EXPECT_EQ(Shown("ProfileNoticePanel"), nullptr);
        EXPECT_EQ(GameGPS::GetInt("lvlMax", 1), c.levelAfter);
        EXPECT_EQ(GameState::lvlMax, c.levelAfter) << "the hub reads the chosen progress";
        EXPECT_EQ(Upload(), 1u) << "the chosen progress goes up";
    }
}

TEST_F(ResetThenUploadTest, AFreshStoreNeverReplacesTheAccountsCopyWithoutTheChoice)
{
    struct Case {
        const char* name;
        float copyStamp;
        bool accountStoredAtStart;
        bool offered;
        int levelAfterSignIn;
    };
    const Case cases[] = {
        // A stamp is no guide between a fresh store and the account's copy: the player chooses.
        { "fresh store, larger stamp than the copy", 100, false, true, 1 },
        // A plainly newer copy is taken as a sign-in always took it.
        { "fresh store, older than the copy", 1e6f, false, false, 8 },
        // An account from an earlier start, a store without a profile: no upload until a sign-in
        // has shown the account's copy.
        { "stored account, fresh store", 100, true, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDevice();
        if (c.accountStoredAtStart) {
            prefs->Set(PlayerDataModel::userIdKey, "7");
            prefs->Set(PlayerDataModel::userTokenKey, "abc");
        }
        BootToHub();
        EXPECT_EQ(Shown("ProfileNoticePanel"), nullptr) << "nothing was lost: nothing to tell";
        if (c.accountStoredAtStart) {
            EXPECT_EQ(Upload(), 0u);
            Tick(1, Frame);
            GameObject* warning = Shown("SaveWarning");
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(
                warning->FindChild("Text")->GetComponent<Text>()->text, ProfileNotice::HeldCloudTapText);
            Tap("SaveWarning");
            EXPECT_NE(Shown("PanelAccount"), nullptr) << "the line leads to the account window";
        }
        Currency::PlusGold(10);
        DataState state = GameGPS::Data();
        state.realtimeSinceStartup = 5000;
        GameGPS::SetData(state);
        SignIn(Copy(c.copyStamp, 8));
        EXPECT_EQ(Shown("BtnUseCloudCopy") != nullptr, c.offered);
        EXPECT_EQ(GameGPS::GetInt("lvlMax", 1), c.levelAfterSignIn);
        EXPECT_EQ(Upload(), c.offered ? 0u : 1u);
        if (c.offered) {
            Tap("BtnKeepThisDevice");
            EXPECT_EQ(Upload(), 1u);
        }
    }
}

TEST_F(ResetThenUploadTest, ANewAccountOrAnEmptyCopyHasNothingToProtect)
{
    for (const bool registers : { true, false }) {
        SCOPED_TRACE(registers ? "a new account" : "an account without a copy");
        FreshDevice();
        prefs->Set(GameGPS::ProfileKey, "this is no profile");
        BootToHub();
        Tap("BtnNoticeOk");
        if (registers) {
            server->Answer("/api/register",
                R"({"code":200,"msg":"register success","userid":12,"email":"n@q.co","token":"tok"})");
            PlayerDataModel::GetInstance().UserRegister("n@q.co", "pw", {}, {});
            ASSERT_TRUE(TickUntil([] { return PlayerDataModel::GetInstance().IsLogin(); }, 5, Frame));
        } else {
            SignIn("");
        }
        EXPECT_EQ(Shown("ProfileNoticePanel"), nullptr);
        EXPECT_EQ(Upload(), 1u);
    }
}

TEST(ResetThenUploadKeys, TheStoreKnowsTheAccountsEntryByTheAccountModelsName)
{
    // The save store sits below the account model and cannot include it; it names the entry
    // that tells of an account stored at an earlier start, and must name the same one.
    EXPECT_STREQ(GameGPS::AccountEntry, PlayerDataModel::userIdKey);
}
