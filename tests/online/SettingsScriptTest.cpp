// The settings panel: volumes and their floor, mute switches, account status, upload, sign-out.
#include "OnlineTestSupport.h"

#include "EngineTest.h"

#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/Tutorial.h"
#include "online/HttpDataManager.h"
#include "online/PlayerDataModel.h"
#include "online/SettingsScript.h"

#include "content/i18n/Languages.h"
#include "platform/Translation.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace {

// Preferences that count the writes of the profile, the way the device would see saves.
class CountingPreferences final : public Preferences {
public:
    // Reads and deletions go straight through uncounted, so only writes can move the counter.
    std::optional<std::string> Get(const std::string& key) const override { return inner.Get(key); }
    void Set(const std::string& key, const std::string& value) override
    {
        // The comparison adds 1 for the profile key and 0 for every other key. A write counts even
        // when the value is the same as before, so the tests count saves, not changes.
        profileWrites += key == GameGPS::ProfileKey;
        inner.Set(key, value);
    }
    void Delete(const std::string& key) override { inner.Delete(key); }
    // Public, so that a test can look at what is really stored, past the GameGPS and settings code
    // that wrote it.
    MemoryPreferences inner;
    int profileWrites { 0 };
};

// Runs a real SettingsScript and SoundManager on hand-made widgets. The counting preferences stand
// under the whole game, so a test can move a control, then compare the audio sources, the stored
// values and the number of profile writes. A test that needs other stored values or another scene
// loads the scene and calls BuildScene again.
class SettingsScriptTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Kept under its own type as well as handed to the platform, because the Preferences
        // interface has no counter and no inner store to ask for.
        counting = std::make_shared<CountingPreferences>();
        Platform::SetPreferences(counting);
        Tutorial::isOverTut = true;
        server = std::make_unique<OnlineTest::FakeServer>();
        alert = std::make_unique<OnlineTest::AlertLine>();
        // The scenes are registered with builders that do nothing. Only their names matter to the
        // panel; BuildScene supplies the objects.
        SceneManager::Register("Hub", [] {});
        SceneManager::Register("SampleScene", [] {});
        SceneManager::LoadSceneImmediate("Hub");
        BuildScene();
    }
    // Call this after a scene load, not before. It makes a full new set of objects and points the
    // fixture's members at them.
    void BuildScene()
    {
        alert = std::make_unique<OnlineTest::AlertLine>();
        GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
        GameObject* soundObject = GameObject::Create("SoundManager");
        // Three sources of the same type sit on one object, so they are told apart by these
        // pointers alone. Mixing up two of them would make the volume and mute checks test the
        // wrong channel.
        effects = soundObject->AddComponent<AudioSource>();
        loop = soundObject->AddComponent<AudioSource>();
        music = soundObject->AddComponent<AudioSource>();
        sound = soundObject->AddComponent<SoundManager>();
        sound->_audioSource = effects;
        sound->_audioSourceLoop = loop;
        sound->_audioSourceMusic = music;
        // Comes after the three assignments because the settings are applied to those sources.
        sound->ApplySettings();

        GameObject* holder = GameObject::Create("Settings");
        settings = holder->AddComponent<SettingsScript>();
        settings->Panel = GameObject::Create("Panel", holder);
        settings->sliderSound = GameObject::Create("Sound", settings->Panel)->AddComponent<Slider>();
        settings->sliderMusic = GameObject::Create("Music", settings->Panel)->AddComponent<Slider>();
        settings->soundImage = GameObject::Create("SoundImage", settings->Panel)->AddComponent<Image>();
        settings->musicImage = GameObject::Create("MusicImage", settings->Panel)->AddComponent<Image>();
        // Index 0 is the muted picture and index 1 the audible one, so a stored mute of true must
        // end up showing the "_off" name.
        settings->soundSprite = { Sprite { "sound_off" }, Sprite { "sound_on" } };
        settings->musicSprite = { Sprite { "music_off" }, Sprite { "music_on" } };
        settings->txtUserEmail = GameObject::Create("Email", settings->Panel)->AddComponent<Text>();
        settings->BtnLogOut = GameObject::Create("LogOut", settings->Panel)->AddComponent<Button>();
        settings->BtnLogIn = GameObject::Create("LogIn", settings->Panel)->AddComponent<Button>();
        settings->BtnAddEmail = GameObject::Create("AddEmail", settings->Panel)->AddComponent<Button>();
        // A child of the holder and not of Panel, so hiding the settings panel does not hide this
        // question with it.
        settings->PanelSignOutDevice = GameObject::Create("SignOutDevice", holder);
        settings->txtLanguage = GameObject::Create("Language", settings->Panel)->AddComponent<Text>();
        // The script's fields are filled in after AddComponent, so it gets one frame here to start
        // with them in place. Tests may check the sliders and the hidden panel right after
        // BuildScene.
        Tick();
    }
    // The network goes before the base teardown, so no later test meets this one's server.
    void TearDown() override
    {
        server.reset();
        Platform::SetHttp(nullptr);
        EngineTest::TearDown();
    }

    std::shared_ptr<CountingPreferences> counting;
    std::unique_ptr<OnlineTest::FakeServer> server;
    std::unique_ptr<OnlineTest::AlertLine> alert;
    // Not owned. Each BuildScene overwrites these, so a copy taken before a second call still
    // means the older objects.
    AudioSource* effects { nullptr };
    AudioSource* loop { nullptr };
    AudioSource* music { nullptr };
    SoundManager* sound { nullptr };
    SettingsScript* settings { nullptr };
};

TEST_F(SettingsScriptTest, StartsFromTheStoredVolumesAndHidesThePanel)
{
    // SetUp has already built a panel from the defaults. These values are seen only because the
    // scene is loaded and built once more below.
    GameGPS::SetFloat("audioSource.volume", 0.4f);
    GameGPS::SetFloat("audioSourceMusic", 0.7f);
    GameGPS::SetBool("muteMusic", true);
    SceneManager::LoadSceneImmediate("Hub");
    BuildScene();
    EXPECT_FLOAT_EQ(settings->sliderSound->value(), 0.4f);
    // The music is muted, yet its slider keeps 0.7: muting changes the picture and leaves the
    // chosen volume alone.
    EXPECT_FLOAT_EQ(settings->sliderMusic->value(), 0.7f);
    EXPECT_EQ(settings->musicImage->sprite.name, "music_off");
    EXPECT_EQ(settings->soundImage->sprite.name, "sound_on");
    EXPECT_FALSE(settings->Panel->activeSelf());
    EXPECT_FALSE(SettingsScript::isOpen);
}

// The sound slider drives both the effects and the loop source. The music slider has a floor under
// which nothing is heard.
TEST_F(SettingsScriptTest, SlidersDriveTheSourcesWithTheMusicFloor)
{
    struct Case {
        float sound;
        float music;
        float musicHeard;
    };
    // The music floor lies between the first two cases: 0.05 is heard as 0, while 0.09 passes
    // unchanged. The sound slider is tried at both ends of its range, 0 and 1.
    for (const Case& c : { Case { 0.3f, 0.05f, 0 }, Case { 1, 0.09f, 0.09f }, Case { 0, 0.5f, 0.5f } }) {
        SCOPED_TRACE(c.music);
        settings->sliderSound->SetValue(c.sound);
        settings->sliderMusic->SetValue(c.music);
        Tick();
        EXPECT_FLOAT_EQ(effects->volume, c.sound);
        EXPECT_FLOAT_EQ(loop->volume, c.sound);
        EXPECT_FLOAT_EQ(music->volume, c.musicHeard);
        // Taken after the sliders have moved, so only the write made by OnChange is counted. Three
        // values are stored with a single save.
        const int writes = counting->profileWrites;
        settings->OnChange();
        EXPECT_EQ(counting->profileWrites, writes + 1);
        EXPECT_FLOAT_EQ(GameGPS::GetFloat("audioSource.volume"), c.sound);
        EXPECT_FLOAT_EQ(GameGPS::GetFloat("audioSourceLoop"), c.sound);
        // What is stored is the volume heard, not the slider position: 0.05 on the slider is kept
        // as 0.
        EXPECT_FLOAT_EQ(GameGPS::GetFloat("audioSourceMusic"), c.musicHeard);
    }
}

// Switch 0 is for effects and loop, switch 1 for music. Each press flips the state, stores it as
// "0" or "1" and saves the profile once.
TEST_F(SettingsScriptTest, MuteSwitchesToggleStoreAndSave)
{
    const int writes = counting->profileWrites;
    settings->MuteSound(0);
    EXPECT_TRUE(effects->mute);
    EXPECT_TRUE(loop->mute);
    // The sound switch must leave the music source alone.
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(settings->soundImage->sprite.name, "sound_off");
    settings->MuteSound(0);
    EXPECT_EQ(GameGPS::GetString("muteSound"), "0");
    EXPECT_FALSE(effects->mute);
    // Two presses, two saves, although the second one brings back the starting state.
    EXPECT_EQ(counting->profileWrites, writes + 2);

    settings->MuteSound(1);
    EXPECT_TRUE(music->mute);
    EXPECT_EQ(GameGPS::GetString("muteMusic"), "1");
    EXPECT_EQ(settings->musicImage->sprite.name, "music_off");
    settings->MuteSound(7);
    // Two sound presses and one music press make three. Number 7 matches no switch and must not
    // add a fourth write.
    EXPECT_EQ(counting->profileWrites, writes + 3) << "an unknown switch changes nothing";
}

TEST_F(SettingsScriptTest, AccountStatus)
{
    settings->ReflushUI();
    EXPECT_EQ(settings->txtUserEmail->text, "No User");
    EXPECT_FALSE(settings->BtnLogOut->gameObject()->activeSelf());
    EXPECT_TRUE(settings->BtnLogIn->gameObject()->activeSelf());

    auto& model = PlayerDataModel::GetInstance();
    // Set directly, without a sign-in or a token: an id and an address are enough for the panel to
    // show the account.
    model.userID = "7";
    model.email = "p@q.co";
    settings->ReflushUI();
    EXPECT_EQ(settings->txtUserEmail->text, "Email: p@q.co");
    EXPECT_TRUE(settings->BtnLogOut->gameObject()->activeSelf());
    EXPECT_FALSE(settings->BtnLogIn->gameObject()->activeSelf());

    // In a battle the buttons stay as they are.
    SceneManager::LoadSceneImmediate("SampleScene");
    BuildScene();
    // Both buttons are put in the opposite state to what a signed-in player gets in the hub. If
    // ReflushUI touched them in a battle, the checks below would see them flip; the address text
    // is still refreshed.
    settings->BtnLogOut->gameObject()->SetActive(false);
    settings->BtnLogIn->gameObject()->SetActive(true);
    settings->ReflushUI();
    EXPECT_EQ(settings->txtUserEmail->text, "Email: p@q.co");
    EXPECT_FALSE(settings->BtnLogOut->gameObject()->activeSelf());
    EXPECT_TRUE(settings->BtnLogIn->gameObject()->activeSelf());
}

// Follows one account through a manual upload, a desktop sign-out and an Android sign-out.
TEST_F(SettingsScriptTest, UploadAndSignOut)
{
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    PlayerDataModel::GetInstance().SetUserData("7", "tk", "p@q.co", "pw");
    // Puts a profile in the store first, so that finding the store empty after the sign-out means
    // something.
    GameGPS::Save();
    settings->OpenPanel();
    EXPECT_TRUE(SettingsScript::isOpen);

    settings->BtnUpCloudOnClick();
    // The upload finishes over later frames, so its count and message are read only after waiting.
    Tick(40);
    EXPECT_EQ(server->Count("/api/putconfig"), 1u);
    EXPECT_EQ(alert->text->text, SettingsScript::CloudSaved);

    settings->BtnLogOutOnClick();
    Tick(40);
    EXPECT_EQ(server->Count("/api/putconfig"), 2u) << "the copy is uploaded before signing out";
    // Signing out empties the whole store, not just the account's entries.
    EXPECT_TRUE(counting->inner.Entries().empty());
    EXPECT_FALSE(PlayerDataModel::GetInstance().IsLogin());
    EXPECT_EQ(settings->txtUserEmail->text, "No User");
    EXPECT_FALSE(SettingsScript::isOpen);
    EXPECT_FALSE(Platform::QuitRequested()) << "the desktop build goes on";

    // The next save writes the profile again from the store in memory.
    GameGPS::Save();
    EXPECT_TRUE(counting->inner.HasKey(GameGPS::ProfileKey));

    Platform::SetKind(Platform::Kind::Android);
    // The first sign-out cleared the account, so a new one is needed before signing out again.
    PlayerDataModel::GetInstance().SetUserData("7", "tk", "p@q.co", "pw");
    settings->BtnLogOutOnClick();
    Tick(40);
    EXPECT_TRUE(Platform::QuitRequested());
    // The platform kind is not part of the fixture's objects, so it is put back by hand for the
    // tests that follow.
    Platform::SetKind(Platform::Kind::WindowsEditor);
}

TEST_F(SettingsScriptTest, ADeviceAccountIsNamedOffersAnAddressAndAsksBeforeSigningOut)
{
    server->Answer("/api/putconfig", R"({"code":200,"msg":"ok"})");
    auto& model = PlayerDataModel::GetInstance();
    model.SetUserData(
        "12", "tk", "device-00112233445566778899aabbccddeeff@device.runedeep.invalid", "secret");
    settings->OpenPanel();
    EXPECT_EQ(settings->txtUserEmail->text, "Device account #12") << "no generated address on screen";
    EXPECT_TRUE(settings->BtnAddEmail->gameObject()->activeSelf());
    EXPECT_TRUE(settings->BtnLogOut->gameObject()->activeSelf());

    // Signing out would lose it for good: the player is asked first.
    settings->BtnLogOutOnClick();
    Tick(40);
    EXPECT_TRUE(settings->PanelSignOutDevice->activeSelf());
    EXPECT_TRUE(model.IsLogin());
    // The wait is as long as the one that completes an upload in the test above, so zero means
    // that nothing was sent before the player answered.
    EXPECT_EQ(server->Count("/api/putconfig"), 0u);
    // The way on after the question: it signs out without asking again and closes the question.
    settings->SignOut();
    Tick(40);
    EXPECT_FALSE(model.IsLogin());
    EXPECT_FALSE(settings->PanelSignOutDevice->activeSelf());

    // An account with the player's own address is shown by it and signs out at once.
    model.SetUserData("13", "tk", "p@q.co", "pw");
    settings->OpenPanel();
    EXPECT_EQ(settings->txtUserEmail->text, "Email: p@q.co");
    EXPECT_FALSE(settings->BtnAddEmail->gameObject()->activeSelf());
    settings->BtnLogOutOnClick();
    Tick(40);
    EXPECT_FALSE(settings->PanelSignOutDevice->activeSelf());
    EXPECT_FALSE(model.IsLogin());
}

TEST_F(SettingsScriptTest, TheLanguageButtonGoesRoundTheCataloguesAndIsKept)
{
    Languages::Install();
    // The order matters as well as the content, since NextLanguage steps through it. With two
    // entries the second press must wrap round to the first.
    ASSERT_EQ(Translation::Languages(), (std::vector<std::string> { "en", "ru" }));
    // Fixes the starting point, so the result does not depend on the language active before.
    Translation::SetLanguage("en");
    settings->ReflushUI();
    EXPECT_EQ(settings->txtLanguage->text, "Language: English");
    settings->NextLanguage();
    EXPECT_EQ(Translation::Language(), "ru");
    EXPECT_EQ(settings->txtLanguage->text, "Language: Русский");
    // Read from the inner store under its own key: the choice is written at once, outside the
    // profile.
    EXPECT_EQ(counting->inner.GetString(SettingsScript::LanguageKey), "ru");
    settings->NextLanguage();
    EXPECT_EQ(Translation::Language(), "en");
    EXPECT_EQ(counting->inner.GetString(SettingsScript::LanguageKey), "en");
}

}
