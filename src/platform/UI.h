#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

#include <string>
#include <vector>

// The UI model: panels are game objects with a RectTransform under a Canvas, drawn in
// hierarchy order (later siblings on top). The headless backend keeps the widgets for tests to
// read and press; the SDL backend draws them and feeds them the pointer.
//
// Canvas space is in reference pixels with the origin at the bottom left; a canvas scales to
// the screen by its height, so panels keep their layout at any window size.

// What a frame shows and what takes a tap, back to front. The world (sprites through the camera)
// comes first; then every canvas by its sorting order, which places it in one of these layers: a
// canvas belongs to the highest layer at or below its order. Drawing and the hit test walk the
// canvases in the same order (Canvas::InDrawOrder), so whatever is drawn on top takes the tap.
struct UILayer {
    // Health bars and floating numbers over the world.
    static constexpr int WorldText = -2;
    // The battle's joystick, attack bar and potion.
    static constexpr int Controls = -1;
    // A scene's main canvas: titles, counters and menu buttons.
    static constexpr int Hud = 0;
    static constexpr int Panels = 1;
    // Panels that ask for an answer before anything else (win, loss, leave the stage).
    static constexpr int Modal = 2;
    // The alert line.
    static constexpr int Alerts = 3;
    static constexpr int Tutorial = 10;
    // Screens of the platform's own, such as the simulated advertisement.
    static constexpr int System = 100;

    struct Band {
        const char* name;
        int order;
    };
    // Every layer with its name, back to front.
    static const std::vector<Band>& Bands();
    // The layer a sorting order falls in (the lowest layer for anything below it).
    static int Of(int sortingOrder);
};

class Canvas : public Component {
public:
    Vector2 referenceResolution { 1920, 1080 };
    int sortingOrder { UILayer::Hud };

    // The active canvases back to front: by sorting order, and among equals the one made
    // later in front.
    static std::vector<Canvas*> InDrawOrder();

    // Canvas units per screen pixel and back.
    float ScaleFactor() const;
    Vector2 Size() const;
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;
};

class RectTransform : public Component {
public:
    // Anchors and pivot in [0,1] of the parent rectangle; sizeDelta is the size beyond the
    // anchors' span (the plain size when both anchors coincide).
    Vector2 anchorMin { 0.5f, 0.5f };
    Vector2 anchorMax { 0.5f, 0.5f };
    Vector2 pivot { 0.5f, 0.5f };
    Vector2 anchoredPosition {};
    Vector2 sizeDelta { 100, 100 };

    // This widget's rectangle in its canvas's space.
    Rect CanvasRect() const;
    Canvas* GetCanvas() const;
    void Stretch()
    {
        anchorMin = { 0, 0 };
        anchorMax = { 1, 1 };
        sizeDelta = {};
        anchoredPosition = {};
    }
};

// Fades everything below an object together: the alpha multiplies the colours of its widgets
// and of the widgets under it when they are drawn.
class CanvasGroup : public Component {
public:
    float alpha { 1 };
};

class Graphic : public Component {
public:
    Color color {};
    bool raycastTarget { true };
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize { 28 };
    bool bold { false };
    bool richText { true };
    TextAnchor alignment { TextAnchor::MiddleCenter };
    // The typeface: the body face for reading, the display face for titles and numbers. Auto
    // takes the display face for bold or large text and for runs that are numbers.
    enum class Face { Auto, Body, Display };
    Face face { Face::Auto };
    // A text that does not fit its box even wrapped is drawn smaller, down to this size; 0
    // lets it shrink to seven tenths of fontSize.
    int minFontSize { 0 };

    Text() { raycastTarget = false; }
    // The text without its rich-text tags, as a player reads it.
    std::string PlainText() const;
    static std::string StripTags(const std::string& rich);
};

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    Sprite sprite;
    Type type { Type::Simple };
    // Part of the picture shown when Filled, from 0 to 1 (horizontal, from the left).
    float fillAmount { 1 };
    bool preserveAspect { false };
};

// Something the pointer can press. Interactable widgets under an inactive object cannot be hit.
class Selectable : public Component {
public:
    bool interactable { true };
    // Whether a player could press it now: interactable, active and enabled.
    bool IsPressable() const { return interactable && isActiveAndEnabled(); }
};

class Button : public Selectable {
public:
    Event<> onClick;
    // A press as the player makes it: nothing happens unless the button is pressable.
    // Returns whether the click went through.
    bool Click();
};

class Toggle : public Selectable {
public:
    bool isOn { false };
    Event<bool> onValueChanged;
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn = value; }
    bool Click()
    {
        if (!IsPressable())
            return false;
        SetIsOn(!isOn);
        return true;
    }
};

class Slider : public Selectable {
public:
    float minValue { 0 };
    float maxValue { 1 };
    bool wholeNumbers { false };
    Event<float> onValueChanged;
    float value() const { return current; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v) { current = Clamped(v); }

private:
    float Clamped(float v) const;
    float current { 0 };
};

class InputField : public Selectable {
public:
    enum class ContentType { Standard, EmailAddress, Password };
    ContentType contentType { ContentType::Standard };
    int characterLimit { 0 };
    std::string placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return value; }
    void SetText(const std::string& v);
    void SetTextWithoutNotify(const std::string& v) { value = v; }
    // What is drawn: a password shows one '*' per character.
    std::string DisplayText() const;
    // Typing as the player does it; ends with onEndEdit.
    bool Type(const std::string& v);
    bool focused { false };

private:
    std::string value;
};

// Pointer events for widgets that follow a press or a drag (the joystick, bag icons).
struct PointerEventData {
    Vector2 position {}; // screen point
    Vector2 pressPosition {}; // where the press began
    Vector2 delta {};
    int pointerId { 0 };
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) { }
    virtual void OnPointerUp(const PointerEventData&) { }
    virtual void OnDrag(const PointerEventData&) { }
    virtual void OnBeginDrag(const PointerEventData&) { }
    virtual void OnEndDrag(const PointerEventData&) { }
};

// Routes the pointer to the widget under it: the topmost raycast target of the highest canvas.
class EventSystem {
public:
    // The topmost widget object under a screen point, or null.
    static GameObject* Raycast(Vector2 screen);
    // Whether a screen point is over any UI (the battle uses it to ignore presses on panels).
    static bool IsPointerOverUI(Vector2 screen) { return Raycast(screen) != nullptr; }
    // Feeds one pointer state for a pointer id; presses, drags and clicks follow from it.
    static void Pointer(int pointerId, Vector2 screen, bool pressed);
    // Presses every Input pointer and touch of this frame through Pointer.
    static void ProcessInput();
    static void Reset();
    static GameObject* Focused();

    // The screen point at the centre of a widget.
    static Vector2 ScreenCenter(GameObject* widget);
    // Taps a widget the way a finger would: press and release at its centre. Whatever is on top
    // at that point gets the tap; returns whether the widget itself (or a child) was hit.
    static bool Tap(GameObject* widget);
};
