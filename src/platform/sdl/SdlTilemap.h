#pragma once

#include "platform/Math.h"
#include "platform/sdl/SdlRenderer.h"

#include <vector>

class Camera;
class Tilemap;

// The tilemaps of one frame of the world pass, drawn in among its sprites by depth: before a
// sprite is drawn, every tilemap at its depth or behind it goes first (the world pass asks with
// an infinite depth for anything that stands, so the floor's tilemaps lie under all of it). Only the cells in
// the camera's view are drawn, each as one quad through the renderer, so a room's floor costs what its
// visible tiles cost and shares the atlas pages of every other sprite.
class SdlTilemaps {
public:
    // The active tilemaps that reach into the view, farthest first.
    SdlTilemaps(const Camera& camera, const ::Rect& view);
    // Draws the tilemaps not drawn yet that lie at this depth or behind it.
    void DrawBehind(SdlRenderer& renderer, float depth);
    // Draws the ones still left (everything lies behind them).
    void DrawRest(SdlRenderer& renderer);

    // Quads drawn so far this frame.
    int tilesDrawn { 0 };

private:
    void Draw(SdlRenderer& renderer, const Tilemap& map);

    const Camera& camera;
    ::Rect view;
    std::vector<Tilemap*> maps;
    size_t next { 0 };
};
