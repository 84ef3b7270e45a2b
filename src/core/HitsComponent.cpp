/*
 * Drives one pooled floating text from its set-up to its return to the pool. SetOptions stores the
 * world point, colour, lifetime and icon; once active, StepEndOfFrame projects the point again,
 * adds the rise and the spread, fades text and icon together and deactivates the object when its
 * time is over. Elapsed time and rise are cleared at that end, not in SetOptions, so a text has to
 * run out before it is reused.
 */
#include "core/HitsComponent.h"

#include "core/SpriteCollector.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/UI.h"

#include <string_view>

namespace {
// The icon of a kind, or nothing for a kind the floating text does not know.
const Sprite* IconFor(std::string_view kind, const SpriteCollector& sprites)
{
    // A list shorter than expected gives null instead of a read past its end.
    auto at = [](const std::vector<Sprite>& list, size_t i) -> const Sprite* {
        return i < list.size() ? &list[i] : nullptr;
    };
    if (kind == "coin")
        return at(sprites.spritesForHits, 0);
    if (kind == "healthPotion")
        return at(sprites.spritesForHits, 1);
    if (kind == "spareParts")
        return at(sprites.spritesForHits, 2);
    if (kind == "Helmet")
        return at(sprites.spritesEquip, 0);
    if (kind == "Armor")
        return at(sprites.spritesEquip, 1);
    if (kind == "Shield")
        return at(sprites.spritesEquip, 2);
    if (kind == "Weapon")
        return at(sprites.spritesEquip, 3);
    if (kind == "Rune0")
        return at(sprites.spriteRune, 0);
    if (kind == "Rune1")
        return at(sprites.spriteRune, 1);
    if (kind == "Rune2")
        return at(sprites.spriteRune, 2);
    if (kind == "RuneUpgrade")
        return &sprites.spriteRuneUpgrade;
    return nullptr;
}
}

void HitsComponent::Awake()
{
    if (!_Text)
        _Text = GetComponent<Text>();
    if (!_RectTransform)
        _RectTransform = GetComponent<RectTransform>();
}

void HitsComponent::SetOptions(Color clearColor, float time, Vector3 hitPos, const std::string& _type)
{
    type = _type;
    clear = clearColor;
    clearObj = Color::White();
    lifeTime = time;
    hitPosition = hitPos;
    // A text without an icon object still has its timing and position stored by now.
    if (!coinObj)
        return;
    if (type.empty()) {
        coinObj->SetActive(false);
        return;
    }
    if (SpriteCollector::instance) {
        if (const Sprite* icon = IconFor(type, *SpriteCollector::instance))
            if (auto* image = coinObj->GetComponent<Image>())
                image->sprite = *icon;
    }
    coinObj->SetActive(true);
}

void HitsComponent::StepEndOfFrame(float dt)
{
    // Projecting at each step keeps the text over its world point while the camera moves.
    Camera* camera = Camera::main();
    Vector3 s = camera ? camera->WorldToScreenPoint(hitPosition) : Vector3 {};
    upPosition = upPosition + Vector2 { 0, 1 } * (speed * dt);
    // A text without a lifetime is over at once; it must not divide by zero on the way.
    float alpha = lifeTime > 0 ? 1 - curTime / lifeTime : 0;
    // With a lifetime of 2 and 0.5 elapsed, alpha is 0.75.
    if (_Text)
        _Text->color = { clear.r, clear.g, clear.b, alpha };
    SetIconAlpha(alpha);
    SetPlacement(Vector2 { s.x, s.y } + upPosition + spread);
    curTime += dt;
    // Time is added after drawing, so even a zero lifetime gets one step, fully transparent,
    // before the object is switched off.
    if (curTime > lifeTime) {
        SetPlacement({});
        curTime = 0;
        upPosition = {};
        spread = {};
        gameObject()->SetActive(false);
    }
}

void HitsComponent::SetIconAlpha(float alpha)
{
    clearObj = { 1, 1, 1, alpha };
    if (coinObj)
        if (auto* image = coinObj->GetComponent<Image>())
            image->color = clearObj;
}

void HitsComponent::SetPlacement(Vector2 screen)
{
    if (!_RectTransform)
        return;
    // Without a canvas, screen units are stored unchanged, and ScreenPlacement reads them back the
    // same way.
    Canvas* canvas = _RectTransform->GetCanvas();
    _RectTransform->anchoredPosition = canvas ? canvas->ScreenToCanvas(screen) : screen;
}

Vector2 HitsComponent::ScreenPlacement() const
{
    if (!_RectTransform)
        return {};
    Canvas* canvas = _RectTransform->GetCanvas();
    return canvas ? canvas->CanvasToScreen(_RectTransform->anchoredPosition)
                  : _RectTransform->anchoredPosition;
}
