/*
 * Builds the rewarded ads and the gem shop into a scene as objects and components, and paints
 * their pictures. BuildShop and BuildAskForAds work alike: an inactive holder gets its component,
 * the widgets are built and stored in the component's fields, Wiring::Check runs over the main
 * ones, and the holder is activated last. The button handlers then call back into Shop, AskForAds
 * or AdsManager. Both ad offers share the static AdsManager::idRew, set just before the video is
 * asked for, to say which reward is meant.
 */
#include "content/ads/AdsContent.h"

#include "ads/AdsManager.h"
#include "ads/AdsOnScene.h"
#include "ads/AskForAds.h"
#include "ads/Shop.h"
#include "content/UIBuild.h"
#include "content/hud/PanelCloser.h"
#include "content/hud/ShownWithText.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/Wiring.h"
#include "items/PanelNewItem.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"

#include <string>

namespace {
// Keeps the hub's free reward button out of sight while a hub panel is open: it stands on the
// line where the large panels' top edge runs, and half of it would peek out above them.
class HiddenUnderPanels : public Component {
public:
    // The component sits on the AskForAds holder, not on the button, so its updates do not depend
    // on the button being active. When the Ref yields null, Update does nothing.
    Ref<GameObject> button;
    void Update() override
    {
        GameObject* b = button.get();
        const bool shown = !PanelCloser::AnyOpen();
        if (b && b->activeSelf() != shown)
            b->SetActive(shown);
    }
};

using UIBuild::Layout;

uint32_t Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return SpriteImage::Rgba(r, g, b, a);
}

// A wooden chest with metal bands; the bands show the tier: iron, silver, gold.
SpriteImage PaintChest(int tier)
{
    // Later shapes cover earlier ones, so the order counts. The wood fills rows 14 to 59 and the
    // dark part rows 58 to 81; the band on rows 56 to 60 is painted after both and hides their
    // seam.
    const int size = 96;
    SpriteImage img(size, size, 0);
    const uint32_t wood = Colour(120, 72, 36), dark = Colour(78, 44, 20);
    const uint32_t bands[] = { Colour(150, 150, 160), Colour(205, 210, 225), Colour(240, 190, 50) };
    const uint32_t band = bands[tier < 0 ? 0 : tier > 2 ? 2 : tier];
    img.FillRect(10, 14, 76, 46, wood);
    img.FillRect(10, 58, 76, 24, dark);
    img.FillRect(10, 56, 76, 5, band);
    img.FillRect(22, 14, 7, 68, band);
    img.FillRect(67, 14, 7, 68, band);
    img.FillRect(42, 44, 12, 16, band);
    img.FillRect(46, 48, 4, 6, dark);
    // One dot per tier step: none for tier 0, one at x = 30 for tier 1, a second at x = 48 for
    // tier 2. Row 88 is clear of the chest, which ends at row 81.
    for (int k = 0; k < tier; ++k)
        img.FillCircle(30.f + 18.f * static_cast<float>(k), 88, 5, Colour(255, 240, 150));
    img.Outline(Colour(30, 18, 8));
    return img;
}

// A film frame with a play mark: "watch a video".
SpriteImage PaintVideo()
{
    const int size = 64;
    SpriteImage img(size, size, 0);
    img.FillRect(6, 14, 52, 36, Colour(40, 40, 52));
    for (int x = 10; x < 56; x += 10) {
        img.FillRect(x, 16, 5, 4, Colour(220, 220, 230));
        img.FillRect(x, 44, 5, 4, Colour(220, 220, 230));
    }
    // The triangle is built from columns that shrink to the right: at x = 26 half is 8, giving
    // rows 24 to 39, at x = 40 it is 1, and at x = 41 the integer division gives 0, an empty
    // column.
    for (int x = 26; x < 42; ++x) {
        const int half = (42 - x) / 2;
        img.FillRect(x, 32 - half, 1, 2 * half, Colour(250, 90, 70));
    }
    return img;
}

SpriteImage PaintAds(const std::string& name)
{
    // The prefix is 9 characters long, so name[9] is the tier digit: "ads/chest2" gives tier 2.
    // The size test guards that read; any other name gets the video picture.
    if (name.rfind("ads/chest", 0) == 0 && name.size() > 9)
        return PaintChest(name[9] - '0');
    return PaintVideo();
}

GameObject* Hidden(GameObject* o)
{
    o->SetActive(false);
    return o;
}

void CloseButton(GameObject* panel, std::function<void()> onClick)
{
    // The same action serves both ways of closing. It is passed on first and moved only in the
    // second call, since a moved-from std::function can no longer be relied on.
    PanelCloser::Register(panel, onClick);
    UIBuild::MakeButton(panel, "Close", Layout::Anchored(1, 1, -50, -50, 70, 70), "X", std::move(onClick));
}

// Points the hub menu's shop button at the shop, so that opening it collects the credits and
// shows the chests first.
void WireMenuButton(Shop* shop)
{
    GameObject* canvas = UIBuild::SceneCanvas();
    GameObject* b = canvas->FindChild("HubMenu/BtnShop");
    auto* button = b ? b->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::Warn("AdsContent: the hub has no menu button BtnShop; the shop opens from nowhere");
        return;
    }
    // Whatever the button did before is dropped, so listeners added ahead of BuildShop are lost.
    // The handler keeps a plain pointer, so the shop must live as long as the button can be
    // pressed.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([shop] { shop->OpenPanel(); });
}

// Indexed by chest number up to Shop::Chests, as is ChestAbout, so a new chest needs an entry in
// both.
const char* const ChestNames[] = { "Small Chest", "Large Chest", "Royal Chest" };
// What each chest holds; the ranges are the shop's draws, upper bounds included here.
const char* const ChestAbout[] = {
    "One <color=green>Common</color> or <color=#4796FF>Rare</color> item\n30 - 69 gold\n1 - 2 health potions",
    // Each long text in parentheses: clang asks so of strings joined across lines in a list.
    ("One <color=#4796FF>Rare</color> or <color=#F848FF>Epic</color> item\n150 - 199 gold\n3 - 4 health "
     "potions\n100 - 119 rune upgrades"),
    ("Two items, each <color=#F848FF>Epic</color> or <color=#FFA00D>Legendary</color>\n450 - 599 gold\n"
     "7 - 9 health potions\n200 - 249 rune upgrades"),
};
const char* const TabNames[] = { "Chests", "Gold", "Gems", "Runes" };
const char* const RuneSprites[] = { "hud/rune/rare", "hud/rune/epic", "hud/rune/legendary" };

// A price on a buy button: the gem icon and the number.
Button* BuyButton(GameObject* parent, Layout at, int price, std::function<void()> onClick)
{
    auto* buy
        = UIBuild::MakeButton(parent, "Buy", at, std::to_string(price), std::move(onClick), "ui/button", 34);
    // The gem lies over the button, so it must not take the pointer: with raycastTarget off,
    // presses there still reach the button.
    UIBuild::Picture(buy->gameObject(), "Gem", Layout::Anchored(0, 0.5f, 34, 0, 44, 44), "hud/icon/gems")
        ->raycastTarget
        = false;
    return buy;
}

void BuildChestPage(Shop* shop, GameObject* page)
{
    for (int i = 0; i < Shop::Chests; ++i) {
        // Card centres fall at -420, 0 and 420; with cards 380 wide that leaves gaps of 40 units.
        const float x = -420.f + 420.f * static_cast<float>(i);
        GameObject* card = UIBuild::Panel(
            page, "Chest" + std::to_string(i), Layout::At(x, 10, 380, 470), { 0.18f, 0.16f, 0.22f, 0.95f });
        // Clear of the description button in the card's corner.
        UIBuild::Label(card, "Name", Layout::Anchored(0.5f, 1, -25, -40, 290, 50), ChestNames[i], 34)
            ->minFontSize
            = 22;
        UIBuild::Picture(card, "Picture", Layout::At(0, 40, 200, 200), "ads/chest" + std::to_string(i))
            ->raycastTarget
            = false;
        // Measured from the card's middle, this button covers x from 132 to 180, while the name
        // ends at 120, so the two do not touch.
        UIBuild::MakeButton(card, "About", Layout::Anchored(1, 1, -10, -14, 48, 48), "i",
            [shop, i] { shop->OpenAboutChest(i); });
        shop->btnChest[static_cast<size_t>(i)] = BuyButton(card, Layout::Anchored(0.5f, 0, 0, 60, 240, 80),
            shop->priceGem[static_cast<size_t>(i)], [shop, i] { shop->OnBuyChest(i); });
    }
    // The small chest free after a video, every five minutes.
    auto* free = UIBuild::MakeButton(
        page, "BtnAdChest", Layout::At(-420, -300, 300, 80), "Free",
        [] {
            if (!AdsManager::instance) {
                Log::Warn("AdsContent: no ads manager in the hub; no free chest");
                return;
            }
            // Set before the video is started: the "Watch" button of the other offer writes
            // RuneUpgrades to the same static, and this press must replace it.
            AdsManager::idRew = AdsManager::FreeChest;
            AdsManager::instance->ShowRewardedVideo();
        },
        "ui/button", 34);
    UIBuild::Picture(free->gameObject(), "Video", Layout::Anchored(0, 0.5f, 20, 0, 52, 52), "ads/video")
        ->raycastTarget
        = false;
    // The word keeps to the right of the video's picture.
    if (auto* word = UIBuild::ButtonLabel(free->gameObject())) {
        // The label was laid out by Fill(8), 284 units wide in a button of 300. Shifting it by 40
        // and narrowing it by 80 keeps its right edge at 292 and moves the left one from 8 to 88,
        // past the picture, which covers 20 to 72.
        auto* rt = word->GetComponent<RectTransform>();
        rt->anchoredPosition.x += 40;
        rt->sizeDelta.x -= 80;
    }
    shop->btnAdChest = free;
    shop->textTimerAd
        = UIBuild::Label(page, "TimerAd", Layout::At(230, -300, 150, 60), "", 34, TextAnchor::MiddleLeft);
    auto* next = UIBuild::Label(page, "NextFree", Layout::At(-10, -300, 320, 60), "Next free chest in", 28,
        TextAnchor::MiddleRight, { 0.85f, 0.85f, 0.85f, 1 });
    ShownWithText::Attach(next->gameObject(), shop->textTimerAd);
}

// The amount slots of the new-item panel's chest layouts show what they count: gold, potions
// and, from the large chest on, rune upgrades. The slots after the chest's items are these.
void PictureChestAmounts()
{
    auto* panel = PanelNewItem::instance ? PanelNewItem::instance->PanelItem : nullptr;
    if (!panel) {
        Log::Info("AdsContent: the hub has no new-item panel to show chests in");
        return;
    }
    const char* amounts[] = { "hud/icon/gold", "hud/icon/potion", "hud/icon/runeUpgrade" };
    for (int chest = 0; chest < PanelNewItem::ChestLayouts; ++chest) {
        // Slots are numbered from 1, the chest's items first. Chest 0 has one item and two
        // amounts, so Image2 and Image3 under "1Chest"; chest 2 has two items and three amounts,
        // so Image3 to Image5 under "3Chest".
        const int items = chest == 2 ? 2 : 1;
        const int kinds = chest == 0 ? 2 : 3;
        for (int k = 0; k < kinds; ++k) {
            GameObject* slot
                = panel->FindChild(std::to_string(chest + 1) + "Chest/Image" + std::to_string(items + 1 + k));
            if (auto* image = slot ? slot->GetComponent<Image>() : nullptr) {
                image->sprite = Sprite { amounts[k] };
                image->color = Color::White();
            }
        }
    }
}

void BuildRunePage(Shop* shop, GameObject* page)
{
    for (int i = 0; i < Shop::Runes; ++i) {
        const float x = -420.f + 420.f * static_cast<float>(i);
        GameObject* card = UIBuild::Panel(
            page, "Rune" + std::to_string(i), Layout::At(x, 10, 380, 470), { 0.18f, 0.16f, 0.22f, 0.95f });
        UIBuild::Label(card, "Name", Layout::Anchored(0.5f, 1, 0, -40, 340, 50), Shop::RuneName(i), 34);
        UIBuild::Picture(card, "Picture", Layout::At(0, 40, 180, 180), RuneSprites[i])->raycastTarget = false;
        shop->btnRunes[static_cast<size_t>(i)] = BuyButton(card, Layout::Anchored(0.5f, 0, 0, 60, 240, 80),
            shop->priceGemRunes[static_cast<size_t>(i)], [shop, i] { shop->OnBuyRune(i); });
    }
}

// Gold and gems are bought with money in the web store; these pages lead there. The store
// needs an account, so its button is one of the shop's objects for signed-in players.
void BuildStorePage(Shop* shop, GameObject* page, const char* text, const char* icon)
{
    UIBuild::Picture(page, "Picture", Layout::At(0, 90, 160, 160), icon)->raycastTarget = false;
    UIBuild::Label(page, "Text", Layout::At(0, -40, 900, 80), text, 36);
    // The panel is looked up on each press, so the web store may be built after the shop.
    auto* open = UIBuild::MakeButton(page, "OpenStore", Layout::At(0, -160, 320, 90), "Open the store", [] {
        if (GameObject* store = UIBuild::SceneCanvas()->FindChild("PanelWebStore")) {
            store->SetActive(true);
            store->SetAsLastSibling();
            SoundManager::_PlaySound(SoundId::MenuOpen);
            return;
        }
        Log::Info("AdsContent: the hub has no web store panel");
    });
    shop->goList.push_back(open->gameObject());
}

}

void AdsContent::BuildManager()
{
    GameObject* manager = GameObject::Find("Manager");
    if (!manager) {
        Log::Error("AdsContent: the scene has no \"Manager\"; no rewarded ads here");
        return;
    }
    // The offers first: the ads manager looks for them when it is created.
    manager->AddComponent<AdsOnScene>();
    manager->AddComponent<AdsManager>();
}

void AdsContent::BuildShop()
{
    // Kept inactive until the last line, when the fields filled below are complete.
    GameObject* holder = Hidden(UIBuild::Rect(UIBuild::SceneCanvas(), "Shop", Layout::Fill()));
    auto* shop = holder->AddComponent<Shop>();
    GameObject* panel = UIBuild::Panel(holder, "PanelShop", Layout::At(0, -20, 1500, 900));
    shop->Panel = panel;
    UIBuild::Label(panel, "Title", Layout::Anchored(0.5f, 1, 0, -55, 480, 70), "Gem Shop", 50)->minFontSize
        = 34;
    CloseButton(panel, [panel] { panel->SetActive(false); });

    UIBuild::Picture(panel, "GemIcon", Layout::Anchored(0, 1, 50, -55, 56, 56), "hud/icon/gems")
        ->raycastTarget
        = false;
    shop->vaultGem = UIBuild::Label(
        panel, "VaultGem", Layout::Anchored(0, 1, 116, -55, 150, 56), "0", 36, TextAnchor::MiddleLeft);
    UIBuild::Picture(panel, "GoldIcon", Layout::Anchored(0, 1, 280, -55, 56, 56), "hud/icon/gold")
        ->raycastTarget
        = false;
    shop->vaultGold = UIBuild::Label(
        panel, "VaultGold", Layout::Anchored(0, 1, 346, -55, 140, 56), "0", 36, TextAnchor::MiddleLeft);

    // SelectCurr and TypeCurrency grow together, so entry i of both belongs to tab i. The page
    // builders below index TypeCurrency and must come after the loop. Tabs are centred at -450,
    // -150, 150 and 450, each 280 wide, which leaves gaps of 20.
    for (int i = 0; i < 4; ++i) {
        const float x = -450.f + 300.f * static_cast<float>(i);
        auto* tab = UIBuild::MakeButton(
            panel, "Tab" + std::to_string(i), Layout::Anchored(0.5f, 1, x, -150, 280, 80), TabNames[i],
            [shop, i] { shop->SetCurr(i); }, "ui/button", 32);
        auto* select = UIBuild::Picture(tab->gameObject(), "Select", Layout::Anchored(0.5f, 0, 0, 4, 240, 8),
            "ui/white", { 1, 0.8f, 0.2f, 1 });
        select->raycastTarget = false;
        shop->SelectCurr.push_back(select->gameObject());
        // The page is a bare rectangle with no image. Its top lies 160 units below the panel's,
        // within the tabs' band of 150 to 230, but the cards on it begin only at 265.
        shop->TypeCurrency.push_back(
            UIBuild::Rect(panel, "Page" + std::to_string(i), Layout::At(0, -60, 1400, 700)));
    }
    BuildChestPage(shop, shop->TypeCurrency[Shop::ChestPage]);
    BuildStorePage(shop, shop->TypeCurrency[1], "Gold is bought in the store.", "hud/icon/gold");
    BuildStorePage(shop, shop->TypeCurrency[2], "Gems are bought in the store.", "hud/icon/gems");
    BuildRunePage(shop, shop->TypeCurrency[Shop::RunePage]);
    shop->SetCurr(Shop::ChestPage);

    GameObject* about
        = UIBuild::Panel(holder, "PanelAbout", Layout::At(0, 0, 800, 480), { 0.08f, 0.08f, 0.12f, 0.97f });
    shop->PanelAbout = about;
    for (int i = 0; i < Shop::Chests; ++i) {
        // The descriptions all fill the same rectangle, so they can be read only one at a time;
        // AboutChest keeps them in chest order.
        GameObject* text = UIBuild::Rect(about, "About" + std::to_string(i), Layout::Fill(30));
        UIBuild::Label(text, "Name", Layout::Anchored(0.5f, 1, 0, -40, 600, 60), ChestNames[i], 40);
        UIBuild::Label(text, "Text", Layout::At(0, -30, 700, 300), ChestAbout[i], 32);
        shop->AboutChest.push_back(text);
    }
    CloseButton(about, [about] { about->SetActive(false); });

    WireMenuButton(shop);
    PictureChestAmounts();
    Wiring::Check("Shop",
        { { "Panel", shop->Panel }, { "PanelAbout", shop->PanelAbout }, { "vaultGem", shop->vaultGem },
            { "vaultGold", shop->vaultGold }, { "btnAdChest", shop->btnAdChest },
            { "textTimerAd", shop->textTimerAd } });
    holder->SetActive(true);
}

void AdsContent::BuildAskForAds()
{
    GameObject* canvas = UIBuild::SceneCanvas();
    GameObject* holder = Hidden(UIBuild::Rect(canvas, "AskForAds", Layout::Fill()));
    auto* ask = holder->AddComponent<AskForAds>();
    GameObject* panel = UIBuild::Panel(holder, "PanelAds", Layout::At(0, 0, 820, 520));
    ask->Panel = panel;
    UIBuild::Label(panel, "Question", Layout::Anchored(0.5f, 1, 0, -40, 740, 100),
        "Watch a short video for a reward?", 38);
    ask->Avatar = UIBuild::Picture(panel, "Avatar", Layout::At(0, 40, 130, 130), "hud/icon/runeUpgrade");
    ask->Avatar->raycastTarget = false;
    ask->textCount = UIBuild::Label(panel, "Count", Layout::At(0, -60, 600, 50), "", 32);
    // Closing through PanelCloser counts as "No": both call Decline.
    PanelCloser::Register(panel, [ask] { ask->Decline(); });
    UIBuild::MakeButton(panel, "Watch", Layout::Anchored(0.5f, 0, -150, 70, 260, 90), "Watch", [ask] {
        AdsManager::idRew = AdsManager::RuneUpgrades;
        ask->Show();
    });
    UIBuild::MakeButton(
        panel, "No", Layout::Anchored(0.5f, 0, 150, 70, 260, 90), "No", [ask] { ask->Decline(); });

    Button* offer = UIBuild::MakeButton(
        canvas, "BtnAds", Layout::Anchored(1, 1, -130, -150, 230, 80), "Free reward",
        [ask, holder] {
            // A false answer from OpenOffer ends the press with no sound and no change of order.
            if (!ask->OpenOffer())
                return;
            // The offer button was added to the canvas after the holder, so the holder has to move
            // to the end to be drawn over it.
            holder->SetAsLastSibling();
            SoundManager::_PlaySound(SoundId::MenuOpen);
        },
        "ui/button", 28);
    holder->AddComponent<HiddenUnderPanels>()->button = Ref<GameObject>(offer->gameObject());
    Wiring::Check(
        "AskForAds", { { "Panel", ask->Panel }, { "Avatar", ask->Avatar }, { "textCount", ask->textCount } });
    holder->SetActive(true);
}

void AdsContent::RegisterArt()
{
    SpriteLibrary::RegisterPainter("ads/", PaintAds);
}
