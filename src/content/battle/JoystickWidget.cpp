/*
 * Turns a thumb's screen position into a knob offset and a matching physics knob position in the
 * world. A press places the ring and sets held, then presses and drags both go through Follow to
 * Push, which moves the two knobs together. Release undoes this on lift, on disable, or when
 * Update finds the canvas no longer live.
 */
#include "content/battle/JoystickWidget.h"

#include "platform/GameObject.h"

#include <algorithm>

bool JoystickWidget::Live() const
{
    auto* rt = GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    return canvas && canvas->isActiveAndEnabled() && ring;
}

void JoystickWidget::OnPointerDown(const PointerEventData& e)
{
    auto* rt = GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!Live() || !rt || !canvas)
        return;
    // The ring's centre goes under the thumb, kept whole inside the touch area.
    const Rect area = rt->CanvasRect();
    const Vector2 p = canvas->ScreenToCanvas(e.position);
    const Rect own = ring->CanvasRect();
    const float hw = own.width / 2, hh = own.height / 2;
    // With an area from 0 to 960 and a ring 220 wide, x stays within 110 to 850. The max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow, when the ring
    // is larger than the area.
    const Vector2 centre { std::clamp(p.x, area.x + hw, std::max(area.x + hw, area.x + area.width - hw)),
        std::clamp(p.y, area.y + hh, std::max(area.y + hh, area.y + area.height - hh)) };
    // From the area's bottom left to the ring's anchor (its pivot at the centre).
    ring->anchorMin = ring->anchorMax = { 0, 0 };
    ring->pivot = { 0.5f, 0.5f };
    ring->anchoredPosition = centre - Vector2 { area.x, area.y };
    held = true;
    ShowRing();
    // Needs held set first, or Follow returns at once. Near an edge the clamped centre is not
    // under the thumb, so the press itself already pushes the knob.
    Follow(e.position);
}

void JoystickWidget::Follow(Vector2 screen)
{
    if (!held || !Live())
        return;
    Canvas* canvas = ring->GetCanvas();
    const Rect r = ring->CanvasRect();
    const Vector2 centre { r.x + r.width / 2, r.y + r.height / 2 };
    if (radius > 0)
        Push((canvas->ScreenToCanvas(screen) - centre) / radius);
}

void JoystickWidget::Push(Vector2 share)
{
    // Keeps the direction and limits the length: (1.2, 1.6) has length 2 and becomes (0.6, 0.8).
    if (share.magnitude() > 1)
        share = share.normalized();
    if (knob)
        knob->anchoredPosition = share * radius;
    if (physicsKnob)
        physicsKnob->transform().SetPosition(
            Vector3 { ZoneOrigin.x + share.x * reach, ZoneOrigin.y + share.y * reach, 0 });
}

void JoystickWidget::Release()
{
    held = false;
    // A zero share puts the physics knob back on ZoneOrigin, so no direction stays pushed.
    Push({});
    if (ring) {
        ring->anchorMin = ring->anchorMax = { 0, 0 };
        ring->anchoredPosition = home;
    }
    ShowRing();
}

void JoystickWidget::ShowRing()
{
    if (ring && ring->gameObject()->activeSelf() != (held || showAtRest))
        ring->gameObject()->SetActive(held || showAtRest);
}

void JoystickWidget::Update()
{
    if (held && !Live())
        Release();
    ShowRing();
}
