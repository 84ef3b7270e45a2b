/*
 * Draws all its numbers, floats and points from one shared engine, so the same seed and the same
 * order of calls give the same results. Each call that draws moves the engine on for the next
 * caller.
 */
#include "platform/Random.h"

#include "platform/ProcessState.h"

#include <utility>

namespace {
const bool registered = ProcessState::Register("Random", [] { Random::InitState(5489u); });
}

void Random::InitState(uint64_t s)
{
    seed = s;
    engine.seed(s);
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (minInclusive == maxExclusive)
        return minInclusive;
    if (minInclusive > maxExclusive)
        std::swap(minInclusive, maxExclusive);
    // The distribution includes both ends, hence the minus one: Range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int64_t> dist(minInclusive, static_cast<int64_t>(maxExclusive) - 1);
    return static_cast<int>(dist(engine));
}

float Random::Value()
{
    // 24 bits of the draw over 2^24 - 1 steps, so both 0 and 1 can come out.
    constexpr uint64_t steps = (1u << 24) - 1;
    return static_cast<float>(static_cast<double>(engine() >> 40) / static_cast<double>(steps));
}

float Random::Range(float min, float max)
{
    if (min > max)
        std::swap(min, max);
    float v = min + (max - min) * Value();
    // Rounding in the line above can land just past max.
    return v > max ? max : v;
}

Vector2 Random::InsideUnitCircle()
{
    // Points in the corners of the square are drawn again, about one in five, so the number of
    // draws varies.
    for (;;) {
        Vector2 p { Range(-1.f, 1.f), Range(-1.f, 1.f) };
        if (p.sqrMagnitude() <= 1.f)
            return p;
    }
}
