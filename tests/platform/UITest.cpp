/*
 * Checks the UI layer through real objects: a canvas holds widgets made of a RectTransform plus an
 * Image, Button, Slider or similar, and the tests read back layout rectangles, widget values and
 * click counts. Input goes in through EventSystem as pointer events in screen pixels, while widget
 * sizes are given in canvas units, so the canvas scale factor links the two. The fixture builds
 * one stretched canvas for its tests, and the layer tests add further canvases with their own
 * sorting orders. The last test checks how sorting orders map to layers and needs no canvas.
 */
#include "platform/UI.h"
#include "EngineTest.h"
#include "platform/GameObject.h"

namespace {
// Position and size are in canvas units, not pixels. Anchors and pivot keep their defaults, so a
// test that needs others sets them afterwards, as the layout test does.
GameObject* Widget(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size)
{
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

class UITest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // Stretching makes the canvas rectangle the full area that child anchors are resolved
        // against. The sorting order is left at its default, which the layer test relies on.
        canvas->AddComponent<RectTransform>()->Stretch();
    }
    GameObject* canvas { nullptr };
};
}

TEST_F(UITest, LayoutFollowsAnchorsAndScalesWithScreen)
{
    GameObject* bar = Widget("bar", canvas, { 0, -50 }, { 0, 100 });
    auto* rt = bar->GetComponent<RectTransform>();
    // With anchors from (0,1) to (1,1) the bar spans the parent's width, and its zero sizeDelta.x
    // adds nothing to that. Vertically it hangs from the top edge: on a canvas 1080 high the
    // centre is at 1080 - 50 = 1030 and, with a centred pivot, the bottom is at 1030 - 50 = 980.
    rt->anchorMin = { 0, 1 };
    rt->anchorMax = { 1, 1 };
    rt->pivot = { 0.5f, 0.5f };
    Screen::SetSize(1280, 720);
    // 720 px high screen, 1080 reference: the canvas is 1920 x 1080 units.
    EXPECT_EQ(rt->CanvasRect(), (Rect { 0, 980, 1920, 100 }));
    Screen::SetSize(2560, 1080);
    EXPECT_EQ(rt->CanvasRect(), (Rect { 0, 980, 2560, 100 })) << "a wider window widens the top bar";
    // The scale is 800 / 1920, so the canvas is 900 * 1920 / 800 = 2160 units high and the bar's
    // bottom edge is at 2160 - 100 = 2060.
    Screen::SetSize(800, 900);
    // A narrow window: the reference width fits, the extra height goes above and below.
    EXPECT_EQ(rt->CanvasRect(), (Rect { 0, 2060, 1920, 100 }));
    GameObject* panel = Widget("panel", canvas, {}, { 1800, 1000 });
    Rect r = panel->GetComponent<RectTransform>()->CanvasRect();
    Vector2 size = canvas->GetComponent<Canvas>()->Size();
    EXPECT_TRUE(r.x >= 0 && r.x + r.width <= size.x && r.y >= 0 && r.y + r.height <= size.y)
        << "a panel laid out for the reference size stays inside any window";
}

TEST_F(UITest, SliderFollowsThePointer)
{
    GameObject* o = Widget("volume", canvas, {}, { 400, 40 });
    o->AddComponent<Image>();
    auto* slider = o->AddComponent<Slider>();
    Vector2 c = EventSystem::ScreenCenter(o);
    // Half of the 400 unit width, turned into pixels because pointer positions are in pixels.
    // Moving half of that from the centre adds a quarter of the range: 0.5 + 0.25 = 0.75.
    float halfWidth = 200 * canvas->GetComponent<Canvas>()->ScaleFactor();
    EventSystem::Pointer(0, c, true);
    EXPECT_NEAR(slider->value(), 0.5f, 0.01f);
    EventSystem::Pointer(0, c + Vector2 { halfWidth / 2, 0 }, true);
    EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
    // The release lands far beyond the right end. Unclamped it would give 0.5 + 1.5 = 2, so a
    // value of 1 shows both that the release still counts and that the result is limited.
    EventSystem::Pointer(0, c + Vector2 { halfWidth * 3, 0 }, false);
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
}

TEST_F(UITest, TapReachesTopmostPressableWidget)
{
    GameObject* button = Widget("button", canvas, { 0, 0 }, { 200, 100 });
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    EXPECT_TRUE(EventSystem::Tap(button));
    EXPECT_EQ(clicks, 1);

    button->GetComponent<Button>()->interactable = false;
    // The return value is not checked here; the click count alone shows that the listener did not
    // run.
    EventSystem::Tap(button);
    EXPECT_EQ(clicks, 1) << "a disabled button ignores taps";
    button->GetComponent<Button>()->interactable = true;

    GameObject* overlay = Widget("overlay", canvas, { 0, 0 }, { 400, 400 });
    // The overlay has an Image but no Button. It is made after the button on the same canvas and
    // covers it completely, so it must stop the tap even though it has nothing to press.
    overlay->AddComponent<Image>();
    EXPECT_FALSE(EventSystem::Tap(button)) << "a panel on top takes the tap";
    EXPECT_EQ(clicks, 1);
    overlay->SetActive(false);
    EXPECT_TRUE(EventSystem::Tap(button));
    EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, DragAwayIsNoClick)
{
    GameObject* button = Widget("button", canvas, { 0, 0 }, { 200, 100 });
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Vector2 c = EventSystem::ScreenCenter(button);
    EventSystem::Pointer(0, c, true);
    // The pointer stays down while it moves, so this is a drag and not a second press. The button
    // reaches 100 units from its centre, so 300 pixels is outside it at any scale factor below 3.
    EventSystem::Pointer(0, c + Vector2 { 300, 0 }, true);
    EventSystem::Pointer(0, c + Vector2 { 300, 0 }, false);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, WidgetsValues)
{
    GameObject* o = Widget("w", canvas, {}, { 10, 10 });
    auto* slider = o->AddComponent<Slider>();
    // A start value outside the slider's range, so the later check also proves that the listener
    // ran. It must receive the clamped 1, not the requested 3.
    float seen = -1;
    slider->onValueChanged.AddListener([&](float v) { seen = v; });
    slider->SetValue(3);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_FLOAT_EQ(seen, 1);

    auto* field = Widget("f", canvas, {}, { 10, 10 })->AddComponent<InputField>();
    field->contentType = InputField::ContentType::Password;
    field->SetText("secret");
    EXPECT_EQ(field->DisplayText(), "******");

    // Tags go and their content stays, but the last "<" opens no tag and has to survive as plain
    // text.
    EXPECT_EQ(Text::StripTags("<color=green>Rare</color> <b>sword</b> 1<2"), "Rare sword 1<2");
}

namespace {
// A full-screen button on its own canvas of a sorting order, counting its taps.
Button* LayerButton(const std::string& name, int order, int& taps)
{
    // The canvas name is derived from the button's, so a test can find and hide the whole canvas
    // by name, apart from the button itself.
    GameObject* c = GameObject::Create(name + "Canvas");
    c->AddComponent<Canvas>()->sortingOrder = order;
    c->AddComponent<RectTransform>()->Stretch();
    GameObject* o = Widget(name, c, {}, { 400, 400 });
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    // The counter is held by reference, so the caller's variable must outlive any tap on this
    // button.
    b->onClick.AddListener([&taps] { ++taps; });
    return b;
}
}

TEST_F(UITest, TheCanvasDrawnOnTopTakesTheTap)
{
    // Made out of order, so that neither creation nor name order can pass for the layer order.
    int modal = 0, hud = 0, controls = 0, alsoModal = 0;
    LayerButton("Modal", UILayer::Modal, modal);
    LayerButton("Controls", UILayer::Controls, controls);
    LayerButton("Hud", UILayer::Hud, hud);
    std::vector<std::string> drawn;
    for (Canvas* c : Canvas::InDrawOrder())
        drawn.push_back(c->gameObject()->name);
    // The fixture's own canvas is a HUD canvas made first: drawn under the later one.
    EXPECT_EQ(drawn, (std::vector<std::string> { "ControlsCanvas", "Canvas", "HudCanvas", "ModalCanvas" }));

    // The three buttons have the same size and position on their canvases, so one point hits them
    // all and only the canvas order can decide which one wins.
    Vector2 centre = EventSystem::ScreenCenter(GameObject::Find("Hud"));
    EXPECT_EQ(EventSystem::Raycast(centre)->name, "Modal");
    EventSystem::Pointer(0, centre, true);
    EventSystem::Pointer(0, centre, false);
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(hud + controls, 0);

    // Of two canvases on one layer, the one drawn later (made later) is the one on top.
    LayerButton("AlsoModal", UILayer::Modal, alsoModal);
    EXPECT_EQ(EventSystem::Raycast(centre)->name, "AlsoModal");
    // A hidden canvas neither draws nor takes taps: the next one down does.
    GameObject::Find("AlsoModalCanvas")->SetActive(false);
    GameObject::Find("ModalCanvas")->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast(centre)->name, "Hud");
}

TEST(UILayer, SortingOrdersFallInTheLayerAtOrBelowThem)
{
    const struct {
        int order;
        int layer;
    } cases[] = {
        { -50, UILayer::WorldText },
        { UILayer::WorldText, UILayer::WorldText },
        { UILayer::Controls, UILayer::Controls },
        { UILayer::Hud, UILayer::Hud },
        { UILayer::Modal, UILayer::Modal },
        { 5, UILayer::Alerts },
        { UILayer::Tutorial, UILayer::Tutorial },
        { 1000, UILayer::System },
    };
    // An order between two layers belongs to the lower one. Orders below the first layer, such as
    // -50, still get the first, and orders above the last, such as 1000, get the last.
    for (const auto& c : cases)
        EXPECT_EQ(UILayer::Of(c.order), c.layer) << c.order;
    // Back to front, each layer above the one before.
    const auto& bands = UILayer::Bands();
    // The comparison is strict, so two layers sharing one order would fail as well.
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_LT(bands[i - 1].order, bands[i].order) << bands[i].name;
}
