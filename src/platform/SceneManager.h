#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A scene load in progress. The scene loads in the background; while allowSceneActivation is
// false it waits at progress 0.9, and once allowed it replaces the active scene at the end of
// that frame.
struct AsyncOperation {
    float progress { 0 };
    bool isDone { false };
    bool allowSceneActivation { true };
};

// Scenes are registered builders by name: loading a scene destroys every object that is not
// kept across loads and runs the builder, which creates the scene's objects.
class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    // Extra work that runs after a scene's builder, so other subsystems can add their objects.
    static void AddBuilderStep(const std::string& name, Builder step);

    // Switches at the end of the current frame.
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Builds a scene right now, outside the frame loop (boot, tests).
    static void LoadSceneImmediate(const std::string& name);

    static const std::string& ActiveSceneName();
    // How many scene loads have completed in this process.
    static int LoadCount();
};
