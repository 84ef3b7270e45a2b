/*
 * Works out where widgets lie on the screen and turns pointer states into presses, drags, clicks
 * and typing. Rectangles are computed on request from the anchors up the parent chain, so a layout
 * change shows in the next hit test. ProcessInput feeds the mouse or the touches to Pointer, which
 * raycasts at the press, remembers what it hit for that pointer id and uses it until the release.
 * The pointers and the focused input field live in one static state, which Reset clears.
 */
#include "platform/UI.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ProcessState.h"
#include "platform/RichText.h"
#include "platform/World.h"

#include <algorithm>
#include <map>

// ---- layers, canvas and layout ----

const std::vector<UILayer::Band>& UILayer::Bands()
{
    // The order must rise from entry to entry: Of starts with the first and keeps the last one
    // that fits.
    static const std::vector<Band> bands { { "world-text", WorldText }, { "controls", Controls },
        { "hud", Hud }, { "panels", Panels }, { "modal", Modal }, { "alerts", Alerts },
        { "tutorial", Tutorial }, { "system", System } };
    return bands;
}

// For example, 5 falls in Alerts (3), 50 in Tutorial (10), and -7 in WorldText (-2), the lowest.
int UILayer::Of(int sortingOrder)
{
    int layer = Bands().front().order;
    for (const Band& b : Bands())
        if (b.order <= sortingOrder)
            layer = b.order;
    return layer;
}

std::vector<Canvas*> Canvas::InDrawOrder()
{
    std::vector<Canvas*> out;
    for (Canvas* c : GameObject::FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled())
            out.push_back(c);
    // The lookup lists them in creation order, which the stable sort keeps among equals.
    std::stable_sort(
        out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

float Canvas::ScaleFactor() const
{
    // Fit the reference rectangle inside the screen: a panel laid out for the reference size
    // stays whole at any window shape, and the spare room goes to the anchors.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.f;
    // The smaller ratio wins. A 1280x1024 window with the 1920x1080 reference gives 0.667 by width
    // and 0.948 by height, so the scale is 0.667.
    return std::min(Screen::width() / referenceResolution.x, Screen::height() / referenceResolution.y);
}

// The screen in canvas units, which covers at least the reference size when that is valid: at
// 1280x1024 it is 1920x1536, with the spare room in height.
Vector2 Canvas::Size() const
{
    float s = ScaleFactor();
    return { Screen::width() / s, Screen::height() / s };
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const
{
    return screen / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const
{
    return canvas * ScaleFactor();
}

Canvas* RectTransform::GetCanvas() const
{
    return GetComponentInParent<Canvas>();
}

// Resolves the parent's rectangle first, then places this one in it by anchors, pivot and offset.
// With a 1920x1080 parent at the origin and the default fields, both anchors land on (960, 540)
// and the result is 100x100 at (910, 490).
Rect RectTransform::CanvasRect() const
{
    Rect parentRect;
    GameObject* up = gameObject()->parent();
    RectTransform* parentRt = up ? up->GetComponent<RectTransform>() : nullptr;
    // An object with its own Canvas, or whose parent has no RectTransform, is laid out against the
    // full canvas, or the screen if there is no canvas.
    if (parentRt && !gameObject()->GetComponent<Canvas>()) {
        parentRect = parentRt->CanvasRect();
    } else {
        Canvas* canvas = GetCanvas();
        Vector2 size = canvas
            ? canvas->Size()
            : Vector2 { static_cast<float>(Screen::width()), static_cast<float>(Screen::height()) };
        parentRect = { 0, 0, size.x, size.y };
    }
    Vector2 aMin { parentRect.x + anchorMin.x * parentRect.width,
        parentRect.y + anchorMin.y * parentRect.height };
    Vector2 aMax { parentRect.x + anchorMax.x * parentRect.width,
        parentRect.y + anchorMax.y * parentRect.height };
    Vector2 size { aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y };
    // The reference point lies at the pivot's fraction of the anchor span, and the widget's own
    // pivot is put there. Changing the pivot of a stretched widget therefore moves this point too.
    Vector2 ref { aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y };
    Vector2 pivotPos = ref + anchoredPosition;
    return { pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y };
}

// ---- widgets ----

std::string Text::StripTags(const std::string& rich)
{
    return RichText::Plain(rich);
}

// With richText off, tags are ordinary characters and stay in the text.
std::string Text::PlainText() const
{
    return richText ? StripTags(text) : text;
}

bool Button::Click()
{
    if (!IsPressable())
        return false;
    onClick.Invoke();
    return true;
}

void Toggle::SetIsOn(bool value)
{
    // Setting the same value is silent, so a listener that writes the value back does not start
    // another round.
    if (isOn == value)
        return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

// The two ends may be given in either order: 10 and 0 clamp to the same range as 0 and 10.
// Rounding takes halves away from zero.
float Slider::Clamped(float v) const
{
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v)
{
    // The clamped value is compared, so dragging on past an end does not notify again.
    float next = Clamped(v);
    if (next == current)
        return;
    current = next;
    onValueChanged.Invoke(current);
}

void InputField::SetText(const std::string& v)
{
    // A limit of 0 or less means none. The cut comes before the comparison: with a limit of 3,
    // setting "abcd" over "abc" changes nothing and raises no event.
    std::string next = characterLimit > 0 && static_cast<int>(v.size()) > characterLimit
        ? v.substr(0, static_cast<size_t>(characterLimit))
        : v;
    if (next == value)
        return;
    value = next;
    onValueChanged.Invoke(value);
}

std::string InputField::DisplayText() const
{
    if (contentType == ContentType::Password)
        return std::string(value.size(), '*');
    return value;
}

// onEndEdit is raised even when the text stays the same, and the keyboard focus is left alone.
bool InputField::Type(const std::string& v)
{
    if (!IsPressable())
        return false;
    SetText(v);
    onEndEdit.Invoke(value);
    return true;
}

// ---- pointer routing ----

namespace {
struct PointerState {
    bool pressed { false };
    bool dragging { false };
    Vector2 pressPos {};
    Vector2 lastPos {};
    Ref<GameObject> target;
    // Held as a Component because PointerHandler is an interface outside the component classes;
    // Pointer casts it back when it is needed.
    Ref<Component> handler;
    // The widget the press began on; a release has to find this same one to be a click.
    Ref<Component> selectable;
};

struct UIState {
    // Keyed by pointer id: 0 for the mouse, 100 and up for touches, 999 for Tap.
    std::map<int, PointerState> pointers;
    Ref<InputField> focused;
};

UIState& State()
{
    static UIState state;
    return state;
}

const bool registered = ProcessState::Register("EventSystem", [] { EventSystem::Reset(); });

// In screen units, so the distance a finger must move does not change with the canvas scale.
constexpr float kDragThreshold = 10.f;

// A Selectable counts even when it is not interactable, so a disabled button still blocks what
// lies beneath it. Text switches raycastTarget off when made, so a label lets the press through to
// its button.
bool Hittable(GameObject* o)
{
    if (!o->activeInHierarchy())
        return false;
    for (auto& c : o->components()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget)
            return true;
        if (dynamic_cast<Selectable*>(c.get()))
            return true;
    }
    return false;
}

// Walks in drawing order and overwrites the result with each hit, so the widget drawn last wins.
// Children are visited even when the parent misses the point, since they may reach outside its
// rectangle.
void Collect(GameObject* o, const Canvas& canvas, Vector2 point, GameObject*& topmost)
{
    if (!o->activeInHierarchy())
        return;
    if (auto* rt = o->GetComponent<RectTransform>(); rt && Hittable(o) && rt->CanvasRect().Contains(point))
        topmost = o;
    for (auto* child : o->children())
        if (!child->GetComponent<Canvas>()) // a nested canvas is raycast on its own
            Collect(child, canvas, point, topmost);
}

// Finds the nearest enabled component of a kind on the object or above it, so a press on an icon
// reaches the button around it. The search includes the canvas object and ends there, which keeps
// a nested canvas from passing presses to the one around it.
template <typename T> T* FindUp(GameObject* o)
{
    for (; o; o = o->parent()) {
        for (auto& c : o->components())
            if (c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        if (o->GetComponent<Canvas>())
            break;
    }
    return nullptr;
}
}

GameObject* EventSystem::Raycast(Vector2 screen)
{
    // Front to back: the canvas drawn last is asked first.
    auto canvases = Canvas::InDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        GameObject* topmost = nullptr;
        // Canvases may differ in scale, so the point is converted for each of them.
        Collect(canvas->gameObject(), *canvas, canvas->ScreenToCanvas(screen), topmost);
        if (topmost)
            return topmost;
    }
    return nullptr;
}

// Compares the new state with the stored one: up to down is a press, down to down a move, down to
// up a release, and up to up does nothing.
void EventSystem::Pointer(int pointerId, Vector2 screen, bool pressed)
{
    auto& st = State().pointers[pointerId];
    PointerEventData e { screen, st.pressPos, screen - st.lastPos, pointerId };
    // Sets a slider from the pointer's place along its width: at x 150 on a rectangle from 100 to
    // 300, t is 0.25, which is 2.5 on a range of 0 to 10. Beyond the edges it holds the end value;
    // other widgets are left alone.
    auto slide = [&](Component* sel) {
        auto* slider = dynamic_cast<Slider*>(sel);
        auto* rt = slider && slider->IsPressable() ? slider->GetComponent<RectTransform>() : nullptr;
        if (!rt)
            return;
        Canvas* canvas = rt->GetCanvas();
        Vector2 p = canvas ? canvas->ScreenToCanvas(screen) : screen;
        Rect r = rt->CanvasRect();
        float t = r.width > 0 ? (p.x - r.x) / r.width : 0;
        slider->SetValue(slider->minValue + (slider->maxValue - slider->minValue) * Mathf::Clamp01(t));
    };
    if (pressed && !st.pressed) {
        // Starts clean, without a drag or widgets left from before. The event was filled from the
        // old state above, so its press point and delta are set again.
        st = PointerState {};
        st.pressed = true;
        st.pressPos = st.lastPos = screen;
        e.pressPosition = screen;
        e.delta = {};
        GameObject* hit = Raycast(screen);
        st.target = hit;
        if (hit) {
            // The handler and the selectable are searched for separately, so one press can serve
            // both, even on different ancestors.
            if (auto* h = FindUp<PointerHandler>(hit)) {
                st.handler = dynamic_cast<Component*>(h);
                h->OnPointerDown(e);
            }
            if (auto* s = FindUp<Selectable>(hit)) {
                st.selectable = s;
                slide(s);
            }
        }
        return;
    }
    if (pressed && st.pressed) {
        // A finger held still sends no drag events.
        if (screen == st.lastPos)
            return;
        auto* h = st.handler ? dynamic_cast<PointerHandler*>(st.handler.get()) : nullptr;
        // The distance is from the press point, not the last step: 6 across and 8 up make 10 and
        // start the drag. OnBeginDrag and the first OnDrag come in the same call, and moving back
        // does not undo the drag.
        if (!st.dragging && (screen - st.pressPos).magnitude() >= kDragThreshold) {
            st.dragging = true;
            if (h)
                h->OnBeginDrag(e);
        }
        if (st.dragging && h)
            h->OnDrag(e);
        // Sliders follow at once, without waiting for the drag threshold.
        slide(st.selectable.get());
        st.lastPos = screen;
        return;
    }
    if (!pressed && st.pressed) {
        st.pressed = false;
        auto* h = st.handler ? dynamic_cast<PointerHandler*>(st.handler.get()) : nullptr;
        if (h) {
            h->OnPointerUp(e);
            if (st.dragging)
                h->OnEndDrag(e);
        }
        // A click needs the release over the widget it began on, and no drag away from it.
        Component* sel = st.selectable.get();
        if (sel && !st.dragging) {
            // The search goes up from whatever is under the release, so a child of the same widget
            // still counts.
            GameObject* releaseHit = Raycast(screen);
            Selectable* under = releaseHit ? FindUp<Selectable>(releaseHit) : nullptr;
            if (under == sel) {
                if (auto* b = dynamic_cast<Button*>(sel))
                    b->Click();
                else if (auto* t = dynamic_cast<Toggle*>(sel))
                    t->Click();
                else if (auto* f = dynamic_cast<InputField*>(sel); f && f->IsPressable()) {
                    // The field losing focus ends its edit before the new one takes over. Clicking
                    // the focused field again ends nothing, and clicking another kind of widget
                    // leaves the focus where it is.
                    if (auto* old = State().focused.get(); old && old != f) {
                        old->focused = false;
                        old->onEndEdit.Invoke(old->text());
                    }
                    f->focused = true;
                    State().focused = f;
                }
            }
        }
        slide(sel);
        st.handler = nullptr;
        st.selectable = nullptr;
        st.dragging = false;
    }
}

void EventSystem::ProcessInput()
{
    // While there are touches the mouse is not read, so one finger is not handled twice as a
    // press.
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            bool pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            // The offset keeps finger 0 apart from the mouse, whose id is 0.
            Pointer(100 + t.fingerId, t.position, pressed);
        }
    } else {
        Pointer(0, Input::mousePosition(), Input::GetMouseButton(0));
    }
    if (auto* f = State().focused.get()) {
        // A field that was hidden or disabled loses the focus without onEndEdit.
        if (!f->IsPressable()) {
            f->focused = false;
            State().focused = nullptr;
            return;
        }
        std::string v = f->text();
        if (!Input::inputString().empty())
            v += Input::inputString();
        if (Input::GetKeyDown(KeyCode::Backspace) && !v.empty()) {
            // Drop a whole UTF-8 character.
            size_t cut = v.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80)
                --cut;
            v.erase(cut);
        }
        // Runs each frame while a field has the focus; SetText applies the limit and stays silent
        // if nothing changed.
        f->SetText(v);
        if (Input::GetKeyDown(KeyCode::Return)) {
            // The focus is dropped before the event, so a listener already finds no field focused.
            f->focused = false;
            State().focused = nullptr;
            f->onEndEdit.Invoke(f->text());
        }
    }
}

// Forgets presses and focus without sending release or end-of-edit events.
void EventSystem::Reset()
{
    State().pointers.clear();
    State().focused = nullptr;
}

GameObject* EventSystem::Focused()
{
    auto* f = State().focused.get();
    return f ? f->gameObject() : nullptr;
}

// A null widget, or one without a RectTransform, gives (0, 0).
Vector2 EventSystem::ScreenCenter(GameObject* widget)
{
    auto* rt = widget ? widget->GetComponent<RectTransform>() : nullptr;
    if (!rt)
        return {};
    Rect r = rt->CanvasRect();
    Vector2 c { r.x + r.width / 2, r.y + r.height / 2 };
    Canvas* canvas = rt->GetCanvas();
    return canvas ? canvas->CanvasToScreen(c) : c;
}

bool EventSystem::Tap(GameObject* widget)
{
    if (!widget || !widget->activeInHierarchy())
        return false;
    Vector2 p = ScreenCenter(widget);
    GameObject* hit = Raycast(p);
    bool onTarget = false;
    // Decided before the press, because the click may change what is on screen. Walking up from
    // the hit counts a child as the widget. The result tells what lay at the point, not whether a
    // click went through: a disabled button on top still gives true.
    for (GameObject* o = hit; o; o = o->parent())
        if (o == widget)
            onTarget = true;
    // A dedicated pointer id, so a tap never disturbs a finger held on the joystick.
    Pointer(999, p, true);
    Pointer(999, p, false);
    return onTarget;
}
