#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"

#include <string>

class AdsManager;
class GameObject;
class Image;
class Text;

// The panel that asks whether to watch a rewarded video; its button starts the video.
class AskForAds : public Component {
    struct Statics {
        AskForAds* instance { nullptr };
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline AskForAds*& instance = statics.instance;

    GameObject* Panel { nullptr };
    AdsManager* AM { nullptr };
    Text* textCount { nullptr };
    Image* Avatar { nullptr };

    void Start() override;
    void OnDestroy() override;

    // Hides the panel and starts the video.
    void Show();
    // Opens the panel on the rune-upgrade offer, with its amount drawn and held and shown with
    // its picture; an offer that has no amount opens nothing (no video for nothing). Returns
    // whether the panel opened.
    bool OpenOffer();
    // Closes the panel without a video; the offer runs on.
    void Decline();
    // What the panel says of the offer: the amount and what it is.
    static constexpr const char* OfferSuffix = " rune upgrades";
    static constexpr const char* NothingOnOffer = "No reward is on offer right now.";
    // The panel is opened by the scene's own binding; this form is kept and does nothing.
    void OpenPanel(const std::string& text, const Sprite& sprite)
    {
        (void)text;
        (void)sprite;
    }
};
