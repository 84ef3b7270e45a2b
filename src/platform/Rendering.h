#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <string>
#include <vector>

// A picture by name. The names are the art's identifiers ("tile/0/floor", "icon/gold"); the
// SDL backend finds the pixels, the headless backend only keeps the name.
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// The bands the world is drawn in, back to front: the floor and what lies flat on it, then the
// standing objects ordered by where they stand, then the effects over everything.
enum class SortingLayer { Floor, Objects, Effects };

// Draws a sprite at its object's position in the world. On the floor and among the effects,
// depth is the transform's z (smaller z in front) and sortingOrder breaks ties (higher in
// front). Standing objects are ordered by their feet: the lower on the screen, the nearer, so
// the further in front; z and sortingOrder only order the parts of one figure.
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color {};
    bool flipX { false };
    bool flipY { false };
    int sortingOrder { 0 };
    SortingLayer sortingLayer { SortingLayer::Objects };
    // World size of the picture, in units.
    Vector2 size { 1, 1 };
    // 0..1 of white added over the picture: the flash of a unit that was hit.
    float flash { 0 };

    // Puts renderers in the order they are drawn (back first).
    static void SortForDrawing(std::vector<SpriteRenderer*>& renderers);
    // Where a renderer stands for that order: its group's feet, or the bottom edge of its picture.
    float FeetY() const;
};

// Makes every sprite below an object one figure for the drawing order: they stand where the
// group's feet are and keep their own depth and sorting order among themselves, so a body, its
// shadow and its equipment are never split by something standing between them.
class SortingGroup : public Component {
public:
    // Local units from the object's position down (negative) or up to where it stands.
    float feet { 0 };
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
