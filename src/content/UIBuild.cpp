/*
 * Builds scene widgets in code, each from a parent, a name and a Layout. Rect makes the bare
 * object; the other widget builders call it and then add an image, a text or a control, so a
 * change to Rect reaches them all. Buttons and toggles carry their caption as a child named
 * "Text", and ButtonLabel finds it again by that name. No state is kept between calls.
 */
#include "content/UIBuild.h"

namespace UIBuild {

// An object that is merely named "Canvas" does not count: without the Canvas component the test
// fails and a second object of that name is created.
GameObject* SceneCanvas()
{
    if (GameObject* c = GameObject::Find("Canvas"); c && c->GetComponent<Canvas>())
        return c;
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<RectTransform>()->Stretch();
    return c;
}

GameObject* Rect(GameObject* parent, const std::string& name, const Layout& layout)
{
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = layout.position;
    rt->sizeDelta = layout.size;
    rt->anchorMin = layout.anchorMin;
    rt->anchorMax = layout.anchorMax;
    rt->pivot = layout.pivot;
    return o;
}

GameObject* Panel(GameObject* parent, const std::string& name, const Layout& layout, Color background,
    const std::string& sprite)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { sprite };
    img->color = background;
    return o;
}

::Text* Label(GameObject* parent, const std::string& name, const Layout& layout, const std::string& text,
    int fontSize, TextAnchor align, Color color)
{
    GameObject* o = Rect(parent, name, layout);
    auto* t = o->AddComponent<::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = color;
    return t;
}

::Image* Picture(
    GameObject* parent, const std::string& name, const Layout& layout, const std::string& sprite, Color tint)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { sprite };
    img->color = tint;
    return img;
}

::Button* MakeButton(GameObject* parent, const std::string& name, const Layout& layout,
    const std::string& label, std::function<void()> onClick, const std::string& sprite, int fontSize)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { sprite };
    auto* b = o->AddComponent<::Button>();
    // An empty std::function would throw when called, so a button without an action gets no
    // listener; callers can add one later through the returned pointer.
    if (onClick)
        b->onClick.AddListener(std::move(onClick));
    // An empty label makes no child, and ButtonLabel then returns null for this button.
    if (!label.empty())
        Label(o, "Text", Layout::Fill(8), label, fontSize);
    return b;
}

::Slider* MakeSlider(GameObject* parent, const std::string& name, const Layout& layout, float minValue,
    float maxValue, float value)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { "ui/slider" };
    auto* s = o->AddComponent<::Slider>();
    // The range goes in before the value, so the slider already has its final limits when the
    // value arrives.
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->SetValueWithoutNotify(value);
    return s;
}

::Toggle* MakeToggle(
    GameObject* parent, const std::string& name, const Layout& layout, const std::string& label, bool isOn)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { "ui/toggle" };
    auto* t = o->AddComponent<::Toggle>();
    t->SetIsOnWithoutNotify(isOn);
    if (!label.empty())
        Label(o, "Text", Layout::Fill(4), label, 28, TextAnchor::MiddleLeft);
    return t;
}

::InputField* MakeInput(GameObject* parent, const std::string& name, const Layout& layout,
    const std::string& placeholder, InputField::ContentType type)
{
    GameObject* o = Rect(parent, name, layout);
    auto* img = o->AddComponent<::Image>();
    img->sprite = Sprite { "ui/input" };
    auto* f = o->AddComponent<::InputField>();
    f->placeholder = placeholder;
    f->contentType = type;
    return f;
}

::Text* Amount(GameObject* parent, const std::string& name, const Layout& layout, const std::string& icon,
    const std::string& text, int fontSize, Color color)
{
    GameObject* row = Rect(parent, name, layout);
    // The icon is a square as high as the row, so layout.size.y must be the row's real height, not
    // a stretch inset such as Fill gives. In a row of 200 x 40 the icon takes 0 to 40 and the text
    // starts at 48, with 200 - 48 = 152 units left for it.
    const float side = layout.size.y;
    Picture(row, "Icon", Layout::Anchored(0, 0.5f, 0, 0, side, side), icon)->raycastTarget = false;
    return Label(row, "Text", { { side + 8, 0 }, { -side - 8, 0 }, { 0, 0 }, { 1, 1 }, { 0, 0.5f } }, text,
        fontSize, TextAnchor::MiddleLeft, color);
}

::Text* ButtonLabel(GameObject* button)
{
    GameObject* t = button ? button->FindChild("Text") : nullptr;
    return t ? t->GetComponent<::Text>() : nullptr;
}
}
