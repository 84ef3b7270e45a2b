#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <string>

// A picture by name. The names are the art's identifiers ("tile/0/floor", "icon/gold"); the
// SDL backend finds the pixels, the headless backend only keeps the name.
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// Draws a sprite at its object's position in the world. Depth is the transform's z: smaller z
// is drawn in front; sortingOrder breaks ties (higher in front).
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color {};
    bool flipX { false };
    bool flipY { false };
    int sortingOrder { 0 };
    // World size of the picture, in units.
    Vector2 size { 1, 1 };
};

// The screen in pixels; the backend sets it, the headless one keeps 1280 x 720.
class Screen {
public:
    static int width() { return w; }
    static int height() { return h; }
    static void SetSize(int width, int height)
    {
        w = width;
        h = height;
    }

private:
    static inline int w { 1280 };
    static inline int h { 720 };
};

// An orthographic camera: orthographicSize is half the visible height in world units. Screen
// points have their origin at the bottom left, y up; z of a screen point is the distance in
// front of the camera (negative: behind it).
class Camera : public Component {
public:
    float orthographicSize { 5 };
    Color backgroundColor { 0.08f, 0.08f, 0.1f, 1 };

    static Camera* main();
    static void ForgetMain() { mainCamera = nullptr; }

    void Awake() override;
    void OnDestroy() override;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The visible world rectangle.
    Rect ViewRect() const;

private:
    // A weak handle: a camera freed without its OnDestroy (a restarted process) reads as gone.
    static inline Ref<Camera> mainCamera;
};
