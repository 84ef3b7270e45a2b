#pragma once

#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlText.h"

#include <functional>
#include <string>
#include <vector>

// What a frame draws, in order: a list of named passes, each painting over the ones before it.
// The default list is "world" (the sprites through the main camera: the floor, the standing
// objects by where they stand, the effects) and then one pass per UI layer, "ui:world-text",
// "ui:controls", "ui:hud" and so on in the order of UILayer::Bands(), each drawing the canvases of
// its layer. The hit test walks the canvases in the same order. A pass for something new goes in
// by name, before or after an existing one, so the order stays written down in one place.
class SdlDrawOrder {
public:
    using Pass = std::function<void(SdlRenderer&, SdlText&)>;

    SdlDrawOrder();
    void Add(const std::string& name, Pass pass);
    // Puts a pass before another; false (and a log line) when there is no pass of that name.
    bool InsertBefore(const std::string& before, const std::string& name, Pass pass);
    bool InsertAfter(const std::string& after, const std::string& name, Pass pass);
    std::vector<std::string> Names() const;
    void Run(SdlRenderer& renderer, SdlText& text) const;

    // The default passes.
    static void DrawWorld(SdlRenderer& renderer, SdlText& text);
    // The canvases whose sorting order lies in [fromOrder, toOrder).
    static void DrawUi(SdlRenderer& renderer, SdlText& text, int fromOrder, int toOrder);

private:
    bool Insert(const std::string& at, int shift, const std::string& name, Pass pass);
    std::vector<std::pair<std::string, Pass>> passes;
};
