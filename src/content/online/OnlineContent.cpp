#include "content/online/OnlineContent.h"

#include "content/UIBuild.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/Wiring.h"
#include "online/HttpDataManager.h"
#include "online/SettingsScript.h"
#include "online/UIShopPay.h"
#include "online/UIStoreShop.h"
#include "online/UIStoreShopItem.h"
#include "online/UIWindowAccount.h"
#include "online/UserInfo.h"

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

const Color Dim { 0.05f, 0.05f, 0.08f, 0.97f };

uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// Goods pictures: a pile of coins growing with the pack, or a cut gem growing with it.
SpriteImage PaintGoods(const std::string& name)
{
    const int size = 96;
    SpriteImage img(size, size, 0);
    int count = 1;
    if (name.find("medium") != std::string::npos)
        count = 2;
    else if (name.find("large") != std::string::npos)
        count = 3;
    else if (name.find("huge") != std::string::npos)
        count = 4;
    if (name.find("gem") != std::string::npos) {
        const float r = 18.0f + 6.0f * static_cast<float>(count);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = std::fabs(static_cast<float>(x) - 48), dy = std::fabs(static_cast<float>(y) - 48);
                if (dx + dy <= r)
                    img.Set(x, y, dx + dy > r - 4 ? Rgba(20, 60, 140) : (y < 48 ? Rgba(120, 200, 255) : Rgba(60, 140, 240)));
            }
        return img;
    }
    for (int i = 0; i < count; ++i) {
        const float cx = 30.0f + 12.0f * static_cast<float>(i), cy = 62.0f - 10.0f * static_cast<float>(i);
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
    if (name.find("music") != std::string::npos) {
        img.FillCircle(22, 46, 9, ink);
        img.FillRect(29, 12, 4, 34, ink);
        img.FillRect(29, 12, 16, 5, ink);
    } else {
        img.FillRect(12, 24, 12, 16, ink);
        for (int x = 24; x < 40; ++x) {
            const int half = 8 + (x - 24);
            img.FillRect(x, 32 - half, 1, 2 * half, ink);
        }
    }
    if (name.find("off") != std::string::npos)
        for (int i = 4; i < 60; ++i)
            img.FillRect(i, i - 2, 3, 4, Rgba(220, 60, 50));
    return img;
}

GameObject* SceneRoot() { return UIBuild::SceneCanvas(); }

void CloseButton(GameObject* panel, std::function<void()> onClick)
{
    UIBuild::MakeButton(panel, "Close", Layout::Anchored(1, 1, -50, -50, 70, 70), "X", std::move(onClick));
}

UIWindowAccount* AccountWindow() { return GameObject::FindObjectOfType<UIWindowAccount>(true); }

}

void OnlineContent::RegisterTemplates()
{
    SpriteLibrary::RegisterPainter("shopIcon/", PaintGoods);
    SpriteLibrary::RegisterPainter("online/", PaintSwitch);
    Prefabs::Register(ShopItemPrefab, [](GameObject& root) {
        auto* rect = root.AddComponent<RectTransform>();
        rect->anchorMin = rect->anchorMax = rect->pivot = { 0, 0.5f };
        rect->sizeDelta = { 290, 300 };
        root.AddComponent<Image>()->sprite = Sprite { "ui/panel" };
        auto* item = root.AddComponent<UIStoreShopItem>();
        item->imgId = UIBuild::Picture(&root, "Picture", Layout::Anchored(0.5f, 1, 0, -12, 110, 110), "");
        item->imgId->raycastTarget = false;
        item->txtTitle = UIBuild::Label(&root, "Amount", Layout::Anchored(0.5f, 1, 0, -125, 270, 45), "", 34);
        item->txtPrice = UIBuild::Label(&root, "Price", Layout::Anchored(0.5f, 1, 0, -170, 270, 38), "", 28,
            TextAnchor::MiddleCenter, { 1, 0.63f, 0.05f, 1 });
        item->btnBuy = UIBuild::MakeButton(&root, "Buy", Layout::Anchored(0.5f, 0, 0, 12, 200, 62), "Buy");
    });
}

void OnlineContent::BuildClient() { GameObject::Create("HttpDataManager")->AddComponent<HttpDataManager>(); }

void OnlineContent::BuildHubButtons()
{
    const bool hub = SceneManager::ActiveSceneName() == Scenes::Hub;
    UIBuild::MakeButton(SceneRoot(), "BtnSettings", Layout::Anchored(1, 1, -90, -55, 150, 80), "Settings", [] {
        if (auto* settings = GameObject::FindObjectOfType<SettingsScript>(true))
            settings->OpenPanel();
    }, "ui/button", 28);
    if (!hub)
        return;
    UIBuild::MakeButton(SceneRoot(), "BtnWebStore", Layout::Anchored(1, 1, -260, -55, 170, 80), "Store", [] {
        if (GameObject* store = SceneRoot()->FindChild("PanelWebStore")) {
            store->SetActive(true);
            store->SetAsLastSibling();
            SoundManager::_PlaySound(SoundId::MenuOpen);
        }
    }, "ui/button", 28);
    GameObject* level = UIBuild::Panel(SceneRoot(), "UserLevel", Layout::Anchored(1, 1, -450, -55, 180, 80), { 0, 0, 0, 0.55f });
    level->GetComponent<Image>()->raycastTarget = false;
    UIBuild::Label(level, "Caption", Layout::Anchored(0, 0.5f, 18, 0, 90, 60), "Level", 26, TextAnchor::MiddleLeft);
    auto* info = level->AddComponent<UserInfo>();
    info->txtLevel = UIBuild::Label(level, "Value", Layout::Anchored(1, 0.5f, -12, 0, 66, 60), "1", 34);
}

void OnlineContent::BuildAccountWindow()
{
    GameObject* holder = UIBuild::Rect(SceneRoot(), "AccountWindow", Layout::Fill());
    holder->SetActive(false);
    auto* window = holder->AddComponent<UIWindowAccount>();
    GameObject* panel = UIBuild::Panel(holder, "PanelAccount", Layout::Fill(), Dim, "ui/white");
    window->panel = panel;
    GameObject* frame = UIBuild::Panel(panel, "Frame", Layout::At(0, 0, 960, 880));
    UIBuild::Label(frame, "Title", Layout::Anchored(0.5f, 1, 0, -60, 700, 80), "Account", 52);
    UIBuild::Label(frame, "Note", Layout::Anchored(0.5f, 1, 0, -140, 820, 50), "An account keeps a cloud copy of your game.", 28);
    window->InputEmail = UIBuild::MakeInput(frame, "InputEmail", Layout::Anchored(0.5f, 1, 0, -210, 760, 90), "E-mail",
        InputField::ContentType::EmailAddress);
    window->InputPasswd = UIBuild::MakeInput(frame, "InputPasswd", Layout::Anchored(0.5f, 1, 0, -320, 760, 90), "Password",
        InputField::ContentType::Password);
    window->ToggleAgree = UIBuild::MakeToggle(frame, "ToggleAgree", Layout::Anchored(0, 1, 100, -435, 64, 64), "", false);
    UIBuild::Label(frame, "AgreeText", Layout::Anchored(0, 1, 184, -435, 700, 64),
        "I agree to the Terms and conditions and the Privacy Policy", 26, TextAnchor::MiddleLeft);
    UIBuild::MakeButton(frame, "BtnTerms", Layout::Anchored(0.5f, 1, -190, -530, 340, 64), "Terms and conditions",
        [window] { window->UserProtocolOnclick(); }, "ui/button", 26);
    UIBuild::MakeButton(frame, "BtnPrivacy", Layout::Anchored(0.5f, 1, 190, -530, 340, 64), "Privacy Policy",
        [window] { window->PrivacyPolicyOnclick(); }, "ui/button", 26);

    // The two variants share the inputs; the buttons under them change.
    window->SignGroup = UIBuild::Rect(frame, "SignGroup", Layout::Anchored(0.5f, 0, 0, 70, 860, 120));
    window->BtnSignUp = UIBuild::MakeButton(window->SignGroup, "BtnSignUp", Layout::Anchored(0.5f, 0.5f, -200, 0, 360, 100), "Sign up");
    window->BtnLogin = UIBuild::MakeButton(window->SignGroup, "BtnLogin", Layout::Anchored(0.5f, 0.5f, 200, 0, 360, 100),
        "I have an account", {}, "ui/button", 28);
    window->LoginGroup = UIBuild::Rect(frame, "LoginGroup", Layout::Anchored(0.5f, 0, 0, 70, 860, 120));
    window->BtnConfitm = UIBuild::MakeButton(window->LoginGroup, "BtnConfitm", Layout::Anchored(0.5f, 0.5f, -200, 0, 360, 100), "Sign in");
    window->BtnCreat = UIBuild::MakeButton(window->LoginGroup, "BtnCreat", Layout::Anchored(0.5f, 0.5f, 200, 0, 360, 100),
        "Create account", {}, "ui/button", 28);
    window->SignGroup->SetActive(false);
    CloseButton(frame, [window] { window->CloseOnclick(); });
    Wiring::Check("UIWindowAccount",
        { { "panel", window->panel }, { "InputEmail", window->InputEmail },
            { "InputPasswd", window->InputPasswd }, { "ToggleAgree", window->ToggleAgree },
            { "SignGroup", window->SignGroup }, { "BtnSignUp", window->BtnSignUp },
            { "BtnLogin", window->BtnLogin }, { "LoginGroup", window->LoginGroup },
            { "BtnConfitm", window->BtnConfitm }, { "BtnCreat", window->BtnCreat } });
    panel->SetActive(false);
    holder->SetActive(true);
}

void OnlineContent::BuildSettings()
{
    GameObject* holder = UIBuild::Rect(SceneRoot(), "SettingsWindow", Layout::Fill());
    holder->SetActive(false);
    auto* settings = holder->AddComponent<SettingsScript>();
    GameObject* panel = UIBuild::Panel(holder, "PanelSettings", Layout::At(0, 0, 900, 760));
    settings->Panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -70, 600, 80), "Settings", 52);

    UIBuild::Label(panel, "SoundLabel", Layout::Anchored(0, 1, 150, -180, 200, 60), "Sound", 34, TextAnchor::MiddleLeft);
    settings->sliderSound = UIBuild::MakeSlider(panel, "SliderSound", Layout::Anchored(0.5f, 1, 40, -180, 420, 40), 0, 1, 1);
    auto* muteSound = UIBuild::MakeButton(panel, "BtnMuteSound", Layout::Anchored(1, 1, -90, -180, 80, 80), "",
        [settings] { settings->MuteSound(0); }, "online/sound_on");
    settings->soundImage = muteSound->GetComponent<Image>();
    settings->soundSprite = { Sprite { "online/sound_off" }, Sprite { "online/sound_on" } };

    UIBuild::Label(panel, "MusicLabel", Layout::Anchored(0, 1, 150, -290, 200, 60), "Music", 34, TextAnchor::MiddleLeft);
    settings->sliderMusic = UIBuild::MakeSlider(panel, "SliderMusic", Layout::Anchored(0.5f, 1, 40, -290, 420, 40), 0, 1, 1);
    auto* muteMusic = UIBuild::MakeButton(panel, "BtnMuteMusic", Layout::Anchored(1, 1, -90, -290, 80, 80), "",
        [settings] { settings->MuteSound(1); }, "online/music_on");
    settings->musicImage = muteMusic->GetComponent<Image>();
    settings->musicSprite = { Sprite { "online/music_off" }, Sprite { "online/music_on" } };
    settings->sliderSound->onValueChanged.AddListener([settings](float) { settings->OnChange(); });
    settings->sliderMusic->onValueChanged.AddListener([settings](float) { settings->OnChange(); });

    settings->txtUserEmail = UIBuild::Label(panel, "TxtUserEmail", Layout::Anchored(0.5f, 1, 0, -400, 800, 60), "No User", 32);
    Wiring::Check("SettingsScript",
        { { "Panel", settings->Panel }, { "sliderSound", settings->sliderSound },
            { "soundImage", settings->soundImage }, { "sliderMusic", settings->sliderMusic },
            { "musicImage", settings->musicImage }, { "txtUserEmail", settings->txtUserEmail } });
    UIBuild::MakeButton(panel, "BtnUpCloud", Layout::Anchored(0.5f, 0, -210, 170, 380, 90), "Save to cloud",
        [settings] { settings->BtnUpCloudOnClick(); }, "ui/button", 30);
    settings->BtnLogOut = UIBuild::MakeButton(panel, "BtnLogOut", Layout::Anchored(0.5f, 0, 210, 170, 380, 90), "Sign out",
        [settings] { settings->BtnLogOutOnClick(); }, "ui/button", 30);
    settings->BtnLogIn = UIBuild::MakeButton(panel, "BtnLogIn", Layout::Anchored(0.5f, 0, 210, 170, 380, 90), "Sign in",
        [settings] {
            UIWindowAccount* window = AccountWindow();
            if (!window) {
                Log::Info("OnlineContent: the account window is in the hub only");
                return;
            }
            settings->ClosePanel();
            window->OpenPanel();
        },
        "ui/button", 30);
    CloseButton(panel, [settings] { settings->ClosePanel(); });
    holder->SetActive(true);
}

void OnlineContent::BuildWebStore()
{
    GameObject* store = UIBuild::Panel(SceneRoot(), "PanelWebStore", Layout::At(0, -40, 1500, 900));
    UIBuild::Label(store, "Title", Layout::Anchored(0.5f, 1, 0, -60, 800, 80), "Store", 52);
    struct Row {
        const char* name;
        const char* caption;
        ShopItemType type;
        float top;
    };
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
    pay->goGlod = UIBuild::Picture(panel, "Gold", Layout::Anchored(0.5f, 1, -150, -190, 120, 120), "hud/icon/gold")->gameObject();
    pay->goDiamond = UIBuild::Picture(panel, "Diamond", Layout::Anchored(0.5f, 1, -150, -190, 120, 120), "hud/icon/gems")->gameObject();
    pay->txtCoin = UIBuild::Label(panel, "TxtCoin", Layout::Anchored(0.5f, 1, 90, -190, 320, 80), "", 44, TextAnchor::MiddleLeft);
    pay->txtPrice = UIBuild::Label(panel, "TxtPrice", Layout::Anchored(0.5f, 1, 0, -300, 400, 70), "", 40,
        TextAnchor::MiddleCenter, { 1, 0.63f, 0.05f, 1 });
    // One button per payment method; the server maps each id to its payment provider.
    UIBuild::MakeButton(panel, "PayCard", Layout::Anchored(0.5f, 0, -190, 110, 340, 90), "Pay by card",
        [pay] { pay->JumpToPayOnClick("card"); }, "ui/button", 30);
    UIBuild::MakeButton(panel, "PayPal", Layout::Anchored(0.5f, 0, 190, 110, 340, 90), "Pay by PayPal",
        [pay] { pay->JumpToPayOnClick("paypal"); }, "ui/button", 30);
    CloseButton(panel, [pay] { pay->ButtonClose(); });
    panel->SetActive(false);
    store->SetActive(false);
    for (const Row& row : { Row { "CoinList", "Gold", ShopItemType::coin, -150 }, Row { "GemList", "Gems", ShopItemType::gem, -500 } }) {
        UIBuild::Label(store, std::string(row.name) + "Caption", Layout::Anchored(0, 1, 60, row.top + 42, 300, 40), row.caption, 32,
            TextAnchor::MiddleLeft);
        GameObject* list = UIBuild::Rect(store, row.name, Layout::Anchored(0.5f, 1, 0, row.top, 1400, 300));
        list->SetActive(false);
        auto* shop = list->AddComponent<UIStoreShop>();
        shop->shopItemType = row.type;
        shop->contentParent = UIBuild::Rect(list, "Content", Layout::Fill());
        shop->shopItemPrefab.name = OnlineContent::ShopItemPrefab;
        shop->tileOrigin = { 20, 0 };
        shop->tileStep = { 345, 0 };
        // Shown with the store: its tiles are made when the player opens it, from the goods
        // fetched by then.
        list->SetActive(true);
    }
    // The goods are drawn under the pay window.
    holder->SetAsLastSibling();
}
