#include "content/battle/JoystickWidget.h"

#include "platform/GameObject.h"

void JoystickWidget::Follow(Vector2 screen)
{
    auto* rt = GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (!rt || !canvas || radius <= 0)
        return;
    const Rect r = rt->CanvasRect();
    const Vector2 centre { r.x + r.width / 2, r.y + r.height / 2 };
    Push((canvas->ScreenToCanvas(screen) - centre) / radius);
}

void JoystickWidget::Push(Vector2 share)
{
    if (share.magnitude() > 1)
        share = share.normalized();
    if (knob)
        knob->anchoredPosition = share * radius;
    if (physicsKnob)
        physicsKnob->transform().SetPosition(
            Vector3 { ZoneOrigin.x + share.x * reach, ZoneOrigin.y + share.y * reach, 0 });
}
