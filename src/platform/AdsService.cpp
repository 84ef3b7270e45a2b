#include "platform/AdsService.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <cmath>
#include <utility>

// ---- in memory ----

void MemoryAdsService::Initialize(const std::string& id, bool test, AdsListener* listener)
{
    gameId = id;
    testMode = test;
    initialized = true;
    if (listener)
        listener->OnInitializationComplete();
}

void MemoryAdsService::Load(const std::string& placementId, AdsListener* listener)
{
    // Recorded before the listener is looked at, so loads requested without one are counted too.
    loads.push_back(placementId);
    if (!listener)
        return;
    if (failLoads)
        listener->OnAdFailedToLoad(placementId, "no fill");
    else
        listener->OnAdLoaded(placementId);
}

void MemoryAdsService::Show(const std::string& placementId, AdsListener* listener)
{
    shows.push_back(placementId);
    // Showing() tests this pointer, so a Show with a null listener is logged in shows but does not
    // count as in progress.
    showing = listener;
    showingPlacement = placementId;
    if (listener)
        listener->OnShowStart(placementId);
}

void MemoryAdsService::Forget(AdsListener* listener)
{
    if (showing == listener)
        showing = nullptr;
}

void MemoryAdsService::Complete()
{
    // The pointer is cleared before the call, so a listener that starts the next Show from inside
    // it does not have its new showing wiped afterwards. A second Complete, Skip or Fail finds
    // null and does nothing.
    if (auto* l = std::exchange(showing, nullptr))
        l->OnShowComplete(showingPlacement, AdsListener::ShowResult::Completed);
}

void MemoryAdsService::Skip()
{
    if (auto* l = std::exchange(showing, nullptr))
        l->OnShowComplete(showingPlacement, AdsListener::ShowResult::Skipped);
}

void MemoryAdsService::Fail(const std::string& error)
{
    if (auto* l = std::exchange(showing, nullptr))
        l->OnShowFailure(showingPlacement, error);
}

// ---- the simulated video ----

struct SimulatedAdsService::Impl {
    float length { 5 };
    // Null while the panel is up means that nobody is told the result.
    AdsListener* listener { nullptr };
    std::string placement;
    Ref<GameObject> panel;
    Ref<Text> countdown;
    float endsAt { 0 };
    World::HookId hook { 0 };

    // Ends the showing for both the countdown and the Skip button. The hook, the panel and the
    // listener are all released before the callback runs, so Show accepts a new video from inside
    // it.
    void Finish(AdsListener::ShowResult result)
    {
        if (hook)
            World::Get().RemoveFrameHook(hook);
        hook = 0;
        if (GameObject* p = panel.get())
            Destroy(p);
        panel = nullptr;
        if (auto* l = std::exchange(listener, nullptr))
            l->OnShowComplete(placement, result);
    }

    void Tick()
    {
        // Measured in real time, so a paused game does not hold the countdown. With 4.2 s left the
        // label says 5 s; below zero it is held at 0 and the showing finishes as completed.
        float left = endsAt - Time::realtimeSinceStartup();
        if (Text* t = countdown.get())
            t->text = "Your reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.f, left)))) + " s";
        if (left <= 0)
            Finish(AdsListener::ShowResult::Completed);
    }

    GameObject* Widget(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size)
    {
        GameObject* o = GameObject::Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }

    // Builds the panel from the canvas down: shade, texts, then the Skip button. Only the root is
    // kept for Finish to destroy, and the countdown text for Tick to rewrite.
    void Open()
    {
        GameObject* root = GameObject::Create("AdsCanvas");
        // The panel has to survive a scene change, since the frame hook keeps counting for it.
        DontDestroyOnLoad(root);
        auto* canvas = root->AddComponent<Canvas>();
        // A high order, so that the panel is drawn over canvases with lower ones.
        canvas->sortingOrder = 1000;
        root->AddComponent<RectTransform>()->Stretch();
        GameObject* shade = Widget(root, "AdsVideo", {}, {});
        auto* shadeRt = shade->GetComponent<RectTransform>();
        shadeRt->Stretch();
        auto* img = shade->AddComponent<Image>();
        img->sprite = Sprite { "ui/white" };
        img->color = { 0.02f, 0.02f, 0.05f, 0.97f };
        auto* title = Widget(shade, "Title", { 0, 160 }, { 1400, 120 })->AddComponent<Text>();
        title->text = "<color=#FFA00D>Test advertisement</color>";
        title->fontSize = 72;
        auto* body = Widget(shade, "Body", { 0, 40 }, { 1400, 80 })->AddComponent<Text>();
        body->text = "This is a simulated rewarded video: no real advertisement is shown.";
        body->fontSize = 36;
        auto* count = Widget(shade, "Countdown", { 0, -60 }, { 1000, 80 })->AddComponent<Text>();
        count->fontSize = 44;
        countdown = count;
        GameObject* skip = Widget(shade, "Skip", { 0, -200 }, { 360, 110 });
        skip->AddComponent<Image>()->sprite = Sprite { "ui/button" };
        auto* label = Widget(skip, "Text", {}, { 340, 100 })->AddComponent<Text>();
        label->text = "Skip";
        label->fontSize = 40;
        skip->AddComponent<Button>()->onClick.AddListener([this] { Finish(AdsListener::ShowResult::Skipped); });
        panel = root;
    }
};

SimulatedAdsService::SimulatedAdsService(float videoSeconds)
    : impl(std::make_unique<Impl>())
{
    // A zero or negative length falls back to five seconds.
    impl->length = videoSeconds > 0 ? videoSeconds : 5.f;
}

SimulatedAdsService::~SimulatedAdsService()
{
    // The hook's function points into impl, so it has to go before impl is freed.
    if (impl->hook)
        World::Get().RemoveFrameHook(impl->hook);
}

void SimulatedAdsService::Initialize(const std::string& gameId, bool testMode, AdsListener* listener)
{
    initialized = true;
    Log::Info("Ads: simulated rewarded videos for game {}{}", gameId, testMode ? " (test mode)" : "");
    if (listener)
        listener->OnInitializationComplete();
}

void SimulatedAdsService::Load(const std::string& placementId, AdsListener* listener)
{
    if (listener)
        listener->OnAdLoaded(placementId);
}

void SimulatedAdsService::Show(const std::string& placementId, AdsListener* listener)
{
    // Both are tested because either can be missing alone: after Forget, or a Show without a
    // listener, the panel is still up with no listener stored. The refusal goes to the new caller
    // and leaves the running video as it is.
    if (impl->listener || impl->panel) {
        if (listener)
            listener->OnShowFailure(placementId, "a video is already showing");
        return;
    }
    impl->listener = listener;
    impl->placement = placementId;
    impl->endsAt = Time::realtimeSinceStartup() + impl->length;
    impl->Open();
    impl->hook = World::Get().AddFrameHook([this] { impl->Tick(); });
    if (listener)
        listener->OnShowStart(placementId);
}

void SimulatedAdsService::Forget(AdsListener* listener)
{
    // The video plays on and Finish then reports to nobody. Another listener's pointer is left
    // alone.
    if (impl->listener == listener)
        impl->listener = nullptr;
}

GameObject* SimulatedAdsService::Panel() const { return impl->panel.get(); }
