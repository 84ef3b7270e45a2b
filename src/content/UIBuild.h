#pragma once

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <functional>
#include <string>

// Small builders for the scenes' panels, so that every panel is made of the same widgets in
// the same way. Positions are canvas units (the reference canvas is 1920 x 1080, origin at the
// bottom left); a widget's anchors default to the centre of its parent.
namespace UIBuild {

struct Layout {
    Vector2 position {}; // anchoredPosition
    Vector2 size { 100, 100 }; // sizeDelta
    Vector2 anchorMin { 0.5f, 0.5f };
    Vector2 anchorMax { 0.5f, 0.5f };
    Vector2 pivot { 0.5f, 0.5f };

    static Layout At(float x, float y, float w, float h) { return { { x, y }, { w, h } }; }
    // Fills the parent, inset by a margin.
    static Layout Fill(float margin = 0) { return { {}, { -2 * margin, -2 * margin }, { 0, 0 }, { 1, 1 } }; }
    // Anchored to a corner or edge of the parent: ax, ay in {0, 0.5, 1}.
    static Layout Anchored(float ax, float ay, float x, float y, float w, float h)
    {
        return { { x, y }, { w, h }, { ax, ay }, { ax, ay }, { ax, ay } };
    }
};

// The scene's canvas (created on first use, named "Canvas", reference 1920 x 1080).
GameObject* SceneCanvas();

// A bare rectangle object.
GameObject* Rect(GameObject* parent, const std::string& name, const Layout& layout);
// A panel: an image background that catches the pointer, so presses do not fall through.
GameObject* Panel(GameObject* parent, const std::string& name, const Layout& layout,
    Color background = { 0.1f, 0.1f, 0.14f, 1.0f }, const std::string& sprite = "ui/panel");
::Text* Label(GameObject* parent, const std::string& name, const Layout& layout, const std::string& text,
    int fontSize = 32, TextAnchor align = TextAnchor::MiddleCenter, Color color = Color::White());
::Image* Picture(GameObject* parent, const std::string& name, const Layout& layout, const std::string& sprite,
    Color tint = Color::White());
// A button with an optional label child named "Text".
::Button* MakeButton(GameObject* parent, const std::string& name, const Layout& layout,
    const std::string& label, std::function<void()> onClick = {}, const std::string& sprite = "ui/button",
    int fontSize = 32);
::Slider* MakeSlider(GameObject* parent, const std::string& name, const Layout& layout, float minValue,
    float maxValue, float value);
::Toggle* MakeToggle(
    GameObject* parent, const std::string& name, const Layout& layout, const std::string& label, bool isOn);
::InputField* MakeInput(GameObject* parent, const std::string& name, const Layout& layout,
    const std::string& placeholder, InputField::ContentType type = InputField::ContentType::Standard);

// A number with the picture of what it counts in front of it ("[gold] 120"): a rectangle
// named `name` holding the picture "Icon" (as tall as the rectangle) and the text "Text" after
// it; returns the text.
::Text* Amount(GameObject* parent, const std::string& name, const Layout& layout, const std::string& icon,
    const std::string& text = "0", int fontSize = 30, Color color = Color::White());

// The label text of a button (its child "Text"), or null.
::Text* ButtonLabel(GameObject* button);
}
