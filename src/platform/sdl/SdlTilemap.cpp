/*
 * Collects the visible tilemaps once, sorts them far to near, and then draws them in portions
 * between other drawing. The index next is shared by DrawBehind and DrawRest and only moves
 * forward, so a map is drawn at most once. DrawBehind is therefore meant to be called with depths
 * going from far to near, and DrawRest last.
 */
#include "platform/sdl/SdlTilemap.h"

#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/Tilemap.h"

#include <algorithm>
#include <cmath>

SdlTilemaps::SdlTilemaps(const Camera& cam, const ::Rect& visible)
    : camera(cam)
    , view(visible)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (Tilemap* m : GameObject::FindObjectsOfType<Tilemap>()) {
        if (m->isActiveAndEnabled() && m->palette && m->color.a > 0 && m->CellsIn(view, x0, y0, x1, y1))
            maps.push_back(m);
    }
    // Larger depth is further away, as for sprites; equal depths keep the order they were made.
    std::stable_sort(maps.begin(), maps.end(),
        [](Tilemap* a, Tilemap* b) { return a->transform().position().z > b->transform().position().z; });
}

void SdlTilemaps::DrawBehind(SdlRenderer& renderer, float depth)
{
    // An equal depth counts as behind: with maps at depths 5, 2 and 0, a call with depth 2 draws
    // the first two and leaves next at 2.
    while (next < maps.size() && maps[next]->transform().position().z >= depth)
        Draw(renderer, *maps[next++]);
}

void SdlTilemaps::DrawRest(SdlRenderer& renderer)
{
    while (next < maps.size())
        Draw(renderer, *maps[next++]);
}

void SdlTilemaps::Draw(SdlRenderer& renderer, const Tilemap& map)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!map.CellsIn(view, x0, y0, x1, y1))
        return;
    // The orthographic size is half the visible height in world units, so a 720 pixel screen with
    // size 5 gives 72 pixels per unit.
    const float ppu = static_cast<float>(Screen::height()) / (2.f * camera.orthographicSize);
    const float w = std::fabs(map.tileSize.x) * ppu, h = std::fabs(map.tileSize.y) * ppu;
    const float screenH = static_cast<float>(Screen::height());
    // Cell (x, y) is cellSize × (x, y) from the origin's cell on the screen too.
    const Vector3 origin = camera.WorldToScreenPoint(map.transform().position());
    const float step = map.cellSize * ppu;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Sprite* sprite = map.TileSprite(x, y);
            if (!sprite || sprite->empty())
                continue;
            const float sx = origin.x + step * static_cast<float>(x);
            const float sy = origin.y + step * static_cast<float>(y);
            // sx and sy are the tile's centre with y counted upwards; the rectangle starts at its
            // top left corner with y counted downwards.
            renderer.Picture(sprite->name, { sx - w / 2, screenH - sy - h / 2, w, h }, map.color);
            ++tilesDrawn;
        }
    }
}
