/*
 * Keeps a list of build steps for each scene name and runs it to replace the current scene.
 * LoadScene and LoadSceneAsync hand the work to the World as a scene switch, while
 * LoadSceneImmediate builds within the call. All three end in Build, which clears the old objects,
 * sets the active name and then runs the steps in order.
 */
#include "platform/SceneManager.h"

#include "platform/Log.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

#include <map>

namespace {
struct SceneState {
    // The builders are code, registered once; they survive a process restart.
    std::map<std::string, std::vector<SceneManager::Builder>> builders;
    std::string active;
    int loads { 0 };
};

// A function-local static is constructed on first use, so static initializers in other source
// files can register scenes in whatever order they run.
SceneState& State()
{
    static SceneState state;
    return state;
}

const bool registered = ProcessState::Register("SceneManager", [] {
    State().active.clear();
    State().loads = 0;
});

void Build(const std::string& name)
{
    auto it = State().builders.find(name);
    // An unknown name returns before anything is destroyed, so the current scene stays as it was.
    if (it == State().builders.end()) {
        Log::Error("SceneManager: no scene named '{}'", name);
        return;
    }
    World::Get().DestroySceneObjects();
    State().active = name;
    // The steps run from a copy, since a step that registers more work for this scene would
    // otherwise change the list during the loop.
    auto steps = it->second;
    for (auto& step : steps)
        step();
    ++State().loads;
    Log::Info("SceneManager: scene {} loaded", name);
}

}

void SceneManager::Register(const std::string& name, Builder builder)
{
    auto& list = State().builders[name];
    // Goes to the front so that steps added before the scene was registered still run after its
    // builder.
    list.insert(list.begin(), std::move(builder));
}

bool SceneManager::IsRegistered(const std::string& name) { return State().builders.count(name) > 0; }

void SceneManager::AddBuilderStep(const std::string& name, Builder step)
{
    State().builders[name].push_back(std::move(step));
}

void SceneManager::LoadScene(const std::string& name)
{
    World::Get().RequestSceneSwitch([name] { Build(name); });
}

void SceneManager::LoadSceneImmediate(const std::string& name) { Build(name); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name)
{
    auto op = std::make_shared<AsyncOperation>();
    // The background load takes the rest of this frame; from then on the scene waits for its
    // activation and switches at the end of the first frame that allows it.
    auto hook = std::make_shared<World::HookId>(0);
    *hook = World::Get().AddEndOfFrameHook([op, name, hook] {
        if (op->progress < 0.9f) {
            op->progress = 0.9f;
            return;
        }
        if (!op->allowSceneActivation)
            return;
        World::Get().RemoveEndOfFrameHook(*hook);
        World::Get().RequestSceneSwitch([op, name] {
            Build(name);
            op->progress = 1.f;
            op->isDone = true;
        });
    });
    return op;
}

const std::string& SceneManager::ActiveSceneName() { return State().active; }

int SceneManager::LoadCount() { return State().loads; }
