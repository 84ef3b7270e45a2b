#include "platform/sdl/SdlBackend.h"

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/SpriteLibrary.h"
#include "platform/UI.h"
#include "platform/World.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

namespace {
const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr size_t kTextCacheSize = 600;

struct ColoredRun {
    std::string text;
    SDL_Color color;
};

SDL_Color ToSdl(Color c)
{
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return { b(c.r), b(c.g), b(c.b), b(c.a) };
}

// Named colours the game's texts use in their tags.
bool NamedColor(const std::string& name, Color& out)
{
    static const std::map<std::string, Color> named {
        { "green", { 0, 0.8f, 0.2f, 1 } }, { "red", { 1, 0.2f, 0.2f, 1 } }, { "white", Color::White() },
        { "yellow", { 1, 0.92f, 0.016f, 1 } }, { "grey", Color::Gray() }, { "gray", Color::Gray() },
        { "orange", { 1, 0.6f, 0, 1 } }, { "blue", { 0.3f, 0.5f, 1, 1 } }, { "black", Color::Black() },
    };
    auto it = named.find(name);
    if (it == named.end())
        return false;
    out = it->second;
    return true;
}

// Splits rich text into lines of coloured runs. Unknown tags are drawn as they are.
std::vector<std::vector<ColoredRun>> ParseRich(const std::string& text, Color base, bool rich)
{
    std::vector<std::vector<ColoredRun>> lines(1);
    std::vector<Color> stack { base };
    std::string current;
    auto flush = [&] {
        if (!current.empty()) {
            lines.back().push_back({ current, ToSdl(stack.back()) });
            current.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n') {
            flush();
            lines.emplace_back();
            continue;
        }
        if (rich && ch == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    if (!v.empty() && (v.front() == '"' || v.front() == '\''))
                        v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
                    Color c = stack.back();
                    if (!v.empty() && v[0] == '#')
                        c = Color::FromHex(v.c_str());
                    else
                        NamedColor(v, c);
                    c.a *= base.a;
                    flush();
                    stack.push_back(c);
                    i = close;
                    continue;
                }
                if (tag == "/color") {
                    flush();
                    if (stack.size() > 1)
                        stack.pop_back();
                    i = close;
                    continue;
                }
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("size", 0) == 0 || tag == "/size") {
                    i = close;
                    continue;
                }
            }
        }
        current.push_back(ch);
    }
    flush();
    return lines;
}
}

struct SdlBackend::Impl {
    SDL_Window* window { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_GameController* controller { nullptr };
    bool audioOpen { false };
    std::string error;

    std::unordered_map<std::string, SDL_Texture*> sprites;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
    };
    std::list<std::pair<std::string, CachedText>> textLru;
    std::unordered_map<std::string, std::list<std::pair<std::string, CachedText>>::iterator> textIndex;

    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::unordered_map<const AudioSource*, int> channels;
    int deviceRate { 22050 };
    Uint16 deviceFormat { AUDIO_S16SYS };
    int deviceChannels { 1 };

    ~Impl()
    {
        for (auto& [n, t] : sprites)
            SDL_DestroyTexture(t);
        for (auto& [k, t] : textLru)
            SDL_DestroyTexture(t.texture);
        for (auto& [k, f] : fonts)
            TTF_CloseFont(f);
        if (audioOpen) {
            Mix_HaltChannel(-1);
            for (auto& [n, c] : chunks)
                Mix_FreeChunk(c);
            Mix_CloseAudio();
        }
        if (controller)
            SDL_GameControllerClose(controller);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }

    SDL_Texture* SpriteTexture(const std::string& name)
    {
        if (auto it = sprites.find(name); it != sprites.end())
            return it->second;
        auto img = SpriteLibrary::Get(name);
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
        if (tex) {
            SDL_UpdateTexture(tex, nullptr, img->pixels.data(), img->width * 4);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
        sprites[name] = tex;
        return tex;
    }

    TTF_Font* Font(int px, bool bold)
    {
        px = std::clamp(px, 6, 200);
        auto key = std::make_pair(px, bold);
        if (auto it = fonts.find(key); it != fonts.end())
            return it->second;
        TTF_Font* f = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
        if (!f)
            Log::Error("SdlBackend: cannot open font: {}", TTF_GetError());
        fonts[key] = f;
        return f;
    }

    CachedText TextTexture(TTF_Font* font, const std::string& text, SDL_Color c)
    {
        std::string key = std::to_string(reinterpret_cast<uintptr_t>(font)) + "|" + std::to_string(c.r) + "," + std::to_string(c.g)
            + "," + std::to_string(c.b) + "," + std::to_string(c.a) + "|" + text;
        if (auto it = textIndex.find(key); it != textIndex.end()) {
            textLru.splice(textLru.begin(), textLru, it->second);
            return it->second->second;
        }
        CachedText out { nullptr, 0, 0 };
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color { c.r, c.g, c.b, 255 })) {
            out.texture = SDL_CreateTextureFromSurface(renderer, s);
            out.w = s->w;
            out.h = s->h;
            SDL_FreeSurface(s);
            if (out.texture)
                SDL_SetTextureAlphaMod(out.texture, c.a);
        }
        textLru.emplace_front(key, out);
        textIndex[key] = textLru.begin();
        if (textLru.size() > kTextCacheSize) {
            auto& last = textLru.back();
            if (last.second.texture)
                SDL_DestroyTexture(last.second.texture);
            textIndex.erase(last.first);
            textLru.pop_back();
        }
        return out;
    }

    // ---- audio ----

    Mix_Chunk* Chunk(const AudioClip& clip)
    {
        if (!clip.data || clip.data->samples.empty())
            return nullptr;
        if (auto it = chunks.find(clip.name); it != chunks.end())
            return it->second;
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.data->sampleRate, deviceFormat, static_cast<Uint8>(deviceChannels), deviceRate);
        size_t srcBytes = clip.data->samples.size() * sizeof(int16_t);
        cvt.len = static_cast<int>(srcBytes);
        std::vector<Uint8> buffer(srcBytes * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(buffer.data(), clip.data->samples.data(), srcBytes);
        cvt.buf = buffer.data();
        if (cvt.needed)
            SDL_ConvertAudio(&cvt);
        int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
        auto* mem = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(bytes)));
        std::memcpy(mem, buffer.data(), static_cast<size_t>(bytes));
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(mem, static_cast<Uint32>(bytes));
        if (chunk)
            chunk->allocated = 1; // Mix_FreeChunk releases the buffer
        chunks[clip.name] = chunk;
        return chunk;
    }

    static int Volume(float v, bool mute) { return mute ? 0 : std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

    void OnAudio(const AudioEvent& e, const AudioSource& src)
    {
        if (!audioOpen)
            return;
        switch (e.kind) {
        case AudioEvent::Kind::Play: {
            if (auto it = channels.find(&src); it != channels.end()) {
                Mix_HaltChannel(it->second);
                channels.erase(it);
            }
            Mix_Chunk* chunk = Chunk(src.clip);
            if (!chunk)
                return;
            int ch = Mix_PlayChannel(-1, chunk, src.loop ? -1 : 0);
            if (ch >= 0) {
                Mix_Volume(ch, Volume(src.volume, src.mute));
                channels[&src] = ch;
            }
            break;
        }
        case AudioEvent::Kind::PlayOneShot: {
            Mix_Chunk* chunk = Chunk(AudioLibrary::Find(e.clip));
            if (!chunk)
                return;
            int ch = Mix_PlayChannel(-1, chunk, 0);
            if (ch >= 0)
                Mix_Volume(ch, Volume(e.volume, e.mute));
            break;
        }
        case AudioEvent::Kind::Stop:
        case AudioEvent::Kind::Pause:
            if (auto it = channels.find(&src); it != channels.end()) {
                Mix_HaltChannel(it->second);
                channels.erase(it);
            }
            break;
        }
    }

    void SyncAudio()
    {
        if (!audioOpen)
            return;
        // Volumes and mutes follow their sources every frame; a destroyed source goes silent.
        std::unordered_map<const AudioSource*, int> alive;
        for (auto* src : GameObject::FindObjectsOfType<AudioSource>(true)) {
            auto it = channels.find(src);
            if (it == channels.end())
                continue;
            Mix_Volume(it->second, Volume(src->volume, src->mute));
            alive[src] = it->second;
        }
        for (auto& [src, ch] : channels)
            if (!alive.count(src))
                Mix_HaltChannel(ch);
        channels = std::move(alive);
    }

    // ---- drawing ----

    int OutW() const
    {
        int w, h;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return w;
    }

    void DrawWorld()
    {
        Camera* cam = Camera::main();
        Color bg = cam ? cam->backgroundColor : Color { 0.05f, 0.05f, 0.07f, 1 };
        SDL_Color b = ToSdl(bg);
        SDL_SetRenderDrawColor(renderer, b.r, b.g, b.b, 255);
        SDL_RenderClear(renderer);
        if (!cam)
            return;
        Rect view = cam->ViewRect();
        struct Item {
            SpriteRenderer* r;
            Vector3 pos;
        };
        std::vector<Item> items;
        for (auto* r : GameObject::FindObjectsOfType<SpriteRenderer>()) {
            if (!r->isActiveAndEnabled() || r->sprite.empty() || r->color.a <= 0)
                continue;
            Vector3 p = r->transform().position();
            Vector3 s = r->transform().lossyScale();
            float hw = std::fabs(r->size.x * s.x) / 2, hh = std::fabs(r->size.y * s.y) / 2;
            if (p.x + hw < view.x || p.x - hw > view.x + view.width || p.y + hh < view.y || p.y - hh > view.y + view.height)
                continue;
            items.push_back({ r, p });
        }
        // Larger depth is further away: drawn first.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& c) {
            if (a.pos.z != c.pos.z)
                return a.pos.z > c.pos.z;
            if (a.r->sortingOrder != c.r->sortingOrder)
                return a.r->sortingOrder < c.r->sortingOrder;
            return a.pos.y > c.pos.y;
        });
        float ppu = Screen::height() / (2.f * cam->orthographicSize);
        for (auto& it : items) {
            SDL_Texture* tex = SpriteTexture(it.r->sprite.name);
            if (!tex)
                continue;
            Vector3 s = it.r->transform().lossyScale();
            float w = std::fabs(it.r->size.x * s.x) * ppu, h = std::fabs(it.r->size.y * s.y) * ppu;
            Vector3 sp = cam->WorldToScreenPoint(it.pos);
            SDL_FRect dst { sp.x - w / 2, Screen::height() - sp.y - h / 2, w, h };
            SDL_Color c = ToSdl(it.r->color);
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            int flip = (it.r->flipX ? SDL_FLIP_HORIZONTAL : 0) | (it.r->flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyExF(renderer, tex, nullptr, &dst, -it.r->transform().rotation(), nullptr, static_cast<SDL_RendererFlip>(flip));
        }
    }

    SDL_FRect ToScreen(const Canvas& canvas, const ::Rect& r) const
    {
        float s = canvas.ScaleFactor();
        return { r.x * s, Screen::height() - (r.y + r.height) * s, r.width * s, r.height * s };
    }

    void DrawImage(const SDL_FRect& dst, const ::Image& img, float dim)
    {
        SDL_Texture* tex = img.sprite.empty() ? nullptr : SpriteTexture(img.sprite.name);
        SDL_Color c = ToSdl(img.color);
        c.r = static_cast<Uint8>(c.r * dim);
        c.g = static_cast<Uint8>(c.g * dim);
        c.b = static_cast<Uint8>(c.b * dim);
        SDL_FRect d = dst;
        SDL_Rect src { 0, 0, 0, 0 };
        bool partial = img.type == ::Image::Type::Filled && img.fillAmount < 1;
        float fill = Mathf::Clamp01(img.fillAmount);
        if (partial)
            d.w = dst.w * fill;
        if (!tex) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer, &d);
            return;
        }
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        auto art = SpriteLibrary::Get(img.sprite.name);
        if (art->border > 0 && !partial) {
            DrawNineSlice(tex, *art, d);
            return;
        }
        if (partial) {
            int tw, th;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            src = { 0, 0, std::max(1, static_cast<int>(tw * fill)), th };
            SDL_RenderCopyF(renderer, tex, &src, &d);
        } else {
            SDL_RenderCopyF(renderer, tex, nullptr, &d);
        }
    }

    // A frame whose edges keep their pixel size while the middle stretches.
    void DrawNineSlice(SDL_Texture* tex, const SpriteImage& art, const SDL_FRect& d)
    {
        int b = art.border;
        float e = std::min({ static_cast<float>(b), d.w / 2, d.h / 2 });
        int xs[4] = { 0, b, art.width - b, art.width };
        int ys[4] = { 0, b, art.height - b, art.height };
        float dx[4] = { d.x, d.x + e, d.x + d.w - e, d.x + d.w };
        float dy[4] = { d.y, d.y + e, d.y + d.h - e, d.y + d.h };
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                SDL_Rect src { xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j] };
                SDL_FRect dst { dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j] };
                if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0)
                    SDL_RenderCopyF(renderer, tex, &src, &dst);
            }
    }

    void DrawText(const SDL_FRect& box, const std::string& text, int fontSize, bool bold, TextAnchor align, Color color,
        bool rich, float scale)
    {
        if (text.empty() || color.a <= 0)
            return;
        TTF_Font* font = Font(static_cast<int>(std::lround(fontSize * scale)), bold);
        if (!font)
            return;
        // Word wrap each line into the box.
        std::vector<std::vector<ColoredRun>> wrapped;
        for (auto& line : ParseRich(text, color, rich)) {
            std::vector<ColoredRun> out;
            int width = 0;
            for (auto& run : line) {
                size_t pos = 0;
                while (pos < run.text.size()) {
                    size_t sp = run.text.find(' ', pos);
                    std::string word = run.text.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos + 1);
                    pos = sp == std::string::npos ? run.text.size() : sp + 1;
                    int ww = 0, wh = 0;
                    TTF_SizeUTF8(font, word.c_str(), &ww, &wh);
                    if (width > 0 && width + ww > box.w + 1) {
                        wrapped.push_back(out);
                        out.clear();
                        width = 0;
                    }
                    if (!out.empty() && out.back().color.r == run.color.r && out.back().color.g == run.color.g
                        && out.back().color.b == run.color.b && out.back().color.a == run.color.a)
                        out.back().text += word;
                    else
                        out.push_back({ word, run.color });
                    width += ww;
                }
            }
            wrapped.push_back(out);
        }
        int lineH = TTF_FontLineSkip(font);
        float totalH = static_cast<float>(lineH * static_cast<int>(wrapped.size()));
        int a = static_cast<int>(align);
        int col = a % 3, row = a / 3;
        float y = row == 0 ? box.y : (row == 1 ? box.y + (box.h - totalH) / 2 : box.y + box.h - totalH);
        for (auto& line : wrapped) {
            int lw = 0;
            std::vector<CachedText> parts;
            for (auto& run : line) {
                CachedText t = TextTexture(font, run.text, run.color);
                parts.push_back(t);
                lw += t.w;
            }
            float x = col == 0 ? box.x : (col == 1 ? box.x + (box.w - lw) / 2 : box.x + box.w - lw);
            for (auto& t : parts) {
                if (t.texture) {
                    SDL_FRect d { x, y, static_cast<float>(t.w), static_cast<float>(t.h) };
                    SDL_RenderCopyF(renderer, t.texture, nullptr, &d);
                }
                x += t.w;
            }
            y += lineH;
        }
    }

    void DrawWidget(GameObject* o, const Canvas& canvas, GameObject* pressed)
    {
        if (!o->activeInHierarchy())
            return;
        auto* rt = o->GetComponent<RectTransform>();
        if (rt) {
            SDL_FRect box = ToScreen(canvas, rt->CanvasRect());
            auto* sel = o->GetComponent<Selectable>();
            float dim = 1.f;
            if (sel && !sel->interactable)
                dim = 0.55f;
            else if (sel && pressed == o)
                dim = 0.75f;
            if (auto* img = o->GetComponent<::Image>(); img && img->isActiveAndEnabled())
                DrawImage(box, *img, dim);
            if (auto* slider = o->GetComponent<::Slider>()) {
                float range = slider->maxValue - slider->minValue;
                float t = range != 0 ? (slider->value() - slider->minValue) / range : 0;
                SDL_FRect fill { box.x, box.y + box.h * 0.35f, box.w * t, box.h * 0.3f };
                SDL_SetRenderDrawColor(renderer, 90, 170, 255, 255);
                SDL_RenderFillRectF(renderer, &fill);
                SDL_FRect knob { box.x + box.w * t - box.h / 2, box.y, box.h, box.h };
                SDL_SetRenderDrawColor(renderer, 235, 235, 240, 255);
                SDL_RenderFillRectF(renderer, &knob);
            }
            if (auto* toggle = o->GetComponent<::Toggle>()) {
                SDL_FRect mark { box.x + box.w - box.h * 0.9f, box.y + box.h * 0.1f, box.h * 0.8f, box.h * 0.8f };
                SDL_SetRenderDrawColor(renderer, 30, 30, 36, 255);
                SDL_RenderFillRectF(renderer, &mark);
                if (toggle->isOn) {
                    SDL_FRect in { mark.x + mark.w * 0.2f, mark.y + mark.h * 0.2f, mark.w * 0.6f, mark.h * 0.6f };
                    SDL_SetRenderDrawColor(renderer, 90, 220, 120, 255);
                    SDL_RenderFillRectF(renderer, &in);
                }
            }
            if (auto* field = o->GetComponent<::InputField>()) {
                bool empty = field->text().empty();
                std::string shown = empty ? field->placeholder : field->DisplayText();
                if (field->focused && static_cast<int>(SDL_GetTicks() / 500) % 2 == 0)
                    shown += "|";
                SDL_FRect inner { box.x + 12, box.y, box.w - 24, box.h };
                DrawText(inner, shown, 30, false, TextAnchor::MiddleLeft, empty ? Color { 0.6f, 0.6f, 0.65f, 1 } : Color::White(),
                    false, canvas.ScaleFactor());
            }
            if (auto* text = o->GetComponent<::Text>(); text && text->isActiveAndEnabled())
                DrawText(box, text->text, text->fontSize, text->bold, text->alignment, text->color, text->richText, canvas.ScaleFactor());
        }
        for (auto* child : o->children())
            if (!child->GetComponent<Canvas>())
                DrawWidget(child, canvas, pressed);
    }

    void DrawUI()
    {
        auto canvases = GameObject::FindObjectsOfType<Canvas>();
        std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        GameObject* pressed = nullptr;
        if (Input::GetMouseButton(0))
            pressed = EventSystem::Raycast(Input::mousePosition());
        for (GameObject* p = pressed; p; p = p->parent())
            if (p->GetComponent<Selectable>()) {
                pressed = p;
                break;
            }
        for (auto* c : canvases)
            if (c->isActiveAndEnabled())
                DrawWidget(c->gameObject(), *c, pressed);
    }
};

namespace {
SdlBackend::Impl* activeImpl = nullptr;

void AudioSink(const AudioEvent& e, const AudioSource& src)
{
    if (activeImpl)
        activeImpl->OnAudio(e, src);
}

KeyCode MapKey(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
    }
}

KeyCode MapButton(Uint8 b)
{
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::JoystickButton1;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::JoystickButton2;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::JoystickButton3;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::JoystickButton5;
    default: return KeyCode::None;
    }
}
}

SdlBackend::SdlBackend()
    : impl(std::make_unique<Impl>())
{
}

SdlBackend::~SdlBackend()
{
    if (activeImpl == impl.get()) {
        AudioSource::SetSink(nullptr);
        activeImpl = nullptr;
    }
}

const std::string& SdlBackend::Error() const { return impl->error; }

bool SdlBackend::Open(const Options& options)
{
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        impl->error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
        options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        impl->error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        impl->error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    int w, h;
    SDL_GetRendererOutputSize(impl->renderer, &w, &h);
    Screen::SetSize(w, h);
    if (TTF_Init() != 0) {
        impl->error = std::string("TTF_Init: ") + TTF_GetError();
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) == 0) {
        impl->audioOpen = true;
        Mix_AllocateChannels(32);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        impl->deviceRate = freq;
        impl->deviceFormat = format;
        impl->deviceChannels = channels;
    } else {
        Log::Warn("SdlBackend: no sound: {}", Mix_GetError());
    }
    activeImpl = impl.get();
    AudioSource::SetSink(&AudioSink);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i) && !impl->controller)
            impl->controller = SDL_GameControllerOpen(i);
    return true;
}

bool SdlBackend::PumpEvents()
{
    SDL_Event e;
    bool open = true;
    auto toScreen = [&](float x, float y) { return Vector2 { x, Screen::height() - y }; };
    std::vector<Touch> touches;
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            continue;
        t.phase = TouchPhase::Stationary;
        touches.push_back(t);
    }
    bool touchChanged = false;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w, h;
                SDL_GetRendererOutputSize(impl->renderer, &w, &h);
                Screen::SetSize(w, h);
            }
            break;
        case SDL_MOUSEMOTION: Input::SetPointer(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), Input::GetMouseButton(0)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Input::SetPointer(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            touchChanged = true;
            Vector2 p { e.tfinger.x * Screen::width(), (1 - e.tfinger.y) * Screen::height() };
            int id = static_cast<int>(e.tfinger.fingerId);
            auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : (e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
            if (it == touches.end())
                touches.push_back({ id, p, phase });
            else
                *it = { id, p, phase };
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!e.key.repeat)
                if (KeyCode k = MapKey(e.key.keysym.scancode); k != KeyCode::None)
                    Input::SetKey(k, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!impl->controller)
                impl->controller = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (KeyCode k = MapButton(e.cbutton.button); k != KeyCode::None)
                Input::SetKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
        }
    }
    if (touchChanged || !touches.empty())
        Input::SetTouches(touches);
    if (impl->controller) {
        auto axis = [&](SDL_GameControllerAxis a) {
            float v = SDL_GameControllerGetAxis(impl->controller, a) / 32767.f;
            return std::fabs(v) < 0.2f ? 0.f : std::clamp(v, -1.f, 1.f);
        };
        Input::SetStick({ axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY) });
    }
    // The platform's text input is on while a text field has focus.
    bool wantText = EventSystem::Focused() != nullptr;
    if (wantText && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!wantText && SDL_IsTextInputActive())
        SDL_StopTextInput();
    return open;
}

void SdlBackend::Render()
{
    impl->SyncAudio();
    impl->DrawWorld();
    impl->DrawUI();
}

void SdlBackend::Present() { SDL_RenderPresent(impl->renderer); }

bool SdlBackend::Screenshot(const std::string& path)
{
    int w, h;
    SDL_GetRendererOutputSize(impl->renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    bool ok = SDL_RenderReadPixels(impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0
        && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        Log::Error("SdlBackend: screenshot {} failed: {}", path, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void SdlBackend::Resize(int width, int height)
{
    SDL_SetWindowSize(impl->window, width, height);
    int w, h;
    SDL_GetRendererOutputSize(impl->renderer, &w, &h);
    Screen::SetSize(w, h);
}
