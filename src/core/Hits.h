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
    static void AddHit(Vector3 position, const std::string& damage, Color color, float lifeTime, const std::string& _type);

    static const std::vector<HitsComponent*>& Sample() { return sample; }
    static void SetHitsComponent(std::vector<HitsComponent*> arr) { sample = std::move(arr); }
    static bool IsBehind(Vector3 position);

    // The end-of-frame step of every showing text.
    static void EndOfFrame(float dt);

private:
    struct Statics {
        std::vector<HitsComponent*> sample {};
    };
    static Statics statics;
    static const bool resetRegistered;

public:
    static inline std::vector<HitsComponent*>& sample = statics.sample;
};
