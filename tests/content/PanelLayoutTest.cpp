// Every text the game shows fits its box, stays inside the window and clear of the widgets
// around it, in both languages and at 1280 x 720 and 800 x 600, measured with the fonts the
// desktop build draws with.
#include "PanelTour.h"

#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/Translation.h"
#include "platform/UI.h"
#include "platform/sdl/SdlText.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

// Applied in favour of the layout both ways: Contains lets a text stick out by this much, and
// Meets ignores an overlap no deeper than this.
constexpr float Slack = 1.5f; // canvas units a measurement may be off by

// A text as measured at one window size and language. The rectangle covers the drawn lines, in
// canvas units, and not the whole box of the object.
struct Ink {
    GameObject* object;
    Rect rect;
    std::string text;
};

std::string Show(const Rect& r)
{
    std::ostringstream s;
    s << " [" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
    return s.str();
}

// Names joined from below the nearest canvas down to the object, which is enough to find the
// widget in a fault message.
std::string PathOf(GameObject* o)
{
    std::string path = o->name;
    for (GameObject* up = o->parent(); up && !up->GetComponent<Canvas>(); up = up->parent())
        path = up->name + "/" + path;
    return path;
}

// Strictly above: an object is not its own ancestor, so callers compare for equality separately
// where it matters.
bool IsAncestor(GameObject* maybe, GameObject* of)
{
    for (GameObject* up = of->parent(); up; up = up->parent())
        if (up == maybe)
            return true;
    return false;
}

bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x - Slack && inner.y >= outer.y - Slack
        && inner.x + inner.width <= outer.x + outer.width + Slack
        && inner.y + inner.height <= outer.y + outer.height + Slack;
}

// The overlap must be deeper than the slack on both axes. Spans of 0 to 100 and 99 to 200 do not
// meet, as 99 + 1.5 is past 100; a span starting at 98 would.
bool Meets(const Rect& a, const Rect& b)
{
    return a.x + Slack < b.x + b.width && b.x + Slack < a.x + a.width && a.y + Slack < b.y + b.height
        && b.y + Slack < a.y + a.height;
}

// Where a text's lines lie inside its box, as the backend aligns them.
Rect Place(const Rect& box, float w, float h, TextAnchor align)
{
    // Relies on the anchors being numbered row by row from the upper left, three to a row: 5 gives
    // column 2 and row 1, the right edge at middle height.
    const int a = static_cast<int>(align), col = a % 3, row = a / 3;
    const float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - w) / 2 : box.x + box.width - w;
    // Canvas space has y upwards: the upper row hangs from the top of the box.
    const float y = row == 0 ? box.y + box.height - h : row == 1 ? box.y + (box.height - h) / 2 : box.y;
    return { x, y, w, h };
}

// Runs the tour and checks each stop. Walk lists the shown objects in drawing order, CheckAt
// measures them for one language and window size, and Fault gathers what is wrong over the whole
// tour.
class PanelLayout : public PanelTour {
protected:
    void SetUp() override
    {
        PanelTour::SetUp();
        std::string error;
        ASSERT_TRUE(fonts.Open(error)) << error << " (scripts/setup installs the fonts)";
    }

    void Check(const std::string& stop, GameObject* root)
    {
        std::vector<GameObject*> order;
        Walk(root, order);
        for (auto [w, h] : { std::pair { 1280, 720 }, std::pair { 800, 600 } }) {
            Screen::SetSize(w, h);
            for (const char* language : { "en", "ru" })
                CheckAt(stop + " (" + language + ", " + std::to_string(w) + "x" + std::to_string(h) + ")",
                    order, language);
        }
        // Leaves the larger window for the rest of the tour, as the loop ends on the smaller one.
        Screen::SetSize(1280, 720);
    }

    // Parents come before their children, so a place in the list tells what is drawn over what. A
    // hidden object drops its whole subtree.
    static void Walk(GameObject* o, std::vector<GameObject*>& order)
    {
        if (!o->activeInHierarchy())
            return;
        order.push_back(o);
        for (GameObject* child : o->children())
            Walk(child, order);
    }

    void CheckAt(const std::string& where, const std::vector<GameObject*>& order, const std::string& language)
    {
        std::vector<Ink> inks;
        std::map<GameObject*, size_t> drawn;
        for (size_t i = 0; i < order.size(); ++i)
            drawn[order[i]] = i;
        for (GameObject* o : order) {
            auto* rt = o->GetComponent<RectTransform>();
            Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
            if (!rt || !canvas)
                continue;
            // Pixels for one canvas unit. Rectangles here are in canvas units, while the fonts
            // measure in pixels.
            const float scale = canvas->ScaleFactor();
            const Rect box = rt->CanvasRect();
            std::string shown;
            SdlText::Style style;
            Rect textBox = box;
            if (auto* t = o->GetComponent<Text>();
                t && t->isActiveAndEnabled() && t->color.a > 0 && !t->text.empty()) {
                shown = Translation::Translate(t->text, language).text;
                style
                    = { t->fontSize, t->bold, t->alignment, t->color, t->richText, t->face, t->minFontSize };
            } else if (auto* f = o->GetComponent<InputField>();
                       f && f->text().empty() && !f->placeholder.empty()) {
                // Drawn as the backend draws it: inset, body face, 30 units.
                shown = Translation::Translate(f->placeholder, language).text;
                style.fontSize = 30;
                style.align = TextAnchor::MiddleLeft;
                style.rich = false;
                style.face = Text::Face::Body;
                // The inset is 12 pixels on each side, turned into canvas units: at a scale of 0.5
                // the text starts 24 units in and loses 48 of the width.
                textBox = { box.x + 12 / scale, box.y, box.width - 24 / scale, box.height };
            }
            if (shown.empty())
                continue;
            // The box goes in as pixels and the extent comes back as pixels, so it is divided by
            // the scale before it is placed. At 0.5 a box of 200 units is measured as 100 pixels,
            // and 80 pixels of text become 160 units.
            const SdlText::Extent e
                = fonts.Measure(textBox.width * scale, textBox.height * scale, shown, style, scale);
            const Rect ink = Place(textBox, e.width / scale, e.height / scale, style.align);
            if (!e.fits)
                Fault(where, PathOf(o) + " does not fit its box even at its smallest size: '" + shown + "'");
            const Vector2 window = canvas->Size();
            if (!Contains({ 0, 0, window.x, window.y }, ink))
                Fault(where, PathOf(o) + " leaves the window: '" + shown + "'");
            inks.push_back({ o, ink, shown });
        }
        for (size_t i = 0; i < inks.size(); ++i) {
            const Ink& t = inks[i];
            // Starting after i looks at each pair once. A text nested in another is left out,
            // since they share their space by design.
            for (size_t j = i + 1; j < inks.size(); ++j)
                if (Meets(t.rect, inks[j].rect) && !IsAncestor(t.object, inks[j].object)
                    && !IsAncestor(inks[j].object, t.object))
                    Fault(where,
                        "'" + t.text + "' (" + PathOf(t.object) + ") runs into '" + inks[j].text + "' ("
                            + PathOf(inks[j].object) + ")");
            // What the text is drawn on: its nearest ancestor with an opaque picture. A picture
            // drawn before that is hidden by it; one drawn after it is on show beside the text.
            size_t ground = 0;
            // If no ancestor qualifies, the ground stays at 0, the root's own place, and pictures
            // anywhere later in the list count.
            for (GameObject* up = t.object->parent(); up; up = up->parent())
                if (auto* back = up->GetComponent<Image>(); back && Opaque(back) && drawn.count(up)) {
                    ground = drawn[up];
                    break;
                }
            for (GameObject* o : order) {
                if (o == t.object || IsAncestor(o, t.object) || IsAncestor(t.object, o))
                    continue;
                auto* rt = o->GetComponent<RectTransform>();
                auto* image = o->GetComponent<Image>();
                const bool pressable = o->GetComponent<Selectable>() != nullptr;
                // A faint picture (a glow, a shade) does not hide a text.
                const bool shown = image && Opaque(image) && drawn[o] > ground;
                // Something pressable counts even without a picture, and wherever it comes in the
                // drawing order; a picture counts when it is opaque and above the ground.
                if (!rt || (!pressable && !shown))
                    continue;
                const Rect r = rt->CanvasRect();
                // A widget that holds the whole text is its backdrop. A text from 10 to 90 passes
                // on a widget from 0 to 100, but one that ends at 50 cuts through it.
                if (Meets(t.rect, r) && !Contains(r, t.rect))
                    Fault(where,
                        "'" + t.text + "' (" + PathOf(t.object) + ") runs into " + PathOf(o) + Show(t.rect)
                            + Show(r));
            }
        }
        // Two things to press never lie over each other: one would take the other's taps.
        std::vector<GameObject*> pressables;
        for (GameObject* o : order)
            if (o->GetComponent<Selectable>() && o->GetComponent<RectTransform>())
                pressables.push_back(o);
        for (size_t i = 0; i < pressables.size(); ++i)
            for (size_t j = i + 1; j < pressables.size(); ++j) {
                GameObject *a = pressables[i], *b = pressables[j];
                // A control inside another, such as a button in a pressable row, is allowed to
                // cover it.
                if (IsAncestor(a, b) || IsAncestor(b, a))
                    continue;
                const Rect ra = a->GetComponent<RectTransform>()->CanvasRect(),
                           rb = b->GetComponent<RectTransform>()->CanvasRect();
                if (Meets(ra, rb))
                    Fault(where, PathOf(a) + " lies over " + PathOf(b) + Show(ra) + Show(rb));
            }
    }

    // An image without a sprite does not count, nor does one with an alpha below 0.6.
    static bool Opaque(const Image* image)
    {
        return image->isActiveAndEnabled() && !image->sprite.empty() && image->color.a >= 0.6f;
    }

    // Keyed by the fault and not by the place, so the same words met at several stops are reported
    // once, under the first. Past 60 faults nothing more is printed, but the set goes on counting
    // for the final check.
    void Fault(const std::string& where, const std::string& what)
    {
        if (faults.insert(what).second && faults.size() <= 60)
            ADD_FAILURE() << where << ": " << what;
    }

    SdlText fonts;
    std::set<std::string> faults;
};

TEST_F(PanelLayout, EveryTextFitsItsBoxAndKeepsClearInBothLanguagesAndBothSizes)
{
    int stops = 0;
    Tour([&](const std::string& stop, GameObject* root) {
        ++stops;
        Check(stop, root);
    });
    // A tour that breaks off early would find few faults, so the number of stops is checked as
    // well.
    EXPECT_GT(stops, 60);
    EXPECT_EQ(faults.size(), 0u) << "layout faults in all";
}

}
