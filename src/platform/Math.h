/*
 * Provides vectors, colours, rectangles and scalar helpers as plain values with no shared state.
 * Operators return new values, apart from the compound assignments, which change their left side.
 * SmoothDamp is the one helper that carries state between calls, through a velocity the caller
 * keeps.
 */
#pragma once

#include <cmath>
#include <cstdint>

// Small value types shared by the engine and the game: world positions, colours, rectangles.

struct Vector2 {
    float x { 0 };
    float y { 0 };

    constexpr Vector2() = default;
    constexpr Vector2(float ax, float ay)
        : x(ax)
        , y(ay)
    {
    }

    constexpr Vector2 operator+(Vector2 o) const { return { x + o.x, y + o.y }; }
    constexpr Vector2 operator-(Vector2 o) const { return { x - o.x, y - o.y }; }
    constexpr Vector2 operator-() const { return { -x, -y }; }
    constexpr Vector2 operator*(float s) const { return { x * s, y * s }; }
    constexpr Vector2 operator/(float s) const { return { x / s, y / s }; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the floats exactly, with no tolerance, so two results that differ by rounding are
    // unequal.
    constexpr bool operator==(const Vector2&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing lengths; the other side must then be squared too,
    // as (3, 4) gives 25 and not 5.
    float sqrMagnitude() const { return x * x + y * y; }
    // Unit vector in the same direction; a (near) zero vector stays zero.
    Vector2 normalized() const
    {
        float m = magnitude();
        return m > 1e-5f ? Vector2 { x / m, y / m } : Vector2 {};
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // t is not clamped: 1.5 goes half the distance beyond b.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    // Steps at most maxDelta along the straight line and lands exactly on the target instead of
    // passing it. From (0, 0) to (3, 4) with maxDelta 2 the distance is 5, so the result is (1.2,
    // 1.6).
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta)
    {
        Vector2 d = target - current;
        float m = d.magnitude();
        // The zero test keeps the division below from running on a zero distance, which a negative
        // maxDelta would otherwise let through.
        if (m <= maxDelta || m == 0)
            return target;
        return current + d / m * maxDelta;
    }
};

struct Vector3 {
    float x { 0 };
    float y { 0 };
    float z { 0 };

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az = 0)
        : x(ax)
        , y(ay)
        , z(az)
    {
    }
    // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected; z becomes 0.
    constexpr Vector3(Vector2 v)
        : x(v.x)
        , y(v.y)
    {
    }

    constexpr Vector3 operator+(Vector3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    constexpr Vector3 operator-(Vector3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    constexpr Vector3 operator*(float s) const { return { x * s, y * s, z * s }; }
    constexpr Vector3 operator/(float s) const { return { x / s, y / s, z / s }; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr Vector2 xy() const { return { x, y }; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

struct Color {
    float r { 1 };
    float g { 1 };
    float b { 1 };
    float a { 1 };

    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return { 1, 1, 1, 1 }; }
    static constexpr Color Black() { return { 0, 0, 0, 1 }; }
    static constexpr Color Clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color Red() { return { 1, 0, 0, 1 }; }
    static constexpr Color Green() { return { 0, 1, 0, 1 }; }
    static constexpr Color Yellow() { return { 1, 0.92f, 0.016f, 1 }; }
    static constexpr Color Gray() { return { 0.5f, 0.5f, 0.5f, 1 }; }
    static Color Lerp(Color x, Color y, float t)
    {
        // Unlike the vector versions, t is held to 0..1, so no channel leaves the range between
        // the two colours.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
    }
    // "#RRGGBB" or "#RRGGBBAA"; anything else gives white.
    static Color FromHex(const char* hex);
};

struct Rect {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    // All four edges count as inside, while Overlaps needs a shared area: rectangles spanning
    // 0..10 and 10..20 in x both contain a point at x = 10 but do not overlap.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool Overlaps(const Rect& o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
// The lower bound is tested first, so lo must not exceed hi: Clamp(5, 10, 0) gives 10.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Rounds to the nearest integer, halves to the even neighbour (banker's rounding).
inline float Round(float v) { return std::nearbyint(v); }
// 2.5 gives 2 and 3.5 gives 4. The rounded value must fit an int, since the cast is undefined
// outside that range.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
// Eases current towards target like a critically damped spring. The caller keeps velocity between
// calls and passes it back unchanged. From 0 to 10 with velocity 0, smoothTime 1 and deltaTime
// 0.5, omega is 2 and x is 1, which gives about 2.63 and leaves velocity near 7.37.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime)
{
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = smoothTime < 0.0001f ? 0.0001f : smoothTime;
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // True when the step went past the target: going from 0 to 10, both sides are true once result
    // exceeds 10. The value then stops at the target and the velocity drops to zero, so it does
    // not swing back.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = (result - target) / deltaTime;
    }
    return result;
}
}
