/*
 * Finds the main camera, converts between world units and screen pixels, and puts sprites in
 * drawing order. The main camera is a cached reference that Awake sets, OnDestroy clears and
 * main() checks again at each call. The conversions depend on the current screen size and the
 * camera's position, so their results hold only until either changes. Sorting treats the sprites
 * under one SortingGroup as a single figure standing at one height.
 */
#include "platform/Rendering.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace {
const bool registered = ProcessState::Register("Screen", [] { Screen::SetSize(1280, 720); });
// A restarted process frees its cameras without their OnDestroy; the main one must not outlive it.
const bool cameraRegistered = ProcessState::Register("Camera", [] { Camera::ForgetMain(); });
}

Camera* Camera::main()
{
    // A cached camera that is destroyed, inactive or disabled is dropped, and the first one found
    // with the tag takes its place; the result is null when there is none.
    if (Camera* cam = mainCamera.get(); cam && !cam->destroyed() && cam->isActiveAndEnabled())
        return cam;
    mainCamera = nullptr;
    for (auto* cam : GameObject::FindObjectsOfType<Camera>()) {
        if (cam->gameObject()->CompareTag("MainCamera")) {
            mainCamera = cam;
            return cam;
        }
    }
    return nullptr;
}

void Camera::Awake()
{
    if (gameObject()->CompareTag("MainCamera"))
        mainCamera = this;
}

void Camera::OnDestroy()
{
    if (mainCamera == this)
        mainCamera = nullptr;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    Vector3 cam = gameObject()->transform().position();
    // The view is twice orthographicSize high: at 1280x720 with size 5 a unit is 72 pixels, so a
    // point one unit right of the camera lands at x 712.
    float pixelsPerUnit = Screen::height() / (2.f * orthographicSize);
    return { (world.x - cam.x) * pixelsPerUnit + Screen::width() / 2.f,
        (world.y - cam.y) * pixelsPerUnit + Screen::height() / 2.f, world.z - cam.z };
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    Vector3 cam = gameObject()->transform().position();
    float unitsPerPixel = (2.f * orthographicSize) / Screen::height();
    return { (screen.x - Screen::width() / 2.f) * unitsPerPixel + cam.x,
        (screen.y - Screen::height() / 2.f) * unitsPerPixel + cam.y, screen.z + cam.z };
}

Rect Camera::ViewRect() const
{
    Vector3 cam = gameObject()->transform().position();
    float h = 2.f * orthographicSize;
    float w = h * Screen::width() / static_cast<float>(Screen::height());
    return { cam.x - w / 2, cam.y - h / 2, w, h };
}

namespace {
float FeetOf(const SpriteRenderer& r, const SortingGroup* group)
{
    // The group's offset follows its vertical scale, and the absolute value keeps a flipped
    // figure's feet on the same side.
    if (group) {
        const Transform& t = group->transform();
        return t.position().y + group->feet * std::fabs(t.lossyScale().y);
    }
    const float half = std::fabs(r.size.y * r.transform().lossyScale().y) / 2;
    return r.transform().position().y - half;
}
}

float SpriteRenderer::FeetY() const
{
    return FeetOf(*this, GetComponentInParent<SortingGroup>());
}

void SpriteRenderer::SortForDrawing(std::vector<SpriteRenderer*>& renderers)
{
    // Worked out once per renderer, so that comparisons needn't repeat the parent search.
    struct Key {
        SpriteRenderer* r;
        int layer;
        float feet;
        // The figure a renderer belongs to (its group's object, or itself alone) and that
        // figure's depth.
        float figureZ;
        uint64_t figure;
        float z;
        float y;
    };
    std::vector<Key> keys;
    keys.reserve(renderers.size());
    for (SpriteRenderer* r : renderers) {
        const Vector3 p = r->transform().position();
        const bool standing = r->sortingLayer == SortingLayer::Objects;
        // Groups count only on the Objects layer; elsewhere feet stay 0 and depth decides first.
        const SortingGroup* group = standing ? r->GetComponentInParent<SortingGroup>() : nullptr;
        keys.push_back({ r, static_cast<int>(r->sortingLayer), standing ? FeetOf(*r, group) : 0.f,
            group ? group->transform().position().z : p.z,
            group ? group->gameObject()->id() : r->gameObject()->id(), p.z, p.y });
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.feet != b.feet)
            return a.feet > b.feet;
        if (a.figureZ != b.figureZ)
            return a.figureZ > b.figureZ;
        // Two figures with equal feet and depth are kept apart by id, or their pieces would
        // interleave by z and sortingOrder. Other layers skip this, since there the id would
        // decide before sortingOrder.
        if (a.figure != b.figure && a.layer == static_cast<int>(SortingLayer::Objects))
            return a.figure < b.figure;
        if (a.z != b.z)
            return a.z > b.z;
        if (a.r->sortingOrder != b.r->sortingOrder)
            return a.r->sortingOrder < b.r->sortingOrder;
        return a.y > b.y;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        renderers[i] = keys[i].r;
}
