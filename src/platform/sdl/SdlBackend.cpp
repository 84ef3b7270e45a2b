/*
 * Owns the window and joins the renderer, text, sound, input and draw order behind one object.
 * Open brings them up in order and gives up when SDL, the window, the renderer or the text fails,
 * leaving the reason in error. A frame is then PumpEvents, Render, Present. Audio events arrive
 * through a plain function, which finds the open backend by the activeImpl pointer.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDrawOrder.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

struct SdlBackend::Impl {
    // Declared in the order they are made; destroyed the other way round, the window last.
    struct Sdl {
        // Also runs when Open failed half-way or was not called, hence the checks on the window
        // and on TTF.
        ~Sdl()
        {
            if (window)
                SDL_DestroyWindow(window);
            if (TTF_WasInit())
                TTF_Quit();
            IMG_Quit();
            SDL_Quit();
        }
        SDL_Window* window { nullptr };
    } sdl;
    SdlRenderer renderer;
    SdlText text { renderer };
    SdlAudio audio;
    SdlInput input;
    SdlDrawOrder order;
    std::string error;

    void SyncScreen()
    {
        int w, h;
        renderer.OutputSize(w, h);
        Screen::SetSize(w, h);
    }
};

namespace {
SdlBackend::Impl* activeImpl = nullptr;

void AudioSink(const AudioEvent& e, const AudioSource& src)
{
    if (activeImpl)
        activeImpl->audio.OnEvent(e, src);
}
}

SdlBackend::SdlBackend()
    : impl(std::make_unique<Impl>())
{
}

SdlBackend::~SdlBackend()
{
    // Only the backend that opened last detaches the sink, so destroying another one leaves the
    // sound connected. This runs before impl is freed, so no event reaches a dead audio object.
    if (activeImpl == impl.get()) {
        AudioSource::SetSink(nullptr);
        activeImpl = nullptr;
    }
}

const std::string& SdlBackend::Error() const
{
    return impl->error;
}

SdlDrawOrder& SdlBackend::DrawOrder()
{
    return impl->order;
}

SdlRenderer& SdlBackend::Renderer()
{
    return impl->renderer;
}

bool SdlBackend::Open(const Options& options)
{
    // Stops SDL from making mouse events out of touches; a finger would otherwise be counted
    // twice, since SdlInput handles finger events itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        impl->error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    impl->sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->sdl.window) {
        impl->error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    if (!impl->renderer.Open(impl->sdl.window, options.vsync, impl->error))
        return false;
    impl->renderer.SetBatched(options.batched);
    // Needs the open renderer, because the size is read from it.
    impl->SyncScreen();
    if (!impl->text.Open(impl->error))
        return false;
    IMG_Init(IMG_INIT_PNG);
    // The result is ignored on purpose: without sound the game still starts.
    impl->audio.Open();
    activeImpl = impl.get();
    AudioSource::SetSink(&AudioSink);
    impl->input.Open();
    return true;
}

bool SdlBackend::PumpEvents()
{
    bool resized = false;
    const bool open = impl->input.Pump(resized);
    // However many size events one pump reads, the screen is synced once, after the queue is
    // drained.
    if (resized)
        impl->SyncScreen();
    return open;
}

void SdlBackend::Render()
{
    impl->audio.Sync();
    Camera* cam = Camera::main();
    // Without a camera the world pass draws nothing, but the frame is still cleared to this dark
    // colour and the UI passes run.
    impl->renderer.BeginFrame(cam ? cam->backgroundColor : Color { 0.05f, 0.05f, 0.07f, 1 });
    impl->order.Run(impl->renderer, impl->text);
    impl->renderer.EndFrame();
}

void SdlBackend::Present()
{
    impl->renderer.Present();
}

bool SdlBackend::Screenshot(const std::string& path)
{
    return impl->renderer.Screenshot(path);
}

void SdlBackend::Resize(int width, int height)
{
    SDL_SetWindowSize(impl->sdl.window, width, height);
    // Syncs at once, without waiting for the size event in the next PumpEvents.
    impl->SyncScreen();
}

int SdlBackend::DisplayRate() const
{
    SDL_DisplayMode mode {};
    if (!impl->sdl.window || SDL_GetWindowDisplayMode(impl->sdl.window, &mode) != 0)
        return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool SdlBackend::VsyncClaimed() const
{
    SDL_RendererInfo info {};
    return impl->renderer.sdl() && SDL_GetRendererInfo(impl->renderer.sdl(), &info) == 0
        && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}
