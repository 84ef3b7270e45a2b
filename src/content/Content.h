#pragma once

#include <functional>
#include <string>

// The scenes' content registers itself: each content file adds an installer from a static
// initialiser (the game library is linked whole, so none is dropped), and Content::Install runs
// them once per process in a fixed order, lowest order first, then by name. Installers register
// scenes, scene builder steps (SceneManager::AddBuilderStep), templates, sprites and clips.
//
//   namespace { const bool added = Content::Add(200, "hub.topbar", [] { ... }); }
//
// Orders: 0-99 the scenes themselves, 100-199 data and templates, 200-899 scene objects and
// panels (later ones are drawn on top), 900+ overlays.
class Content {
public:
    static bool Add(int order, const std::string& name, std::function<void()> installer);
    // Runs every installer not run yet. Safe to call again (a restarted process).
    static void Install();
    static bool Installed(const std::string& name);
};
