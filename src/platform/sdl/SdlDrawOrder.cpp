/*
 * Paints a frame by running named passes in list order. The constructor fills the list with the
 * world pass and one UI pass per band, and more can be inserted by name. The world pass culls and
 * sorts the sprites, then weaves the tilemaps in between them. A UI pass picks the canvases in its
 * order range and draws each widget tree from parent to child. World and canvas positions have y
 * growing upwards and SDL has it growing downwards, so both paths flip y against the screen
 * height.
 */
#include "platform/sdl/SdlDrawOrder.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/Time.h"
#include "platform/Translation.h"
#include "platform/UI.h"
#include "platform/sdl/SdlTilemap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
Color Dimmed(Color c, float dim)
{
    return { c.r * dim, c.g * dim, c.b * dim, c.a };
}

SDL_FRect ToScreen(const Canvas& canvas, const ::Rect& r)
{
    const float s = canvas.ScaleFactor();
    // The top edge in canvas units becomes SDL's y. With scale 2 and a 720 high screen, { 10, 20,
    // 100, 30 } becomes { 20, 620, 200, 60 }.
    return { r.x * s, Screen::height() - (r.y + r.height) * s, r.width * s, r.height * s };
}

Color Faded(Color c, float alpha)
{
    return { c.r, c.g, c.b, c.a * alpha };
}

void DrawImage(SdlRenderer& renderer, const SDL_FRect& dst, const ::Image& img, float dim, float alpha)
{
    const Color c = Faded(Dimmed(img.color, dim), alpha);
    const bool partial = img.type == ::Image::Type::Filled && img.fillAmount < 1;
    const float fill = Mathf::Clamp01(img.fillAmount);
    SDL_FRect d = dst;
    // A partly filled image narrows the target here and the source rectangle below by the same
    // share, so the picture is cut off on the right and not squeezed. A fill of 0.25 puts the left
    // 16 pixels of a 64 wide picture into 50 of a 200 wide box.
    if (partial)
        d.w = dst.w * fill;
    if (img.sprite.empty()) {
        renderer.Fill(d, c);
        return;
    }
    if (!partial) {
        renderer.Picture(img.sprite.name, d, c);
        return;
    }
    auto art = SpriteLibrary::Get(img.sprite.name);
    // At least one source pixel is kept, so a fill near zero does not give an empty source
    // rectangle.
    const SDL_Rect src { 0, 0, std::max(1, static_cast<int>(static_cast<float>(art->width) * fill)),
        art->height };
    renderer.Picture(img.sprite.name, d, c, 0, false, false, &src);
}

// Draws one object and then its children over it. alpha is passed by value, so a group's fading
// reaches its own subtree and not its siblings.
void DrawWidget(SdlRenderer& renderer, SdlText& text, GameObject* o, const Canvas& canvas,
    GameObject* pressed, float alpha)
{
    if (!o->activeInHierarchy())
        return;
    // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. At zero the whole subtree is skipped.
    if (auto* group = o->GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled())
        alpha *= Mathf::Clamp01(group->alpha);
    if (alpha <= 0)
        return;
    // An object without a RectTransform draws nothing itself, but its children are still visited
    // below.
    if (auto* rt = o->GetComponent<RectTransform>()) {
        const SDL_FRect box = ToScreen(canvas, rt->CanvasRect());
        auto* sel = o->GetComponent<Selectable>();
        float dim = 1.f;
        if (sel && !sel->interactable)
            dim = 0.55f;
        else if (sel && pressed == o)
            dim = 0.75f;
        if (auto* img = o->GetComponent<::Image>(); img && img->isActiveAndEnabled())
            DrawImage(renderer, box, *img, dim, alpha);
        if (auto* slider = o->GetComponent<::Slider>()) {
            const float range = slider->maxValue - slider->minValue;
            // Equal limits would divide by zero, so the knob then rests at the left. With limits 0
            // and 10, a value of 4 in a 200 wide box gives a bar 80 wide, and the knob, a square
            // as high as the box, is centred on its end.
            const float t = range != 0 ? (slider->value() - slider->minValue) / range : 0;
            renderer.Fill(
                { box.x, box.y + box.h * 0.35f, box.w * t, box.h * 0.3f }, { 90 / 255.f, 170 / 255.f, 1, 1 });
            renderer.Fill({ box.x + box.w * t - box.h / 2, box.y, box.h, box.h },
                { 235 / 255.f, 235 / 255.f, 240 / 255.f, 1 });
        }
        if (auto* toggle = o->GetComponent<::Toggle>()) {
            // In a 200 by 40 box the mark is 32 square and starts at 164, which leaves 4 free at
            // the right, top and bottom.
            const SDL_FRect mark { box.x + box.w - box.h * 0.9f, box.y + box.h * 0.1f, box.h * 0.8f,
                box.h * 0.8f };
            renderer.Fill(mark, { 30 / 255.f, 30 / 255.f, 36 / 255.f, 1 });
            if (toggle->isOn)
                renderer.Fill(
                    { mark.x + mark.w * 0.2f, mark.y + mark.h * 0.2f, mark.w * 0.6f, mark.h * 0.6f },
                    { 90 / 255.f, 220 / 255.f, 120 / 255.f, 1 });
        }
        if (auto* field = o->GetComponent<::InputField>()) {
            const bool empty = field->text().empty();
            // What the player typed is drawn as typed; the placeholder is the game's text.
            std::string shown = empty ? Translation::Display(field->placeholder) : field->DisplayText();
            // The cursor shows for half a second and hides for the next.
            if (field->focused && static_cast<int>(SDL_GetTicks() / 500) % 2 == 0)
                shown += "|";
            SdlText::Style style;
            style.fontSize = 30;
            style.align = TextAnchor::MiddleLeft;
            style.color = empty ? Color { 0.6f, 0.6f, 0.65f, 1 } : Color::White();
            style.rich = false;
            style.face = Text::Face::Body;
            text.Draw({ box.x + 12, box.y, box.w - 24, box.h }, shown, style, canvas.ScaleFactor());
        }
        if (auto* t = o->GetComponent<::Text>(); t && t->isActiveAndEnabled()) {
            SdlText::Style style { t->fontSize, t->bold, t->alignment, Faded(t->color, alpha), t->richText,
                t->face, t->minFontSize };
            text.Draw(box, Translation::Display(t->text), style, canvas.ScaleFactor());
        }
    }
    for (auto* child : o->children())
        if (!child->GetComponent<Canvas>())
            DrawWidget(renderer, text, child, canvas, pressed, alpha);
}

// The button under a held pointer, drawn a little darker; found once a frame for every pass.
GameObject* PressedButton()
{
    static int64_t frame = -1;
    static Ref<GameObject> pressed;
    if (frame == Time::frameCount())
        return pressed.get();
    frame = Time::frameCount();
    pressed = nullptr;
    GameObject* hit = Input::GetMouseButton(0) ? EventSystem::Raycast(Input::mousePosition()) : nullptr;
    // The hit may be a label or picture inside a button, so the search climbs to the nearest
    // Selectable.
    for (GameObject* p = hit; p; p = p->parent())
        if (p->GetComponent<Selectable>()) {
            pressed = p;
            break;
        }
    return pressed.get();
}
}

SdlDrawOrder::SdlDrawOrder()
{
    Add("world", &SdlDrawOrder::DrawWorld);
    const auto& bands = UILayer::Bands();
    // Bands with orders 0, 10 and 20 give the ranges from the minimum to 10, 10 to 20, and 20 to
    // the maximum. The upper end is excluded, so neighbouring passes do not draw the same canvas
    // twice, provided the bands come in ascending order.
    for (size_t i = 0; i < bands.size(); ++i) {
        // The lowest layer also takes anything below it, the highest anything above.
        const int from = i == 0 ? std::numeric_limits<int>::min() : bands[i].order;
        const int to = i + 1 < bands.size() ? bands[i + 1].order : std::numeric_limits<int>::max();
        Add(std::string("ui:") + bands[i].name,
            [from, to](SdlRenderer& r, SdlText& t) { DrawUi(r, t, from, to); });
    }
}

void SdlDrawOrder::Add(const std::string& name, Pass pass)
{
    passes.emplace_back(name, std::move(pass));
}

bool SdlDrawOrder::Insert(const std::string& at, int shift, const std::string& name, Pass pass)
{
    auto it = std::find_if(passes.begin(), passes.end(), [&](const auto& p) { return p.first == at; });
    if (it == passes.end()) {
        Log::Warn("SdlDrawOrder: no pass \"{}\" to put \"{}\" beside", at, name);
        return false;
    }
    // A shift of 0 lands before the found pass and 1 after it; after the last pass that is end(),
    // which insert accepts. If names repeat, the first match is used.
    passes.insert(it + shift, { name, std::move(pass) });
    return true;
}

bool SdlDrawOrder::InsertBefore(const std::string& before, const std::string& name, Pass pass)
{
    return Insert(before, 0, name, std::move(pass));
}

bool SdlDrawOrder::InsertAfter(const std::string& after, const std::string& name, Pass pass)
{
    // Of two passes put after the same name, the one inserted later sits closer to it and so runs
    // first.
    return Insert(after, 1, name, std::move(pass));
}

std::vector<std::string> SdlDrawOrder::Names() const
{
    std::vector<std::string> out;
    for (const auto& p : passes)
        out.push_back(p.first);
    return out;
}

void SdlDrawOrder::Run(SdlRenderer& renderer, SdlText& text) const
{
    for (const auto& p : passes)
        p.second(renderer, text);
}

void SdlDrawOrder::DrawWorld(SdlRenderer& renderer, SdlText&)
{
    Camera* cam = Camera::main();
    if (!cam)
        return;
    const ::Rect view = cam->ViewRect();
    std::vector<SpriteRenderer*> order;
    for (auto* r : GameObject::FindObjectsOfType<SpriteRenderer>()) {
        if (!r->isActiveAndEnabled() || r->sprite.empty() || r->color.a <= 0)
            continue;
        const Vector3 p = r->transform().position();
        const Vector3 s = r->transform().lossyScale();
        // A negative scale mirrors the sprite; without fabs its half size would be negative and
        // the culling test would turn round.
        const float hw = std::fabs(r->size.x * s.x) / 2, hh = std::fabs(r->size.y * s.y) / 2;
        // With the view starting at x 0, a sprite 4 wide at x -1 reaches 1 and stays, while one at
        // -3 reaches -1 and is dropped.
        if (p.x + hw < view.x || p.x - hw > view.x + view.width || p.y + hh < view.y
            || p.y - hh > view.y + view.height)
            continue;
        order.push_back(r);
    }
    SpriteRenderer::SortForDrawing(order);
    // orthographicSize is half the view's height in world units: a size of 5 on a 720 high screen
    // gives 72 pixels per unit.
    const float ppu = static_cast<float>(Screen::height()) / (2.f * cam->orthographicSize);
    // The tilemaps lie on the floor: under every standing sprite, among the floor's by depth.
    SdlTilemaps tilemaps(*cam, view);
    constexpr float kAboveTheFloor = -std::numeric_limits<float>::infinity();
    for (SpriteRenderer* r : order) {
        // Relies on the sorting above, since tilemaps are painted as the loop advances. A sprite
        // off the floor passes minus infinity, so no finite depth can hold a tilemap back until
        // after it.
        tilemaps.DrawBehind(
            renderer, r->sortingLayer == SortingLayer::Floor ? r->transform().position().z : kAboveTheFloor);
        const Vector3 s = r->transform().lossyScale();
        const float w = std::fabs(r->size.x * s.x) * ppu, h = std::fabs(r->size.y * s.y) * ppu;
        const Vector3 sp = cam->WorldToScreenPoint(r->transform().position());
        // From centre to top left corner: a 40 by 60 sprite at screen point (100, 200) on a 720
        // high screen starts at (80, 490).
        const SDL_FRect dst { sp.x - w / 2, static_cast<float>(Screen::height()) - sp.y - h / 2, w, h };
        // SDL turns clockwise for positive angles, so the sign is reversed.
        const float degrees = -r->transform().rotation();
        renderer.Picture(r->sprite.name, dst, r->color, degrees, r->flipX, r->flipY);
        // The flash is the same picture once more, added in white over it.
        if (r->flash > 0) {
            // The sprite's alpha is folded into the added colour, so a faint sprite flashes
            // faintly: flash 0.5 at alpha 0.5 adds 0.25.
            const float f = Mathf::Clamp01(r->flash) * r->color.a;
            renderer.Picture(r->sprite.name, dst, { f, f, f, 1 }, degrees, r->flipX, r->flipY, nullptr,
                SdlRenderer::Blend::Add);
        }
    }
    // Paints the tilemaps no sprite has called for, such as when no sprite is in view.
    tilemaps.DrawRest(renderer);
}

void SdlDrawOrder::DrawUi(SdlRenderer& renderer, SdlText& text, int fromOrder, int toOrder)
{
    GameObject* pressed = nullptr;
    bool looked = false;
    for (Canvas* c : Canvas::InDrawOrder()) {
        if (c->sortingOrder < fromOrder || c->sortingOrder >= toOrder)
            continue;
        // The pressed button is looked up only once a canvas falls in this range, so a pass with
        // nothing to draw skips the hit test.
        if (!looked) {
            pressed = PressedButton();
            looked = true;
        }
        DrawWidget(renderer, text, c->gameObject(), *c, pressed, 1.f);
    }
}
