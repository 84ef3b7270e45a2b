#include "content/InstallContent.h"

#include "content/Connections.h"
#include "content/SceneBase.h"
#include "content/SceneLayering.h"
#include "content/ads/AdsContent.h"
#include "content/art/BattleArt.h"
#include "content/art/DungeonArt.h"
#include "content/art/HubLook.h"
#include "content/art/IconArt.h"
#include "content/art/UiArt.h"
#include "content/audio/GameAudio.h"
#include "content/battle/BattleContent.h"
#include "content/battle/BattleLayers.h"
#include "content/battle/BattleScreen.h"
#include "content/desktop/DesktopControls.h"
#include "content/dungeon/DungeonContent.h"
#include "content/hud/HitsPoolContent.h"
#include "content/hud/HubHud.h"
#include "content/hud/ProfileNoticeContent.h"
#include "content/hud/HudArt.h"
#include "content/hud/PanelCloser.h"
#include "content/hud/TutorialOverlay.h"
#include "content/i18n/Languages.h"
#include "content/items/ItemPanels.h"
#include "content/online/OnlineContent.h"
#include "content/progression/ProgressionContent.h"
#include "core/Scenes.h"

#include "platform/SceneManager.h"
#include "platform/SpriteLibrary.h"

#include <functional>
#include <initializer_list>

namespace {
// A scene and its builder steps, run in this order whenever the scene loads.
void Scene(const char* name, std::initializer_list<std::function<void()>> steps)
{
    SceneManager::Register(name, [] {});
    for (const auto& step : steps)
        SceneManager::AddBuilderStep(name, step);
}
}

void InstallContent()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // What the folders tell each other, before anything could raise an event.
    Connections::Install();

    // The languages before anything is drawn.
    Languages::Install();
    // Data first: the art and the templates below read the catalogue.
    ItemPanels::InstallData();
    GameAudio::RegisterAll();
    HitsPoolContent::RegisterTemplate();
    OnlineContent::RegisterTemplates();
    ProgressionContent::InstallData();
    AdsContent::RegisterArt();
    SpriteLibrary::RegisterPainter("hud/", HudArt::Paint);
    UiArt::RegisterPainters();
    DungeonContent::RegisterTemplates();
    BattleContent::RegisterTemplates();
    // Which of the battle templates' physics layers meet.
    BattleLayers::Install();
    BattleArt::RegisterPainters();
    // After the HUD's and the battle's painters, so that the icons and the dungeon's objects win
    // for their names.
    IconArt::Register();
    DungeonArt::RegisterPainters();
    ItemPanels::ExtendPickups();

    Scene(Scenes::Boot, { Languages::ApplyChoice, SceneBase::BuildBoot });
    Scene(Scenes::Loading, { SceneBase::BuildLoading, UiArt::BuildLoadingScreen });
    Scene(Scenes::Hub,
        {
            SceneBase::BuildManagers,
            UiArt::BuildHubBackdrop,
            // Sound first, so that the objects built after it can play.
            HubHud::BuildSound,
            HubHud::BuildSprites,
            OnlineContent::BuildClient,
            HubHud::BuildMenu,
            AdsContent::BuildManager,
            BattleContent::BuildHub,
            ItemPanels::Build,
            // After the equipment store, whose disassembly confirmation this replaces.
            ProgressionContent::Build,
            // The confirmation's button first, so that the shop's panel covers it while open.
            AdsContent::BuildAskForAds,
            AdsContent::BuildShop,
            OnlineContent::BuildHubButtons,
            OnlineContent::BuildWebStore,
            OnlineContent::BuildSettings,
            OnlineContent::BuildAccountWindow,
            ProgressionContent::ConnectAccountWindow,
            // After every hub button, whose icons it adds, and under the top bar.
            HubLook::Build,
            // Late, so that the top bar is drawn over the hub's panels.
            HubHud::BuildTopBar,
            SceneLayering::LayerHub,
            // Escape and the gamepad's B close what the steps above opened.
            PanelCloser::Build,
            TutorialOverlay::Build,
            // Over the tour: a player must be able to answer it whatever else is shown.
            ProfileNoticeContent::Build,
        });
    Scene(Scenes::SampleScene,
        {
            SceneBase::BuildManagers,
            HubHud::BuildSound,
            HubHud::BuildSprites,
            OnlineContent::BuildClient,
            AdsContent::BuildManager,
            // Early, so that the stage's panels are drawn over the numbers.
            HitsPoolContent::BuildPool,
            // The stage controller before the dungeon, so that it is there when the enemies the
            // dungeon places start, and before the equipment store that dresses the player.
            BattleContent::BuildBattle,
            DungeonContent::BuildStageObjects,
            ItemPanels::Build,
            BattleContent::ConnectPotionButton,
            OnlineContent::BuildHubButtons,
            OnlineContent::BuildSettings,
            HubHud::BuildTopBar,
            DesktopControls::Build,
            // Last before the tour: every part has made its widgets, which go into their layers.
            BattleScreen::Arrange,
            TutorialOverlay::Build,
            ProfileNoticeContent::Build,
        });
    Scene(Scenes::Init, { ItemPanels::Build });
}
