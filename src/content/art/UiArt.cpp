// The look of the panels: frames, buttons, inputs and the hub's backdrop, painted in code in
// one palette (deep slate with warm gold trim) so every panel of the game matches.
#include "content/art/UiArt.h"

#include "content/UIBuild.h"
#include "platform/SpriteLibrary.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>

namespace {
// The casts wrap instead of clamping, so 256 would become 0; callers must keep each channel within
// 0..255.
uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return SpriteImage::Rgba(
        static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// A rounded frame: fill, a one-pixel dark rim and a lighter trim inside it, and a soft top
// highlight so raised things read as raised.
SpriteImage Frame(int size, int radius, uint32_t fill, uint32_t trim, uint32_t rim, bool raised)
{
    SpriteImage img(size, size, 0);
    // Tests whether a pixel centre lies in the rounded square shrunk by inset. Clamping to the box
    // of corner centres makes dx or dy zero along straight sides, so the circle test bites only in
    // the corners. With size 48 and radius 10, pixel (0, 0) is 9.5 off on both axes, 180.5 against
    // 100, and falls outside, while (20, 0) gives 90.25 and is inside.
    auto inside = [&](int x, int y, int inset) {
        float r = static_cast<float>(radius - inset);
        float cx = std::clamp(
            static_cast<float>(x) + 0.5f, static_cast<float>(radius), static_cast<float>(size - radius));
        float cy = std::clamp(
            static_cast<float>(y) + 0.5f, static_cast<float>(radius), static_cast<float>(size - radius));
        float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        return x >= inset && y >= inset && x < size - inset && y < size - inset && dx * dx + dy * dy <= r * r;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Skipped pixels keep the initial 0, so the corners stay transparent.
            if (!inside(x, y, 0))
                continue;
            uint32_t c = rim;
            // The insets nest: rim shows on the outer two pixels, trim on the next two, and fill
            // from the fifth inward.
            if (inside(x, y, 2))
                c = trim;
            if (inside(x, y, 4)) {
                c = fill;
                // Only the fill is lifted. At size 48 the lift is 15 in row 4, where the fill
                // begins, and reaches 0 by row 23, so no step shows at the middle.
                if (raised && y < size / 2) {
                    // top half a little lighter
                    int lift = 18 * (size / 2 - y) / (size / 2);
                    int r = std::min(255, static_cast<int>(c & 0xff) + lift);
                    int g = std::min(255, static_cast<int>((c >> 8) & 0xff) + lift);
                    int b = std::min(255, static_cast<int>((c >> 16) & 0xff) + lift);
                    c = Rgba(r, g, b, static_cast<int>(c >> 24));
                }
            }
            img.at(x, y) = c;
        }
    // Covers the rounded corner plus the four pixels of rim and trim. A panel of 48 with radius 10
    // gets 14 on each side, which leaves 20 in the middle.
    img.border = radius + 4;
    return img;
}

SpriteImage Backdrop()
{
    // A dusky stone hall: vertical gradient, a floor band and a few torches.
    const int w = 480, h = 270;
    SpriteImage img(w, h, 0);
    for (int y = 0; y < h; ++y) {
        float t = static_cast<float>(y) / h;
        int r = static_cast<int>(24 + 30 * t), g = static_cast<int>(22 + 22 * t),
            b = static_cast<int>(40 + 16 * t);
        for (int x = 0; x < w; ++x) {
            // A fixed pattern of -4 to 4 computed from the position, so the grain is the same each
            // time the backdrop is painted.
            int n = static_cast<int>((x * 7349 + y * 1931) % 9) - 4;
            // Mortar lines run every 18 rows, with upright joints every 28 columns. Odd courses
            // shift by 14, so joints at 0 and 28 in the first course fall at 14 and 42 in the
            // next.
            bool brick = (y % 18 == 0) || ((x + (y / 18 % 2) * 14) % 28 == 0);
            int k = brick && y < h * 0.72 ? -10 : n;
            img.at(x, y)
                = Rgba(std::clamp(r + k, 0, 255), std::clamp(g + k, 0, 255), std::clamp(b + k, 0, 255));
        }
    }
    // Overwrites the wall from row 194 down with a checker of 24 by 12 tiles, alternating between
    // two shades 8 apart.
    for (int y = static_cast<int>(h * 0.72); y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int k = ((x / 24 + y / 12) % 2) * 8;
            img.at(x, y) = Rgba(58 + k, 46 + k, 40 + k);
        }
    for (int i = 0; i < 4; ++i) {
        // The four torches stand at about x 67, 182, 298 and 413, at height 113, well above the
        // floor.
        float cx = w * (0.14f + 0.24f * i), cy = h * 0.42f;
        // Nested discs of very low alpha, radius 38 down to 2: the centre lies under nineteen of
        // them and the outermost ring under one.
        for (int rad = 38; rad > 0; rad -= 2)
            img.FillCircle(cx, cy, static_cast<float>(rad), Rgba(255, 160, 60, 5));
        // The stick and then the flame come after the glow so that they lie on top of it.
        img.FillRect(static_cast<int>(cx) - 2, static_cast<int>(cy), 4, 18, Rgba(70, 50, 30));
        img.FillCircle(cx, cy - 2, 4, Rgba(255, 200, 90));
    }
    return img;
}

// Names must match exactly; one that is not listed gets an empty image.
SpriteImage PaintUi(const std::string& name)
{
    if (name == "ui/panel")
        return Frame(48, 10, Rgba(34, 36, 52, 255), Rgba(176, 140, 70), Rgba(12, 12, 18), false);
    if (name == "ui/button")
        return Frame(48, 12, Rgba(70, 88, 140), Rgba(210, 176, 96), Rgba(16, 16, 24), true);
    if (name == "ui/button/green")
        return Frame(48, 12, Rgba(56, 128, 78), Rgba(210, 176, 96), Rgba(16, 16, 24), true);
    if (name == "ui/button/red")
        return Frame(48, 12, Rgba(150, 58, 52), Rgba(210, 176, 96), Rgba(16, 16, 24), true);
    if (name == "ui/input")
        return Frame(32, 6, Rgba(18, 18, 26), Rgba(96, 96, 120), Rgba(8, 8, 12), false);
    if (name == "ui/slider")
        return Frame(32, 8, Rgba(22, 22, 30), Rgba(96, 96, 120), Rgba(8, 8, 12), false);
    // All three colours have alpha 0, so this frame is invisible, yet it is still a real picture
    // with a size and a border.
    if (name == "ui/toggle")
        return Frame(32, 6, Rgba(34, 36, 52, 0), Rgba(34, 36, 52, 0), Rgba(34, 36, 52, 0), false);
    // Plain white takes on whatever colour the user of the picture gives it, as the loading bar's
    // fill does.
    if (name == "ui/white")
        return SpriteImage(4, 4, Rgba(255, 255, 255));
    if (name == "ui/backdrop")
        return Backdrop();
    return {};
}

// The loading screen: the game's name and a bar that fills over the two seconds it lasts.
class LoadingLook : public Component {
public:
    ::Image* bar { nullptr };
    float start { 0 };
    void Start() override { start = Time::realtimeSinceStartup(); }
    void Update() override
    {
        // Progress follows the clock, not any real loading: half a second after Start the bar is a
        // quarter full, and after two seconds it stays at 1.
        if (bar)
            bar->fillAmount = Mathf::Clamp01((Time::realtimeSinceStartup() - start) / 2.f);
    }
};

}

void UiArt::RegisterPainters()
{
    SpriteLibrary::RegisterPainter("ui/", PaintUi);
}

void UiArt::BuildHubBackdrop()
{
    GameObject* canvas = UIBuild::SceneCanvas();
    auto* bg = UIBuild::Picture(canvas, "HubBackdrop", UIBuild::Layout::Fill(), "ui/backdrop");
    // The picture fills the canvas, so it must not catch clicks meant for the controls.
    bg->raycastTarget = false;
    // Puts the picture behind its siblings, including those already on the canvas, so this step
    // need not run first.
    bg->gameObject()->SetAsFirstSibling();
}

void UiArt::BuildLoadingScreen()
{
    GameObject* canvas = UIBuild::SceneCanvas();
    // Nothing reorders the pictures here, so creation order decides what lies on top: the backdrop
    // must come first and the bar's fill after its frame.
    auto* bg = UIBuild::Picture(
        canvas, "LoadingBackdrop", UIBuild::Layout::Fill(), "ui/backdrop", { 0.5f, 0.5f, 0.6f, 1 });
    bg->raycastTarget = false;
    UIBuild::Label(
        canvas, "Title", UIBuild::Layout::At(0, 120, 1200, 200), "<color=#FFA00D>RUNEDEEP</color>", 120);
    UIBuild::Label(canvas, "Hint", UIBuild::Layout::At(0, -20, 1200, 60), "Loading...", 40);
    UIBuild::Panel(canvas, "BarFrame", UIBuild::Layout::At(0, -120, 900, 48), { 1, 1, 1, 1 }, "ui/slider");
    // Smaller than the frame by 10 on each side and 9 above and below, so the frame's edge stays
    // visible around it.
    auto* fill = UIBuild::Picture(
        canvas, "BarFill", UIBuild::Layout::At(0, -120, 880, 30), "ui/white", { 0.96f, 0.63f, 0.05f, 1 });
    // fillAmount only has an effect on a Filled image; without this the bar would show full from
    // the start.
    fill->type = ::Image::Type::Filled;
    fill->fillAmount = 0;
    canvas->AddComponent<LoadingLook>()->bar = fill;
}
