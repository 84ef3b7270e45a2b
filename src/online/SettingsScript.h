#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>
#include <string>

class Button;
class GameObject;
class Image;
class Slider;
class Text;

// The settings panel: effect and music volumes, the two mute switches, the account status, the
// cloud upload on request and signing out. It writes the volume and mute keys that the sound
// manager reads when a scene starts.
class SettingsScript : public Component {
    struct Statics {
        bool isOpen { false };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline bool& isOpen = statics.isOpen;
    // Music quieter than this is silence: the slider's low end would otherwise hum on.
    static constexpr float MusicFloor = 0.09f;
    static constexpr const char* CloudSaved = "Saveing Data to Cloud Success ";
    // Preferences entry: the language the player chose ("en", "ru"); absent, the system's.
    static constexpr const char* LanguageKey = "language";

    // Set in the scene.
    GameObject* Panel { nullptr };
    Slider* sliderSound { nullptr };
    Slider* sliderMusic { nullptr };
    Image* soundImage { nullptr };
    Image* musicImage { nullptr };
    // Index 1 = on, 0 = muted.
    std::array<Sprite, 2> soundSprite {};
    std::array<Sprite, 2> musicSprite {};
    Text* txtUserEmail { nullptr };
    Button* BtnLogOut { nullptr };
    Button* BtnLogIn { nullptr };
    // Optional: the hub's way for a device account to get the player's own address, and the
    // question asked before a device account is signed out (it could not be signed in again).
    Button* BtnAddEmail { nullptr };
    GameObject* PanelSignOutDevice { nullptr };
    // Optional: the language button's label.
    Text* txtLanguage { nullptr };

    void Start() override;
    void Update() override;

    void OpenPanel();
    void ClosePanel();
    void OnChange();
    void MuteSound(int id);
    void ReflushUI();
    void BtnUpCloudOnClick();
    void BtnLogOutOnClick();
    // Signs out without asking (the device-account question's yes).
    void SignOut();
    // Moves to the next language that has a catalogue and keeps the choice.
    void NextLanguage();

    // What the account line says for a device account: it has no address worth showing.
    static constexpr const char* DeviceAccount = "Device account #";
    static constexpr const char* LanguageLabel = "Language: ";
    // Each language's name in itself, as a language list shows it.
    static std::string LanguageName(const std::string& language);

private:
    void ShowMutePictures();
    // The volume the music gets from the slider, with the floor applied.
    float MusicVolume() const;
};
