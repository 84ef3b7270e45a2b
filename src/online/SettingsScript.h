#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <array>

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

    void Start() override;
    void Update() override;

    void OpenPanel();
    void ClosePanel();
    void OnChange();
    void MuteSound(int id);
    void ReflushUI();
    void BtnUpCloudOnClick();
    void BtnLogOutOnClick();

private:
    void ShowMutePictures();
    // The volume the music gets from the slider, with the floor applied.
    float MusicVolume() const;
};
