#include "platform/Rendering.h"

#include "platform/GameObject.h"
#include "platform/ProcessState.h"
#include "platform/World.h"

namespace {
const bool registered = ProcessState::Register("Screen", [] { Screen::SetSize(1280, 720); });
// A restarted process frees its cameras without their OnDestroy; the main one must not outlive it.
const bool cameraRegistered = ProcessState::Register("Camera", [] { Camera::ForgetMain(); });
}

Camera* Camera::main()
{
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
