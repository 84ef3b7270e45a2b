#include "app/autoplay/AutoplaySession.h"

#include "content/InstallContent.h"
#include "content/hud/TutorialFrames.h"
#include "core/GameGPS.h"
#include "core/GameState.h"
#include "core/Tutorial.h"
#include "items/ProbabilityArmor.h"
#include "online/PlayerDataModel.h"
#include "progression/PanelAboutBoss.h"
#include "progression/PanelSelectDiff.h"

#include "platform/AdsService.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ProcessState.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {
// What the account server would answer: every call succeeds for the one player there is.
MemoryHttpClient::Answer AccountAnswer(const HttpRequest& request)
{
    const std::string& url = request.url;
    auto ends = [&](const char* route) { return url.find(route) != std::string::npos; };
    if (ends("/api/listcoin"))
        return { 200, R"({"code":200,"msg":"ok","data":[]})", {} };
    if (ends("/api/getcoin"))
        return { 200, R"({"code":200,"msg":"ok","coin":0,"gem":0,"uptime":0})", {} };
    if (ends("/api/login") || ends("/api/register"))
        return { 200,
            R"({"code":200,"msg":"ok","userid":1,"token":"sim","email":"sim@runedeep.example","config":""})",
            {} };
    return { 200, R"({"code":200,"msg":"ok"})", {} };
}

double Wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}

std::vector<KitPiece> AutoplaySession::TypicalKit(int level)
{
    // A player keeps the best item of each slot. The end-of-stage roll gives one item a stage,
    // of one of five kinds, so by a level each slot has had about (level - 1) / 5 rolls; the
    // median of the best of n percent rolls is 100 * 0.5^(1/n). Upgrades keep the kit a level
    // behind the stage.
    int stagesPlayed = std::max(1, (level - 1) / 5);
    int roll = static_cast<int>(std::ceil(100 * std::pow(0.5, 1.0 / stagesPlayed)));
    int saved = GameState::lvlGeneral;
    GameState::lvlGeneral = level;
    std::string rarity = ProbabilityArmor::RarityB(std::clamp(roll, 1, 100));
    GameState::lvlGeneral = saved;
    std::vector<KitPiece> kit;
    for (const char* type : { "Helmet", "Armor", "Shield", "Sword" })
        kit.push_back({ type, rarity, std::max(1, level - 1) });
    return kit;
}

void AutoplaySession::BootToHub(unsigned long long seed, int level, float dt)
{
    // The log keeps its lines for tests; a long series of runs must not pile them up.
    Log::ClearLines();
    Platform::UseMemoryServices();
    auto prefs = std::make_shared<MemoryPreferences>();
    Platform::SetPreferences(prefs);
    Platform::SetHttp(std::make_shared<MemoryHttpClient>(AccountAnswer));
    Platform::SetAds(std::make_shared<MemoryAdsService>());
    ProcessState::Restart();
    Settings::Current().serverUrl = "http://127.0.0.1:9";
    InstallContent();

    // The store is not written before the hub tour is over.
    Tutorial::isOverTut = true;
    GameGPS::SetBool("isOverTut", true);
    GameGPS::SetBool("isOverTutBattle", true);
    GameGPS::SetInt("lvlMax", level);
    GameGPS::SetInt("lvlGeneral", level);
    GameGPS::Save();
    prefs->Set(PlayerDataModel::userIdKey, "1");
    prefs->Set(PlayerDataModel::userTokenKey, "sim");
    prefs->Set(PlayerDataModel::emailKey, "sim@runedeep.example");
    ProcessState::Restart();
    Settings::Current().serverUrl = "http://127.0.0.1:9";
    // After the restart, which puts the generator back to its start-up state.
    Random::InitState(seed);

    SceneManager::LoadSceneImmediate("Boot");
    World::Get().RunUntil([] { return SceneManager::ActiveSceneName() == "Hub"; }, 30, dt);
}

StagePreview AutoplaySession::Preview(int level)
{
    const float dt = 1.f / 60.f;
    BootToHub(1, level, dt);
    StagePreview preview;
    World::Get().Run(30, dt);
    EventSystem::Tap(TutorialFrames::Find("Canvas/HubMenu/BtnPlay"));
    World::Get().Run(30, dt);
    if (PanelSelectDiff* stages = PanelSelectDiff::instance) {
        if (stages->textInfo)
            preview.enemyInfo = stages->textInfo->text;
        if (stages->Panel)
            EventSystem::Tap(stages->Panel->FindChild("AboutBoss"));
        World::Get().Run(30, dt);
    }
    if (PanelAboutBoss* boss = PanelAboutBoss::instance; boss && boss->textInfo)
        preview.bossAbility = boss->textInfo->text;
    ProcessState::Restart();
    return preview;
}

SessionResult AutoplaySession::Run(const SessionSetup& setup)
{
    double wallStart = Wall();
    BootToHub(setup.seed, setup.level, setup.dt);
    if (!setup.kit.empty()) {
        // A reward outside the arena comes at the stage level.
        int saved = GameState::lvlGeneral;
        for (const KitPiece& piece : setup.kit) {
            GameState::lvlGeneral = piece.lvl;
            ProbabilityArmor::ArmorAsReward(piece.type, piece.rarity, false);
        }
        GameState::lvlGeneral = saved;
    }

    AutoplayBot bot(setup.goal);
    double loopStart = Wall();
    float gameStart = Time::realtimeSinceStartup();
    while (bot.Step())
        World::Get().Tick(setup.dt);
    SessionResult result;
    result.loopWallSeconds = Wall() - loopStart;
    result.gameSeconds = Time::realtimeSinceStartup() - gameStart;
    result.outcome = bot.outcome();
    result.reason = bot.reason();
    result.stages = bot.stages();
    result.wallSeconds = Wall() - wallStart;
    ProcessState::Restart();
    return result;
}
