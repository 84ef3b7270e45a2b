#pragma once

#include <memory>
#include <string>

class SdlDrawOrder;
class SdlRenderer;

// The desktop backend on SDL2, one facade over its parts: the window, the renderer (the world
// through the main camera in depth order, the UI model on top, from one sprite atlas), the text
// (SDL2_ttf with rich-text colours), the sound (SDL2_mixer) and the input (mouse, touch, keys
// and a game controller fed into the engine).
class SdlBackend {
public:
    struct Options {
        int width { 1280 };
        int height { 720 };
        bool vsync { true };
        // Draws from the atlas in batches; off is the former one-texture-per-picture path,
        // kept for the benchmark to compare against.
        bool batched { true };
        std::string title { "Runedeep" };
    };

    SdlBackend();
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window, renderer, fonts and audio; false with Error() on failure.
    bool Open(const Options& options);
    const std::string& Error() const;

    // Feeds this frame's events into Input and the UI; false once the window was closed.
    bool PumpEvents();
    // Draws the world and the UI into the back buffer.
    void Render();
    // Writes what Render drew as a PNG (before Present).
    bool Screenshot(const std::string& path);
    // Shows the drawn frame (waits for the vertical sync).
    void Present();
    // Resizes the window (tests check that panels keep inside it).
    void Resize(int width, int height);
    // The refresh rate of the window's display in frames a second, 0 when it does not say.
    int DisplayRate() const;
    // Whether Present waits for the vertical sync as asked (the renderer says so; a display
    // without one, such as Xvfb, may say yes and not hold Present back at all).
    bool VsyncClaimed() const;

    // The passes of a frame, to add one by name.
    SdlDrawOrder& DrawOrder();
    SdlRenderer& Renderer();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
