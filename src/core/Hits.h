#pragma once

#include "platform/Math.h"

#include <string>
#include <vector>

class HitsComponent;

// Floating texts at world positions (damage, heals, "Miss", loot), drawn from a fixed pool of
// text objects that the scene's HitsPool prepares. When every pooled text is showing, a new
// one is dropped: the screen is full of numbers already.
class Hits {
public:
    // Shows a text at a world position for lifeTime seconds, with an icon of the kind _type
    // ("" for none). Dropped when the pool is exhausted or not there, or the position is behind
    // the camera.
    static void AddHit(
        Vector3 position, const std::string& damage, Color color, float lifeTime, const std::string& _type);

    static const std::vector<HitsComponent*>& Sample() { return sample; }
    static void SetHitsComponent(std::vector<HitsComponent*> arr) { sample = std::move(arr); }
    static bool IsBehind(Vector3 position);

    // The end-of-frame step of every showing text.
    static void EndOfFrame(float dt);

    // A text's box for the spreading, in canvas units of the reference: about one short number
    // in the pool's font.
    static constexpr float SpreadWidth = 110;
    static constexpr float SpreadLine = 46;
    // Where a new text at a world point stands aside from it (screen units), so that it covers
    // none of the texts already showing there: the lowest free line above the point, leaning
    // left and right by turns.
    static Vector2 SpreadFor(Vector3 position, const HitsComponent* fresh);

private:
    struct Statics {
        std::vector<HitsComponent*> sample {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline std::vector<HitsComponent*>& sample = statics.sample;
};
