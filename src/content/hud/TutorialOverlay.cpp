#include "content/hud/TutorialOverlay.h"

#include "content/UIBuild.h"
#include "content/hud/TutorialFrames.h"
#include "core/Scenes.h"
#include "core/Tutorial.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"

namespace {
}

Tutorial* TutorialOverlay::Build()
{
    using UIBuild::Layout;
    const std::string scene = SceneManager::ActiveSceneName();

    GameObject* canvas = GameObject::Create("TutorialCanvas");
    canvas->AddComponent<Canvas>()->sortingOrder = 10;
    canvas->AddComponent<RectTransform>()->Stretch();

    GameObject* frames = UIBuild::Rect(canvas, "Frames", Layout::Fill());
    std::vector<GameObject*> stageFrames;
    const auto& targets
        = TutorialFrames::Targets(scene == Scenes::Hub ? TutorialFrames::Hub : TutorialFrames::Battle);
    for (size_t i = 0; i < targets.size(); ++i) {
        auto* picture = UIBuild::Picture(frames, "Frame" + std::to_string(i), Layout::Fill(), "hud/frame");
        picture->raycastTarget = false;
        GameObject* frame = picture->gameObject();
        frame->SetActive(false);
        auto* fit = frame->AddComponent<TutorialFrame>();
        fit->target = targets[i];
        stageFrames.push_back(frame);
    }

    GameObject* nonTouch = UIBuild::Panel(canvas, "NonTouch", Layout::Fill(), { 0, 0, 0, 0.35f }, "ui/white");
    // In the hub the panel sits low between the menu columns; in battle high, clear of the
    // joystick and the attack bar that the tour points at.
    Layout panelAt = scene == Scenes::Hub ? Layout::Anchored(0.5f, 0, 0, 40, 900, 300)
                                          : Layout::Anchored(0.5f, 1, 0, -320, 1200, 300);
    GameObject* panel = UIBuild::Panel(canvas, "Panel", panelAt);
    // The text keeps above the next button in the panel's corner.
    ::Text* text = UIBuild::Label(panel, "Text", { { 0, 50 }, { -60, -130 }, { 0, 0 }, { 1, 1 } }, "", 36);
    text->minFontSize = 24;

    GameObject* holder = GameObject::Create("Tutorial", canvas);
    // Inactive until wired: Awake hides the panel and the blocker it is given.
    holder->SetActive(false);
    auto* tutorial = holder->AddComponent<Tutorial>();
    tutorial->Panel = panel;
    tutorial->textOnPanel = text;
    tutorial->NonTouch = nonTouch;
    tutorial->StageFrames = stageFrames;
    UIBuild::MakeButton(
        panel, "Next", Layout::Anchored(1, 0, -30, 24, 240, 80), "Next",
        [tutorial] { tutorial->NextStage(); }, "ui/button/green");
    holder->SetActive(true);
    return tutorial;
}
