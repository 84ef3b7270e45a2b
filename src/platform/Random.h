#pragma once

#include "platform/Math.h"
#include <cstdint>
#include <random>

// The game's one source of randomness: seedable so that a test or a replay gets the same stage
// twice. Process-wide, reset with the rest of the process state.
class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t Seed() { return seed; }

    // Uniform integer in [minInclusive, maxExclusive); equal bounds give the bound and reversed
    // bounds are swapped, so Range(6, 4) draws 4 or 5.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max], both ends included; reversed bounds are swapped.
    static float Range(float min, float max);
    // Uniform float in [0, 1].
    static float Value();
    // A point inside the unit circle, uniformly spread.
    static Vector2 InsideUnitCircle();

    static std::mt19937_64& Engine() { return engine; }

private:
    static inline uint64_t seed { 5489u };
    static inline std::mt19937_64 engine { 5489u };
};
