#pragma once

#include "platform/GameObject.h"
#include "platform/UI.h"

#include <string>

// What the panels do to the widgets their scene gave them. A widget a panel cannot do without is
// checked once when the content builds it (core/Wiring.h); a scene may leave the others out, so
// these pass over a widget that is not there.
namespace Widgets {
inline void SetText(Text* text, const std::string& value)
{
    if (text)
        text->text = value;
}

inline void SetShown(GameObject* object, bool shown)
{
    if (object)
        object->SetActive(shown);
}

// Shows or hides the object a widget (a button, a picture) sits on.
inline void SetShown(Component* widget, bool shown)
{
    if (widget)
        widget->gameObject()->SetActive(shown);
}

inline void SetAlpha(Graphic* graphic, float alpha)
{
    if (graphic)
        graphic->color.a = alpha;
}
}
