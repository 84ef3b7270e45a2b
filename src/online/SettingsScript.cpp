/*
 * Ties the settings panel's widgets to the live audio sources and the stored preferences. Start
 * fills the sliders, after which Update copies them to the sources every frame and OnChange writes
 * them to the preferences, so hearing a change and keeping it are separate steps. The mute
 * switches flip static flags of the sound manager, and the pictures are drawn from those flags.
 * The account and language part is redrawn from the models by ReflushUI after whatever may have
 * changed them: opening the panel, choosing a language, signing out.
 */
#include "online/SettingsScript.h"

#include "core/GameGPS.h"
#include "core/SoundManager.h"
#include "core/UIScript.h"
#include "core/Widgets.h"
#include "online/PlayerDataModel.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"
#include "platform/SceneManager.h"
#include "platform/Translation.h"
#include "platform/UI.h"

#include <algorithm>

SettingsScript::Statics SettingsScript::statics;
// The reset assigns fresh values into the same object, so the header's isOpen reference stays
// bound to it.
const bool SettingsScript::resetRegistered = ProcessState::Register("SettingsScript", [] { statics = {}; });

namespace {
// Looked up at each use and possibly null, so every caller tests the result.
SoundManager* Sound()
{
    return SoundManager::_internal;
}

}

void SettingsScript::Start()
{
    SoundManager* sound = Sound();
    // The live source wins over the stored value, which serves only when there is no source to
    // ask; with nothing stored the volume is 1.
    const float effects = sound && sound->_audioSource ? sound->_audioSource->volume
                                                       : GameGPS::GetFloat("audioSource.volume", 1);
    const float music = sound && sound->_audioSourceMusic ? sound->_audioSourceMusic->volume
                                                          : GameGPS::GetFloat("audioSourceMusic", 1);
    // Set without raising the slider's change event: these values were read back, not chosen by
    // the player.
    if (sliderSound)
        sliderSound->SetValueWithoutNotify(effects);
    if (sliderMusic)
        sliderMusic->SetValueWithoutNotify(music);
    ShowMutePictures();
    if (Panel)
        Panel->SetActive(false);
    Widgets::SetShown(PanelSignOutDevice, false);
    ReflushUI();
}

// The comparison is strict: a slider at 0.05 gives 0, one exactly at the floor keeps its value.
// Without a slider the result is full volume, so callers test sliderMusic first.
float SettingsScript::MusicVolume() const
{
    const float music = sliderMusic ? sliderMusic->value() : 1;
    return music < MusicFloor ? 0 : music;
}

// The sliders rule here: a volume that other code gives to one of these sources lasts only until
// the next frame. The single effects slider drives both the one-shot and the looping source.
void SettingsScript::Update()
{
    SoundManager* sound = Sound();
    if (!sound)
        return;
    if (sliderSound) {
        if (sound->_audioSource)
            sound->_audioSource->volume = sliderSound->value();
        if (sound->_audioSourceLoop)
            sound->_audioSourceLoop->volume = sliderSound->value();
    }
    if (sliderMusic && sound->_audioSourceMusic)
        sound->_audioSourceMusic->volume = MusicVolume();
}

void SettingsScript::OpenPanel()
{
    // The account may have changed since the panel last showed it (Play now, a new address).
    ReflushUI();
    if (Panel)
        Panel->SetActive(true);
    SoundManager::_PlaySound(SoundId::MenuOpen);
    isOpen = true;
}

void SettingsScript::ClosePanel()
{
    if (Panel)
        Panel->SetActive(false);
    Widgets::SetShown(PanelSignOutDevice, false);
    isOpen = false;
}

void SettingsScript::OnChange()
{
    const float effects = sliderSound ? sliderSound->value() : GameGPS::GetFloat("audioSource.volume", 1);
    GameGPS::SetFloat("audioSource.volume", effects);
    GameGPS::SetFloat("audioSourceLoop", effects);
    // The floor is applied before storing, so a slider left at 0.05 is kept as 0. Without a slider
    // the stored value is written back unchanged.
    GameGPS::SetFloat(
        "audioSourceMusic", sliderMusic ? MusicVolume() : GameGPS::GetFloat("audioSourceMusic", 1));
    GameGPS::Save();
}

// 0 switches the effects, 1 the music; another id leaves before anything is redrawn or saved. The
// flag flips and is stored even when no sound manager exists, so the choice is not lost.
void SettingsScript::MuteSound(int id)
{
    SoundManager* sound = Sound();
    if (id == 1) {
        SoundManager::muteMusic = !SoundManager::muteMusic;
        if (sound && sound->_audioSourceMusic)
            sound->_audioSourceMusic->mute = SoundManager::muteMusic;
        GameGPS::SetBool("muteMusic", SoundManager::muteMusic);
    } else if (id == 0) {
        SoundManager::muteSound = !SoundManager::muteSound;
        if (sound && sound->_audioSource)
            sound->_audioSource->mute = SoundManager::muteSound;
        if (sound && sound->_audioSourceLoop)
            sound->_audioSourceLoop->mute = SoundManager::muteSound;
        GameGPS::SetBool("muteSound", SoundManager::muteSound);
    } else {
        return;
    }
    ShowMutePictures();
    GameGPS::Save();
}

void SettingsScript::ShowMutePictures()
{
    if (soundImage)
        soundImage->sprite = soundSprite[SoundManager::muteSound ? 0 : 1];
    if (musicImage)
        musicImage->sprite = musicSprite[SoundManager::muteMusic ? 0 : 1];
}

// The signed-out branch sets the buttons in every scene, the signed-in one only in the hub;
// elsewhere they stay as they were. The account text is updated in both cases.
void SettingsScript::ReflushUI()
{
    const auto& model = PlayerDataModel::GetInstance();
    Widgets::SetText(txtLanguage, LanguageLabel + LanguageName(Translation::Language()));
    if (model.userID.empty()) {
        if (txtUserEmail)
            txtUserEmail->text = "No User";
        Widgets::SetShown(BtnLogOut, false);
        Widgets::SetShown(BtnLogIn, true);
        Widgets::SetShown(BtnAddEmail, false);
        return;
    }
    const bool device = PlayerDataModel::IsDeviceAddress(model.email);
    // A device account with user id 42 reads "Device account #42".
    if (txtUserEmail)
        txtUserEmail->text = device ? DeviceAccount + model.userID : "Email: " + model.email;
    if (SceneManager::ActiveSceneName() == "Hub") {
        Widgets::SetShown(BtnLogOut, true);
        Widgets::SetShown(BtnLogIn, false);
        Widgets::SetShown(BtnAddEmail, device);
    }
}

// A language without an entry here is shown by its code, so "de" stays "de".
std::string SettingsScript::LanguageName(const std::string& language)
{
    if (language == "ru")
        return "Русский";
    if (language == "en")
        return "English";
    return language;
}

void SettingsScript::NextLanguage()
{
    const auto languages = Translation::Languages();
    if (languages.empty())
        return;
    // Wraps around: with a list of "en" and "ru", "ru" is followed by "en". A current language
    // that is not in the list leads to the first entry.
    auto at = std::find(languages.begin(), languages.end(), Translation::Language());
    const std::string next
        = at == languages.end() || at + 1 == languages.end() ? languages.front() : *(at + 1);
    // The choice is stored only after the switch succeeded, so the preference never names a
    // language that was refused here.
    if (!Translation::SetLanguage(next))
        return;
    Platform::Prefs().Set(LanguageKey, next);
    ReflushUI();
}

void SettingsScript::BtnUpCloudOnClick()
{
    PlayerDataModel::GetInstance().SaveData([] { UIScript::Alert(CloudSaved); });
}

void SettingsScript::BtnLogOutOnClick()
{
    // A device account has no address of the player's: once signed out it cannot be signed in
    // to again, so the player is asked first.
    if (PanelSignOutDevice && PlayerDataModel::GetInstance().IsDeviceAccount()
        && !PanelSignOutDevice->activeSelf()) {
        PanelSignOutDevice->SetActive(true);
        return;
    }
    SignOut();
}

// Saving comes first and signing out starts from its callback, while the account to save to is
// still signed in. The panel is then redrawn and closed without waiting for the callback given to
// the model's SignOut.
void SettingsScript::SignOut()
{
    Widgets::SetShown(PanelSignOutDevice, false);
    // The callback may run after this component is gone, hence the test of self before the panel
    // is touched.
    Ref<SettingsScript> self(this);
    PlayerDataModel::GetInstance().SaveData([self] {
        // The token is ended on the server too; on the phones the game quits once that is done.
        PlayerDataModel::GetInstance().SignOut([] {
            const auto kind = Platform::platform();
            if (kind == Platform::Kind::Android || kind == Platform::Kind::IPhonePlayer)
                Platform::Quit();
        });
        if (self) {
            self->ReflushUI();
            self->ClosePanel();
        }
    });
}
