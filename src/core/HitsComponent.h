#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

#include <string>

class GameObject;
class RectTransform;
class Text;

// One pooled floating text: it rises from the screen point of its world position and fades
// out over its lifetime, then goes back to the pool (inactive).
class HitsComponent : public Component {
public:
    // Rise speed in screen units per second.
    float speed { 100 };
    Text* _Text { nullptr };
    RectTransform* _RectTransform { nullptr };
    // The icon left of the text.
    GameObject* coinObj { nullptr };
    // Icon kind; "" shows no icon.
    std::string type;
    float lifeTime { 0 };
    Vector3 hitPosition {};
    float curTime { 0 };
    Color clear { 1, 1, 1, 0 };
    Color clearObj { 1, 1, 1, 1 };
    Vector2 upPosition {};
    // Screen units the text stands aside from its point, so that texts at one place spread out
    // instead of piling up (Hits chooses it).
    Vector2 spread {};

    void Awake() override;

    void SetOptions(Color clearColor, float time, Vector3 hitPos, const std::string& _type);
    RectTransform* getTransform() const { return _RectTransform; }
    Text* getText() const { return _Text; }

    // One end-of-frame step: follow the world position, rise, fade, and free the object once
    // its time is up.
    void StepEndOfFrame(float dt);
    // Where the text stands now, in screen units.
    Vector2 ScreenPlacement() const;

private:
    void SetPlacement(Vector2 screen);
    void SetIconAlpha(float alpha);
};
