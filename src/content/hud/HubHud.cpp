/*
 * Builds the sound, sprite, menu and top bar objects of the active scene, and opens hub panels
 * when menu buttons are pressed. One button table drives the menu: BuildMenu makes a widget for
 * each entry, and a press looks the entry up again by name and then searches the world for its
 * panel. In the hub BuildTopBar takes the notification dots and the arena image out of the
 * finished menu, so BuildMenu has to run first. BuildSound can run on a manager that already
 * exists and then refills it.
 */
#include "content/hud/HubHud.h"

#include "content/UIBuild.h"
#include "content/audio/GameAudio.h"
#include "core/Scenes.h"
#include "core/SoundManager.h"
#include "core/SpriteCollector.h"
#include "core/UIScript.h"
#include "core/Wiring.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

namespace {
// Built on the first call and kept for the whole process, so a panel name changed by SetPanel also
// holds for scenes built later. The order counts: BuildMenu puts the first six entries in the left
// column and the rest on the right, so an entry inserted among the first six pushes the sixth
// across.
std::vector<HubHud::MenuButton>& Buttons()
{
    static std::vector<HubHud::MenuButton> buttons {
        { "BtnSkills", "Skills", "PanelSkills" },
        { "BtnInventory", "Bag", "PanelInventory" },
        { "BtnShop", "Shop", "PanelShop" },
        { "BtnCraft", "Craft", "PanelCraft" },
        { "BtnUpgrade", "Upgrade", "PanelUpgrade" },
        { "BtnCharacter", "Hero", "PanelCharacter" },
        { "BtnPlay", "Play", "PanelStages" },
        { "BtnArena", "Arena", "PanelArena" },
        { "BtnQuests", "Quests", "PanelQuests" },
    };
    return buttons;
}

// Any object of the scene by name, shown or hidden: panels wait hidden until they open.
GameObject* FindAnyByName(const std::string& name)
{
    // The first match in the world list wins when several objects share a name. Destroyed objects
    // can still be in the list and are passed over.
    for (const auto& o : AllWorldObjects())
        if (!o->destroyed() && o->name == name)
            return o.get();
    return nullptr;
}

// Finds or creates both the named child and its source, so a second run on the same manager reuses
// them. Each source sits on a child of its own, which leaves GetComponent on the manager free to
// find a source placed there by the scene.
AudioSource* Source(GameObject* parent, const char* name, bool loop)
{
    GameObject* holder = parent->FindChild(name);
    if (!holder)
        holder = GameObject::Create(name, parent);
    auto* source = holder->GetComponent<AudioSource>();
    if (!source)
        source = holder->AddComponent<AudioSource>();
    source->loop = loop;
    return source;
}

// Names missing from the library are logged and dropped, so the result can be shorter than the
// list given, or empty.
std::vector<AudioClip> Clips(std::initializer_list<const char*> names)
{
    std::vector<AudioClip> out;
    for (const char* n : names) {
        AudioClip clip = AudioLibrary::Find(n);
        if (clip.empty())
            Log::Warn("HubHud: no clip \"{}\" in the audio library", n);
        else
            out.push_back(clip);
    }
    return out;
}

// A missing clip gives an empty AudioClip, after the warning from Clips.
AudioClip Clip(const char* name)
{
    auto list = Clips({ name });
    return list.empty() ? AudioClip {} : list.front();
}

// Unlike Clips, this skips missing names without a warning.
std::vector<AudioClip> Tracks(const std::vector<std::string>& names)
{
    std::vector<AudioClip> out;
    for (const auto& n : names)
        if (AudioClip clip = AudioLibrary::Find(n); !clip.empty())
            out.push_back(clip);
    return out;
}

}

const std::vector<HubHud::MenuButton>& HubHud::MenuButtons()
{
    return Buttons();
}

// Changes the table only. The button's handler carries just the button name, so this works before
// or after BuildMenu and takes effect at the next press.
void HubHud::SetPanel(const std::string& button, const std::string& panel)
{
    for (auto& b : Buttons())
        if (b.name == button) {
            b.panel = panel;
            return;
        }
    Log::Warn("HubHud: no menu button \"{}\" to point at \"{}\"", button, panel);
}

// A name that is not in the table does nothing and logs nothing; only a known button whose panel
// is absent is logged.
void HubHud::OpenPanel(const std::string& button)
{
    for (const auto& b : Buttons()) {
        if (b.name != button)
            continue;
        GameObject* panel = FindAnyByName(b.panel);
        if (!panel) {
            Log::Info("HubHud: button \"{}\" has no panel \"{}\" in this scene yet", button, b.panel);
            return;
        }
        panel->SetActive(true);
        // Moves the panel after its siblings, so that it is drawn over panels opened earlier under
        // the same parent.
        panel->SetAsLastSibling();
        SoundManager::_PlaySound(SoundId::MenuOpen);
        return;
    }
}

void HubHud::BuildSound()
{
    GameObject* holder = GameObject::Find("SoundManager");
    auto* sound = holder ? holder->GetComponent<SoundManager>() : nullptr;
    bool existed = sound != nullptr;
    if (!sound) {
        // Created inactive so that the sources are in place when Awake applies the settings.
        holder = GameObject::Create("SoundManager");
        holder->SetActive(false);
        sound = holder->AddComponent<SoundManager>();
    }
    // A music source the scene put on the manager itself gives way to the named one.
    AudioSource* old = holder->GetComponent<AudioSource>();
    sound->_audioSource = Source(holder, EffectsSource, false);
    sound->_audioSourceLoop = Source(holder, LoopSource, true);
    sound->_audioSourceMusic = Source(holder, MusicSource, false);
    // The old source was looked up on the manager itself and the named ones live on children, so
    // this cannot destroy one of them. It goes last, once the manager's fields point at the new
    // sources.
    if (old)
        Destroy(old);

    sound->appoint = Clip("sfx/appoint");
    sound->openChest = Clip("sfx/openChest");
    sound->move = Clip("sfx/move");
    sound->upgrade = Clip("sfx/upgrade");
    sound->winbattle = Clip("sfx/winbattle");
    sound->losebattle = Clip("sfx/losebattle");
    sound->openInv = Clip("sfx/openInv");
    sound->selectMenu = Clip("sfx/selectMenu");
    sound->dissSound = Clip("sfx/dissSound");
    // From here the fields are lists. A missing clip leaves its list empty, where the single
    // fields above would hold an empty clip.
    sound->BowShot = Clips({ "sfx/bowShot" });
    sound->SwordShot = Clips({ "sfx/swordShot" });
    sound->coinDrop = Clips({ "sfx/coinDrop" });
    sound->monstrSwoosh = Clips({ "sfx/monstrSwoosh" });
    sound->monstrHit = Clips({ "sfx/monstrHit" });
    sound->music = Tracks(GameAudio::HubMusicNames());
    sound->musicBattle = Tracks(GameAudio::BattleMusicNames());

    // A new manager applies the settings in Awake when it is activated. One that was already there
    // gets no new Awake, so the settings are applied to its replaced sources by a direct call.
    if (existed)
        sound->ApplySettings();
    else
        holder->SetActive(true);
    // The scene's music starts with the scene, as a music source with its clip set would.
    if (SceneManager::ActiveSceneName() == Scenes::SampleScene)
        sound->PlayMusicBattle();
    else
        sound->PlayMusic();
}

void HubHud::BuildSprites()
{
    GameObject* holder = GameObject::Create("SpriteCollector");
    auto* s = holder->AddComponent<SpriteCollector>();
    // [2] serves both the gold of the reward panels and the spare parts of the floating text.
    s->spritesForHits
        = { { "hud/icon/coin" }, { "hud/icon/potion" }, { "hud/icon/gold" }, { "hud/icon/gems" } };
    s->spritesEquip
        = { { "hud/equip/helmet" }, { "hud/equip/armor" }, { "hud/equip/shield" }, { "hud/equip/weapon" } };
    s->defaultAttackImage = { { "hud/attack/warrior" }, { "hud/attack/archer" } };
    // The index in this list is the skill id: "hud/skill/0" to "hud/skill/10" land at 0 to 10,
    // eleven entries. That holds only if the list starts empty.
    s->skillSprite.clear();
    for (int id = 0; id <= 10; ++id)
        s->skillSprite.push_back({ "hud/skill/" + std::to_string(id) });
    s->closeSprite = { "hud/close" };
    s->invisibleSprite = { "hud/invisible" };
    s->spriteRune = { { "hud/rune/rare" }, { "hud/rune/epic" }, { "hud/rune/legendary" } };
    s->spritePlus = { "hud/plus" };
    s->spriteRuneUpgrade = { "hud/icon/runeUpgrade" };
}

void HubHud::BuildMenu()
{
    using UIBuild::Layout;
    if (SceneManager::ActiveSceneName() != Scenes::Hub)
        return;
    // Feature buttons: a column on the left, the stage and arena entries and the quests on the
    // right. Built early so that the panels they open are drawn over them.
    GameObject* menu = UIBuild::Rect(UIBuild::SceneCanvas(), "HubMenu", Layout::Fill());
    const auto& buttons = HubHud::MenuButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& b = buttons[i];
        // The left column hangs from the top left corner, from y -200 for entry 0 down to -825 for
        // entry 5. The right one rises from the bottom right corner: entry 6 at 140, entry 8 at
        // 440. Both steps exceed the button height by 20, which is the gap between neighbours.
        Layout at = i < 6 ? Layout::Anchored(0, 1, 150, -200 - 125 * static_cast<float>(i), 240, 105)
                          : Layout::Anchored(1, 0, -180, 140 + 150 * static_cast<float>(i - 6), 300, 130);
        std::string name = b.name;
        auto* button = UIBuild::MakeButton(
            menu, name, at, b.label, [name] { HubHud::OpenPanel(name); }, "ui/button", 36);
        if (name == "BtnSkills" || name == "BtnInventory" || name == "BtnQuests") {
            auto* dot = UIBuild::Picture(
                button->gameObject(), "Notif", Layout::Anchored(1, 1, -10, -10, 34, 34), "hud/dot");
            // The dot covers a corner of the button and must not catch the presses meant for it.
            dot->raycastTarget = false;
            dot->gameObject()->SetActive(false);
        }
    }
}

void HubHud::BuildTopBar()
{
    using UIBuild::Layout;
    bool hub = SceneManager::ActiveSceneName() == Scenes::Hub;
    GameObject* canvas = UIBuild::SceneCanvas();

    // The anchors span the whole top edge, so the bar follows the canvas width and only its
    // height, 110, is fixed.
    GameObject* bar
        = UIBuild::Rect(canvas, "TopBar", { { 0, 0 }, { 0, 110 }, { 0, 1 }, { 1, 1 }, { 0.5f, 1 } });
    // Created inactive: UIScript reads its widgets when it starts, and registers on Awake.
    bar->SetActive(false);
    auto* ui = bar->AddComponent<UIScript>();

    // In a battle the balance, dot and arena fields stay unset; only the alert line is built
    // there.
    if (hub) {
        GameObject* gold
            = UIBuild::Panel(bar, "Gold", Layout::Anchored(0, 0.5f, 200, 0, 340, 80), { 0, 0, 0, 0.55f });
        gold->GetComponent<Image>()->raycastTarget = false;
        UIBuild::Picture(gold, "Icon", Layout::Anchored(0, 0.5f, 40, 0, 64, 64), "hud/icon/gold")
            ->raycastTarget
            = false;
        ui->goldText = UIBuild::Label(
            gold, "GoldText", Layout::Anchored(0, 0.5f, 200, 0, 220, 70), "0", 40, TextAnchor::MiddleLeft);
        GameObject* gems
            = UIBuild::Panel(bar, "Gems", Layout::Anchored(0, 0.5f, 560, 0, 300, 80), { 0, 0, 0, 0.55f });
        gems->GetComponent<Image>()->raycastTarget = false;
        UIBuild::Picture(gems, "Icon", Layout::Anchored(0, 0.5f, 40, 0, 64, 64), "hud/icon/gems")
            ->raycastTarget
            = false;
        ui->gemText = UIBuild::Label(
            gems, "GemText", Layout::Anchored(0, 0.5f, 180, 0, 200, 70), "0", 40, TextAnchor::MiddleLeft);

        GameObject* menu = canvas->FindChild("HubMenu");
        // Gives null when the menu itself is absent, so the check below receives the missing dots
        // as nulls.
        auto dot = [menu](const char* button) {
            return menu ? menu->FindChild(std::string(button) + "/Notif") : nullptr;
        };
        ui->NotifImage = dot("BtnSkills");
        ui->NotifImageInventory = dot("BtnInventory");
        ui->NotifImageQuest = dot("BtnQuests");
        GameObject* arena = menu ? menu->FindChild("BtnArena") : nullptr;
        // A missing arena button adds no entry to the list. The check is therefore given the
        // object found, not the list.
        if (arena)
            ui->btnArena.push_back(arena->GetComponent<Image>());
        // The menu is built before the bar; its dots and the arena entry are found by name.
        Wiring::Check("UIScript",
            { { "goldText", ui->goldText }, { "gemText", ui->gemText }, { "NotifImage", ui->NotifImage },
                { "NotifImageInventory", ui->NotifImageInventory },
                { "NotifImageQuest", ui->NotifImageQuest }, { "btnArena", arena } });
    }

    // The alert line sits on its own over everything else: in the hub at the bottom of the
    // screen, below every panel (whose titles it would cover at the top); in the battle just
    // below the top line.
    const Layout alertAt
        = hub ? Layout::Anchored(0.5f, 0, 0, 45, 1500, 72) : Layout::Anchored(0.5f, 1, 0, -200, 1500, 90);
    ui->textAllert = UIBuild::Label(
        canvas, "TextAllert", alertAt, "", hub ? 40 : 44, TextAnchor::MiddleCenter, { 1, 0.92f, 0.4f, 1 });
    ui->textAllert->minFontSize = 22;
    // Shrinks the whole line, not just the font: its 1500 units of width cover 600 on the canvas
    // at this scale.
    ui->textAllert->gameObject()->transform().SetLocalScale({ 0.4f, 0.4f, 1 });
    Wiring::Check("UIScript", { { "textAllert", ui->textAllert } });
    // Comes after the alert label because that field, too, must be set before UIScript wakes, in
    // both kinds of scene.
    bar->SetActive(true);
}
