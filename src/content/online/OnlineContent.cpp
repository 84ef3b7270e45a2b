/*
 * Builds the online panels as trees of widgets and ties them to the components that run them. For
 * a typical window, a holder is created, the component is added to it, the widgets are made under
 * a panel, their pointers are stored in the component's fields, and the button callbacks call back
 * into that component. The account and settings holders stay inactive until their fields are
 * filled, so activating the holder is the last step. Links between windows are looked up at click
 * time, which lets the windows be built in a different order. The store depends on
 * RegisterTemplates for its tiles, because it refers to the tile template by name.
 */
#include "content/online/OnlineContent.h"

#include "content/UIBuild.h"
#include "content/hud/PanelCloser.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/Wiring.h"
#include "online/HttpDataManager.h"
#include "online/SettingsScript.h"
#include "online/UIShopPay.h"
#include "online/UIStoreShop.h"
#include "online/UIStoreShopItem.h"
#include "online/UIWindowAccount.h"
#include "online/UIWindowAddEmail.h"
#include "online/UserInfo.h"
#include "online/WebPage.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Prefabs.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

namespace {

using UIBuild::Layout;

// Almost opaque, so the scene behind the full-size account panel hardly shows through.
const Color Dim { 0.05f, 0.05f, 0.08f, 0.97f };

// The casts keep the low eight bits of a channel, so values must lie in 0 to 255: 256 would turn
// into 0.
uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(
        static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// Goods pictures: a pile of coins growing with the pack, or a cut gem growing with it.
SpriteImage PaintGoods(const std::string& name)
{
    // The picture starts as 0, whose alpha is 0 as well, so whatever is not painted below stays
    // see-through.
    const int size = 96;
    SpriteImage img(size, size, 0);
    // A name without a size word keeps the count of 1. The tests run from medium to huge and the
    // first match wins, so a name should carry one size word.
    int count = 1;
    if (name.find("medium") != std::string::npos)
        count = 2;
    else if (name.find("large") != std::string::npos)
        count = 3;
    else if (name.find("huge") != std::string::npos)
        count = 4;
    if (name.find("gem") != std::string::npos) {
        // The half-diagonal grows from 24 for a count of 1 to 42 for a count of 4. Around the
        // centre at 48 the largest gem reaches from 6 to 90, which still fits the 96 pixels.
        const float r = 18.0f + 6.0f * static_cast<float>(count);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The sum of the two distances is constant along a diamond's edge, so comparing it
                // with r cuts the gem shape. With r = 24, the pixel (48, 26) has the sum 22, more
                // than r - 4 = 20, and gets the dark rim; (48, 30) has the sum 18 and gets the
                // lighter of the two inner blues, because its y is below 48.
                const float dx = std::fabs(static_cast<float>(x) - 48),
                            dy = std::fabs(static_cast<float>(y) - 48);
                if (dx + dy <= r)
                    img.Set(x, y,
                        dx + dy > r - 4 ? Rgba(20, 60, 140)
                                        : (y < 48 ? Rgba(120, 200, 255) : Rgba(60, 140, 240)));
            }
        return img;
    }
    for (int i = 0; i < count; ++i) {
        // Coins step 12 to the side and 10 in height, from (30, 62) for the first to (66, 32) for
        // the fourth. With the radius of 22 the pile spans 8 to 88 across and 10 to 84 in height,
        // inside the picture. Later coins are painted over earlier ones, which makes the overlap.
        const float cx = 30.0f + 12.0f * static_cast<float>(i), cy = 62.0f - 10.0f * static_cast<float>(i);
        // Three discs from large to small: the 19 pixel face leaves 3 pixels of the darker disc as
        // a rim, and the highlight goes on last. Another order would bury the smaller discs.
        img.FillCircle(cx, cy, 22, Rgba(140, 90, 10));
        img.FillCircle(cx, cy, 19, Rgba(250, 196, 40));
        img.FillCircle(cx - 5, cy - 5, 6, Rgba(255, 236, 150));
    }
    return img;
}

// The mute switches: a speaker or a note, crossed out when muted.
SpriteImage PaintSwitch(const std::string& name)
{
    const int size = 64;
    SpriteImage img(size, size, 0);
    const uint32_t ink = Rgba(235, 225, 190);
    // The kind is chosen by a substring, so a name under this prefix that lacks "music" is drawn
    // as a speaker.
    if (name.find("music") != std::string::npos) {
        img.FillCircle(22, 46, 9, ink);
        img.FillRect(29, 12, 4, 34, ink);
        img.FillRect(29, 12, 16, 5, ink);
    } else {
        img.FillRect(12, 24, 12, 16, ink);
        // The speaker's cone is built from one-pixel columns: half the height is 8 at x = 24 and
        // 23 at x = 39, so the widest column covers y from 9 to 54.
        for (int x = 24; x < 40; ++x) {
            const int half = 8 + (x - 24);
            img.FillRect(x, 32 - half, 1, 2 * half, ink);
        }
    }
    // The muted state comes from the picture's name alone. The red diagonal is painted after the
    // symbol so that it crosses over it.
    if (name.find("off") != std::string::npos)
        for (int i = 4; i < 60; ++i)
            img.FillRect(i, i - 2, 3, 4, Rgba(220, 60, 50));
    return img;
}

// The canvas is asked for again on each call. BuildHubButtons looks for "PanelWebStore" directly
// through this object, so the store has to be built under the same one.
GameObject* SceneRoot()
{
    return UIBuild::SceneCanvas();
}

// Gives the X button and the registered close action the same callback. The registration has to
// come first: it uses onClick while it still holds the function, and the button then takes it over
// by std::move.
void CloseButton(GameObject* panel, std::function<void()> onClick)
{
    PanelCloser::Register(panel, onClick);
    UIBuild::MakeButton(panel, "Close", Layout::Anchored(1, 1, -50, -50, 70, 70), "X", std::move(onClick));
}

// Searched for at the time of use instead of being stored, so the settings can be built before the
// account window. The result may be null, and the caller has to test for it.
UIWindowAccount* AccountWindow()
{
    return GameObject::FindObjectOfType<UIWindowAccount>(true);
}

}

// The two painters are tied to name prefixes and the tile to ShopItemPrefab. BuildWebStore passes
// on nothing but that name, so this registration must have happened before the store makes a tile.
void OnlineContent::RegisterTemplates()
{
    SpriteLibrary::RegisterPainter("shopIcon/", PaintGoods);
    SpriteLibrary::RegisterPainter("online/", PaintSwitch);
    Prefabs::Register(ShopItemPrefab, [](GameObject& root) {
        auto* rect = root.AddComponent<RectTransform>();
        // Anchors and pivot all sit at the middle of the left edge, so a tile's x position is the
        // place of its own left side. The store's tileOrigin and tileStep count on this.
        rect->anchorMin = rect->anchorMax = rect->pivot = { 0, 0.5f };
        rect->sizeDelta = { 290, 300 };
        root.AddComponent<Image>()->sprite = Sprite { "ui/panel" };
        auto* item = root.AddComponent<UIStoreShopItem>();
        // Picture, amount and price start empty because the template is shared by different goods.
        // UIStoreShopItem holds the pointers through which a tile gets its own values.
        item->imgId = UIBuild::Picture(&root, "Picture", Layout::Anchored(0.5f, 1, 0, -12, 110, 110), "");
        item->imgId->raycastTarget = false;
        item->txtTitle = UIBuild::Label(&root, "Amount", Layout::Anchored(0.5f, 1, 0, -125, 270, 45), "", 34);
        item->txtPrice = UIBuild::Label(&root, "Price", Layout::Anchored(0.5f, 1, 0, -170, 270, 38), "", 28,
            TextAnchor::MiddleCenter, { 1, 0.63f, 0.05f, 1 });
        item->btnBuy = UIBuild::MakeButton(&root, "Buy", Layout::Anchored(0.5f, 0, 0, 12, 200, 62), "Buy");
    });
}

void OnlineContent::BuildClient()
{
    // These objects carry components without widgets, so they are not placed under the canvas as
    // the panels are.
    GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>();
    // A browser that gives up on a page after starting says so on the alert line.
    GameObject::Create("WebPageWatch")->AddComponent<WebPageWatch>();
}

void OnlineContent::BuildHubButtons()
{
    // A scene with any name other than the hub's gets the battle layout, and the early return
    // below keeps the store button and the level label out of it.
    const bool hub = SceneManager::ActiveSceneName() == Scenes::Hub;
    UIBuild::MakeButton(
        SceneRoot(), "BtnSettings",
        // In a battle under the stage's loot button at the top left, clear of the attack bar.
        hub ? Layout::Anchored(1, 1, -90, -55, 150, 80) : Layout::Anchored(0, 1, 350, -190, 200, 90),
        "Settings",
        [] {
            // The settings are searched for at the click, so this button may be built before them.
            // If there are none, the click does nothing.
            if (auto* settings = GameObject::FindObjectOfType<SettingsScript>(true))
                settings->OpenPanel();
        },
        "ui/button", 28);
    if (!hub)
        return;
    UIBuild::MakeButton(
        SceneRoot(), "BtnWebStore", Layout::Anchored(1, 1, -260, -55, 170, 80), "Store",
        [] {
            // Found by its object name, which must stay equal to the one BuildWebStore uses. The
            // store is brought to the front when it opens, over siblings that were added after it,
            // and the sound plays just when there is a store to open.
            if (GameObject* store = SceneRoot()->FindChild("PanelWebStore")) {
                store->SetActive(true);
                store->SetAsLastSibling();
                SoundManager::_PlaySound(SoundId::MenuOpen);
            }
        },
        "ui/button", 28);
    GameObject* level = UIBuild::Panel(
        SceneRoot(), "UserLevel", Layout::Anchored(1, 1, -450, -55, 180, 80), { 0, 0, 0, 0.55f });
    // The label's backdrop takes no pointer hits, so it does not get in the way of what lies under
    // it.
    level->GetComponent<Image>()->raycastTarget = false;
    UIBuild::Label(
        level, "Caption", Layout::Anchored(0, 0.5f, 18, 0, 90, 60), "Level", 26, TextAnchor::MiddleLeft);
    auto* info = level->AddComponent<UserInfo>();
    // The value reads "1" until something writes to txtLevel.
    info->txtLevel = UIBuild::Label(level, "Value", Layout::Anchored(1, 0.5f, -12, 0, 66, 60), "1", 34);
}

void OnlineContent::BuildAccountWindow()
{
    GameObject* holder = UIBuild::Rect(SceneRoot(), "AccountWindow", Layout::Fill());
    // Inactive while the component is added and its fields are filled, so that it wakes with its
    // widgets in place.
    holder->SetActive(false);
    auto* window = holder->AddComponent<UIWindowAccount>();
    // Two layers: the full-size panel dims the scene and is what gets shown or hidden, and the
    // frame inside it carries the form.
    GameObject* panel = UIBuild::Panel(holder, "PanelAccount", Layout::Fill(), Dim, "ui/white");
    window->panel = panel;
    GameObject* frame = UIBuild::Panel(panel, "Frame", Layout::At(0, -40, 1500, 820));
    UIBuild::Label(frame, "Title", Layout::Anchored(0.5f, 1, 0, -55, 800, 80), "Account", 52);
    // Why an account is asked for, before anything else.
    UIBuild::Label(frame, "Note", Layout::Anchored(0.5f, 1, 0, -130, 1300, 50),
        "An account keeps a cloud copy of your progress, so that nothing is lost.", 30);
    UIBuild::Rect(frame, "Divider", Layout::Anchored(0.5f, 1, 0, -200, 4, 590))->AddComponent<Image>()->color
        = { 1, 1, 1, 0.15f };

    // Left: play at once, on an account the game makes for this device. Right: sign up or
    // sign in with an address. Every widget sits on the frame itself, under the names the
    // form always had.
    const float left = -375, right = 375, top = -180;
    // The frame is 1500 wide and these widgets are anchored at its middle, so -375 and 375 are the
    // centres of its two halves. Heights are counted down from the frame's top edge: this heading
    // lies at -180 - 40 = -220.
    UIBuild::Label(
        frame, "QuickHeading", Layout::Anchored(0.5f, 1, left, top - 40, 640, 60), "Just play", 38);
    // Made with an empty callback and handed to the window through its field, like the sign-up and
    // sign-in buttons below. BtnTerms and BtnPrivacy get their action right here instead.
    window->BtnPlayNow = UIBuild::MakeButton(frame, "BtnPlayNow",
        Layout::Anchored(0.5f, 1, left, top - 170, 480, 120), "Play now", {}, "ui/button", 44);
    UIBuild::Label(frame, "QuickAbout", Layout::Anchored(0.5f, 1, left, top - 320, 620, 130),
        "The game makes an account for this device. You can give it your e-mail address later, in the "
        "settings.",
        28);
    UIBuild::Label(frame, "QuickConsent", Layout::Anchored(0.5f, 1, left, top - 450, 620, 80),
        "By playing you agree to the Terms and conditions and the Privacy Policy.", 24,
        TextAnchor::MiddleCenter, { 0.8f, 0.8f, 0.8f, 1 });

    UIBuild::Label(frame, "FormHeading", Layout::Anchored(0.5f, 1, right, top - 40, 680, 60),
        "With your e-mail address", 38);
    window->InputEmail
        = UIBuild::MakeInput(frame, "InputEmail", Layout::Anchored(0.5f, 1, right, top - 130, 640, 80),
            "E-mail", InputField::ContentType::EmailAddress);
    window->InputPasswd = UIBuild::MakeInput(frame, "InputPasswd",
        Layout::Anchored(0.5f, 1, right, top - 225, 640, 80), "Password", InputField::ContentType::Password);
    // Starts unticked, so agreeing is a step the player takes. The toggle has no caption of its
    // own; the wording is a separate label beside it.
    window->ToggleAgree = UIBuild::MakeToggle(
        frame, "ToggleAgree", Layout::Anchored(0.5f, 1, right - 288, top - 318, 64, 64), "", false);
    UIBuild::Label(frame, "AgreeText", Layout::Anchored(0.5f, 1, right + 40, top - 318, 560, 70),
        "I agree to the Terms and conditions and the Privacy Policy", 24, TextAnchor::MiddleLeft);
    UIBuild::MakeButton(
        frame, "BtnTerms", Layout::Anchored(0.5f, 1, right - 160, top - 405, 310, 64), "Terms and conditions",
        [window] { window->UserProtocolOnclick(); }, "ui/button", 24);
    UIBuild::MakeButton(
        frame, "BtnPrivacy", Layout::Anchored(0.5f, 1, right + 160, top - 405, 310, 64), "Privacy Policy",
        [window] { window->PrivacyPolicyOnclick(); }, "ui/button", 24);
    window->textPageAddress
        = UIBuild::Label(frame, "PageAddress", Layout::Anchored(0.5f, 1, right, top - 474, 700, 44), "", 20,
            TextAnchor::MiddleCenter, { 1, 0.92f, 0.4f, 1 });

    // The two variants share the inputs; the buttons under them change.
    window->SignGroup = UIBuild::Rect(frame, "SignGroup", Layout::Anchored(0.5f, 0, right, 15, 700, 100));
    // SignGroup and LoginGroup have the same anchor, offset and size, so their buttons lie on top
    // of each other and one group at a time may be active.
    window->BtnSignUp = UIBuild::MakeButton(window->SignGroup, "BtnSignUp",
        Layout::Anchored(0.5f, 0.5f, -170, 0, 320, 90), "Sign up", {}, "ui/button", 30);
    window->BtnLogin = UIBuild::MakeButton(window->SignGroup, "BtnLogin",
        Layout::Anchored(0.5f, 0.5f, 170, 0, 320, 90), "I have an account", {}, "ui/button", 26);
    window->LoginGroup = UIBuild::Rect(frame, "LoginGroup", Layout::Anchored(0.5f, 0, right, 15, 700, 100));
    window->BtnConfitm = UIBuild::MakeButton(window->LoginGroup, "BtnConfitm",
        Layout::Anchored(0.5f, 0.5f, -170, 0, 320, 90), "Sign in", {}, "ui/button", 30);
    window->BtnCreat = UIBuild::MakeButton(window->LoginGroup, "BtnCreat",
        Layout::Anchored(0.5f, 0.5f, 170, 0, 320, 90), "Create account", {}, "ui/button", 26);
    // Leaves LoginGroup as the group in view when the form is first shown.
    window->SignGroup->SetActive(false);
    CloseButton(frame, [window] { window->CloseOnclick(); });
    // The frame already has its own entry through CloseButton. This one registers the same action
    // for the full-size panel, the object that is switched on and off.
    PanelCloser::Register(panel, [window] { window->CloseOnclick(); });
    Wiring::Check("UIWindowAccount",
        { { "panel", window->panel }, { "InputEmail", window->InputEmail },
            { "InputPasswd", window->InputPasswd }, { "ToggleAgree", window->ToggleAgree },
            { "SignGroup", window->SignGroup }, { "BtnSignUp", window->BtnSignUp },
            { "BtnLogin", window->BtnLogin }, { "LoginGroup", window->LoginGroup },
            { "BtnConfitm", window->BtnConfitm }, { "BtnCreat", window->BtnCreat },
            { "BtnPlayNow", window->BtnPlayNow } });
    // The panel is hidden before the holder is activated. In the opposite order the component
    // would wake with the window already on show.
    panel->SetActive(false);
    holder->SetActive(true);
}

namespace {
// The window in which a device account takes the player's own address, over the settings.
UIWindowAddEmail* BuildAddEmail(GameObject* holder, SettingsScript* settings)
{
    // The host sits under the settings holder, which BuildSettings still keeps inactive at this
    // point. So the component waits to wake until that holder is activated, by which time the
    // fields below are set.
    GameObject* host = UIBuild::Rect(holder, "AddEmailWindow", Layout::Fill());
    auto* window = host->AddComponent<UIWindowAddEmail>();
    GameObject* panel = UIBuild::Panel(host, "PanelAddEmail", Layout::At(0, -40, 1000, 640));
    window->panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -60, 700, 80), "Your e-mail address", 46);
    UIBuild::Label(panel, "Note", Layout::Anchored(0.5f, 1, 0, -160, 880, 90),
        "The account keeps its progress and signs in with this address and password from now on.", 28);
    window->InputEmail = UIBuild::MakeInput(panel, "NewEmail", Layout::Anchored(0.5f, 1, 0, -270, 700, 80),
        "E-mail", InputField::ContentType::EmailAddress);
    // The length in the caption is a hint for the player; nothing in this function enforces it.
    window->InputPasswd = UIBuild::MakeInput(panel, "NewPasswd", Layout::Anchored(0.5f, 1, 0, -370, 700, 80),
        "Password (8 characters or more)", InputField::ContentType::Password);
    window->BtnSave = UIBuild::MakeButton(
        panel, "BtnSave", Layout::Anchored(0.5f, 0, 0, 70, 360, 90), "Save",
        [window] { window->SaveOnclick(); }, "ui/button", 32);
    CloseButton(panel, [window] { window->CloseOnclick(); });
    // Redraws the settings after a save, so that they match the account's new state. The raw
    // pointers are sound to capture because this window and the settings component live under the
    // same holder.
    window->onSaved = [settings] { settings->ReflushUI(); };
    // Hides the panel and leaves the host alone, so that the component stays on an active object
    // and can open the panel later.
    panel->SetActive(false);
    return window;
}

// The question before a device account is signed out.
GameObject* BuildSignOutQuestion(GameObject* holder, SettingsScript* settings)
{
    GameObject* ask = UIBuild::Panel(holder, "PanelSignOutDevice", Layout::At(0, -40, 900, 420));
    UIBuild::Label(ask, "Question", Layout::Anchored(0.5f, 1, 0, -30, 820, 220),
        "This account has no e-mail address: once signed out, it cannot be signed in to again and its "
        "progress is "
        "lost. Sign out anyway?",
        30);
    // Goes straight to SignOut, whereas the settings panel's own button calls BtnLogOutOnClick.
    // Calling that here would enter the same path again from its start.
    UIBuild::MakeButton(
        ask, "Yes", Layout::Anchored(0.5f, 0, -190, 40, 320, 90), "Sign out",
        [settings] { settings->SignOut(); }, "ui/button", 30);
    UIBuild::MakeButton(
        ask, "No", Layout::Anchored(0.5f, 0, 190, 40, 320, 90), "Cancel", [ask] { ask->SetActive(false); },
        "ui/button", 30);
    // Backing out of the question counts as "Cancel", so it cannot sign the player out.
    PanelCloser::Register(ask, [ask] { ask->SetActive(false); });
    return ask;
}
}

void OnlineContent::BuildSettings()
{
    const bool hub = SceneManager::ActiveSceneName() == Scenes::Hub;
    GameObject* holder = UIBuild::Rect(SceneRoot(), "SettingsWindow", Layout::Fill());
    // Inactive until the last line of the function, which also holds back the address window that
    // the hub adds beneath it.
    holder->SetActive(false);
    auto* settings = holder->AddComponent<SettingsScript>();
    GameObject* panel = UIBuild::Panel(holder, "PanelSettings", Layout::At(0, -40, 1000, 840));
    settings->Panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -60, 600, 80), "Settings", 52);

    UIBuild::Label(
        panel, "SoundLabel", Layout::Anchored(0, 1, 170, -160, 240, 60), "Sound", 34, TextAnchor::MiddleLeft);
    settings->sliderSound
        = UIBuild::MakeSlider(panel, "SliderSound", Layout::Anchored(0.5f, 1, 40, -160, 420, 40), 0, 1, 1);
    // The number tells MuteSound which channel is meant: 0 for the sound here, 1 for the music
    // below.
    auto* muteSound = UIBuild::MakeButton(
        panel, "BtnMuteSound", Layout::Anchored(1, 1, -110, -160, 80, 80), "",
        [settings] { settings->MuteSound(0); }, "online/sound_on");
    settings->soundImage = muteSound->GetComponent<Image>();
    // Index 0 is the muted picture and index 1 the audible one. The names matter too, since
    // PaintSwitch crosses out a picture whose name contains "off".
    settings->soundSprite = { Sprite { "online/sound_off" }, Sprite { "online/sound_on" } };

    UIBuild::Label(
        panel, "MusicLabel", Layout::Anchored(0, 1, 170, -260, 240, 60), "Music", 34, TextAnchor::MiddleLeft);
    settings->sliderMusic
        = UIBuild::MakeSlider(panel, "SliderMusic", Layout::Anchored(0.5f, 1, 40, -260, 420, 40), 0, 1, 1);
    auto* muteMusic = UIBuild::MakeButton(
        panel, "BtnMuteMusic", Layout::Anchored(1, 1, -110, -260, 80, 80), "",
        [settings] { settings->MuteSound(1); }, "online/music_on");
    settings->musicImage = muteMusic->GetComponent<Image>();
    settings->musicSprite = { Sprite { "online/music_off" }, Sprite { "online/music_on" } };
    // Both sliders report to the same OnChange, which is not told which of them moved. The
    // listeners are added once both sliders and their mute pictures exist, so a change cannot
    // arrive at a half-filled component.
    settings->sliderSound->onValueChanged.AddListener([settings](float) { settings->OnChange(); });
    settings->sliderMusic->onValueChanged.AddListener([settings](float) { settings->OnChange(); });

    auto* language = UIBuild::MakeButton(
        panel, "BtnLanguage", Layout::Anchored(0.5f, 1, 0, -365, 560, 80), "",
        [settings] { settings->NextLanguage(); }, "ui/button", 30);
    // The button is made without a caption and gets this label instead, so that the settings hold
    // a direct pointer to the text and can change it.
    settings->txtLanguage = UIBuild::Label(language->gameObject(), "Text", Layout::Fill(8), "", 30);

    settings->txtUserEmail
        = UIBuild::Label(panel, "TxtUserEmail", Layout::Anchored(0.5f, 1, 0, -460, 900, 60), "No User", 32);
    // Lists fields that are filled in both the hub and a battle. The account buttons come later
    // and in the hub alone, so SettingsScript has to manage without them in a battle.
    Wiring::Check("SettingsScript",
        { { "Panel", settings->Panel }, { "sliderSound", settings->sliderSound },
            { "soundImage", settings->soundImage }, { "sliderMusic", settings->sliderMusic },
            { "musicImage", settings->musicImage }, { "txtUserEmail", settings->txtUserEmail } });
    UIBuild::MakeButton(
        panel, "BtnUpCloud", Layout::Anchored(0.5f, 0, -230, 125, 420, 90), "Save to cloud",
        [settings] { settings->BtnUpCloudOnClick(); }, "ui/button", 30);
    // Accounts change in the hub only: the account window is there, and a battle is no place
    // to sign out.
    if (hub) {
        UIWindowAddEmail* addEmail = BuildAddEmail(holder, settings);
        settings->BtnAddEmail = UIBuild::MakeButton(
            panel, "BtnAddEmail", Layout::Anchored(0.5f, 1, 0, -530, 560, 80), "Add your e-mail address",
            [addEmail] { addEmail->OpenPanel(); }, "ui/button", 30);
        settings->BtnLogOut = UIBuild::MakeButton(
            panel, "BtnLogOut", Layout::Anchored(0.5f, 0, 230, 125, 420, 90), "Sign out",
            [settings] { settings->BtnLogOutOnClick(); }, "ui/button", 30);
        // Has the same place and size as BtnLogOut, so one of the two at a time can be in use.
        // Both pointers are in the settings component for that switch.
        settings->BtnLogIn = UIBuild::MakeButton(
            panel, "BtnLogIn", Layout::Anchored(0.5f, 0, 230, 125, 420, 90), "Sign in",
            [settings] {
                UIWindowAccount* window = AccountWindow();
                if (!window) {
                    // Without an account window the settings stay open, so the click does not
                    // leave the player with nothing on screen.
                    Log::Info("OnlineContent: the hub has no account window yet");
                    return;
                }
                // The settings are closed first, so the two windows are not open over each other.
                settings->ClosePanel();
                window->OpenPanel();
            },
            "ui/button", 30);
        settings->PanelSignOutDevice = BuildSignOutQuestion(holder, settings);
    }
    // The icons' authors, as their licence asks.
    UIBuild::Label(panel, "Credits", Layout::Anchored(0.5f, 0, 0, 35, 900, 70),
        "Icons: the game-icons collection by Lorc, Delapouite and the other authors of game-icons.net, "
        "licensed under "
        "CC BY 3.0",
        20, TextAnchor::MiddleCenter, { 0.75f, 0.75f, 0.75f, 1 });
    CloseButton(panel, [settings] { settings->ClosePanel(); });
    // Wakes SettingsScript, and in the hub the address window's component with it, now that their
    // fields are set.
    holder->SetActive(true);
}

void OnlineContent::BuildWebStore()
{
    GameObject* store = UIBuild::Panel(SceneRoot(), "PanelWebStore", Layout::At(0, -40, 1500, 900));
    UIBuild::Label(store, "Title", Layout::Anchored(0.5f, 1, 0, -60, 800, 80), "Store", 52);
    // One line of the table below for each goods list. The value of top is the distance from the
    // store's top edge, and it places both the list and its caption.
    struct Row {
        const char* name;
        const char* caption;
        ShopItemType type;
        float top;
    };
    // Hiding the store is enough to take the pay window away as well, because that window is its
    // child.
    CloseButton(store, [store] { store->SetActive(false); });
    UIBuild::Label(store, "Note", Layout::Anchored(0.5f, 0, 0, 28, 1300, 40),
        "Goods are listed for signed-in players. Paid goods arrive when you close the pay window.", 24,
        TextAnchor::MiddleCenter, { 0.8f, 0.8f, 0.8f, 1 });

    // Inside the store, so that it is drawn over the goods and leaves with the store.
    GameObject* holder = UIBuild::Rect(store, "PayWindow", Layout::Fill());
    auto* pay = holder->AddComponent<UIShopPay>();
    GameObject* panel = UIBuild::Panel(holder, "PanelPay", Layout::At(0, 0, 820, 640));
    pay->panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -60, 600, 80), "Buy", 48);
    pay->goGlod
        = UIBuild::Picture(panel, "Gold", Layout::Anchored(0.5f, 1, -150, -190, 120, 120), "hud/icon/gold")
              ->gameObject();
    // Lies exactly where the gold picture lies. The pay window shows the one that fits the goods,
    // so both must not be active together.
    pay->goDiamond
        = UIBuild::Picture(panel, "Diamond", Layout::Anchored(0.5f, 1, -150, -190, 120, 120), "hud/icon/gems")
              ->gameObject();
    pay->txtCoin = UIBuild::Label(
        panel, "TxtCoin", Layout::Anchored(0.5f, 1, 90, -190, 320, 80), "", 44, TextAnchor::MiddleLeft);
    pay->txtPrice = UIBuild::Label(panel, "TxtPrice", Layout::Anchored(0.5f, 1, 0, -300, 400, 70), "", 40,
        TextAnchor::MiddleCenter, { 1, 0.63f, 0.05f, 1 });
    // One button per payment method; the server maps each id to its payment provider.
    UIBuild::MakeButton(
        panel, "PayCard", Layout::Anchored(0.5f, 0, -190, 110, 340, 90), "Pay by card",
        [pay] { pay->JumpToPayOnClick("card"); }, "ui/button", 30);
    UIBuild::MakeButton(
        panel, "PayPal", Layout::Anchored(0.5f, 0, 190, 110, 340, 90), "Pay by PayPal",
        [pay] { pay->JumpToPayOnClick("paypal"); }, "ui/button", 30);
    // Closing is a step of the purchase, as the store's note tells the player, so X and the
    // registered close action call ButtonClose instead of just hiding the panel.
    CloseButton(panel, [pay] { pay->ButtonClose(); });
    panel->SetActive(false);
    // The store is hidden before the lists are made. The lists are activated at the end of the
    // loop, but under an inactive store they do not wake until it is opened.
    store->SetActive(false);
    // The rows start 350 apart and a list is 300 high, which leaves 50 for the caption: the gem
    // list begins at -500 and its caption lies at -458.
    for (const Row& row : { Row { "CoinList", "Gold", ShopItemType::coin, -150 },
             Row { "GemList", "Gems", ShopItemType::gem, -500 } }) {
        UIBuild::Label(store, std::string(row.name) + "Caption",
            Layout::Anchored(0, 1, 60, row.top + 42, 300, 40), row.caption, 32, TextAnchor::MiddleLeft);
        GameObject* list = UIBuild::Rect(store, row.name, Layout::Anchored(0.5f, 1, 0, row.top, 1400, 300));
        // Off while the goods type, the parent, the template name and the tile positions are set,
        // because UIStoreShop needs them when it wakes.
        list->SetActive(false);
        auto* shop = list->AddComponent<UIStoreShop>();
        shop->shopItemType = row.type;
        shop->contentParent = UIBuild::Rect(list, "Content", Layout::Fill());
        shop->shopItemPrefab.name = OnlineContent::ShopItemPrefab;
        // Tiles are 290 wide and step by 345, so there is a gap of 55 between them. The fourth
        // starts at 20 + 3 * 345 = 1055 and ends at 1345, within the list's 1400; a fifth would
        // start at 1400, outside it.
        shop->tileOrigin = { 20, 0 };
        shop->tileStep = { 345, 0 };
        // Shown with the store: its tiles are made when the player opens it, from the goods
        // fetched by then.
        list->SetActive(true);
    }
    // The goods are drawn under the pay window.
    holder->SetAsLastSibling();
}
