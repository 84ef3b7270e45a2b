// The browser build's smoke test. It proves the toolchain and the browser services in a real
// browser: SDL2 draws with its renderer, SDL_ttf text and an image that went through SDL_image
// and libpng; the engine's SQLite preferences live in IndexedDB and survive a reload; the crypto
// gives the published test vectors; requests go through the browser with the client's rules;
// credentials survive a reload without being stored in the clear; a tap opens a tab.
//
// Each check prints one line "smoke: <check> ok" or "smoke: <check> FAIL <why>" on the console,
// then "smoke: done passed=N failed=M"; tests/web/run-smoke.mjs reads them, taps the canvas
// when asked, reloads the page and looks at the screenshot.

#include "platform/web/BrowserCredentialStore.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/IdbfsPreferences.h"
#include "platform/Log.h"
#include "platform/web/PersistentFolder.h"
#include "platform/Preferences.h"
#include "platform/web/TabBrowser.h"
#include "platform/web/WebMainLoop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Emscripten's system root has SDL 1 headers of its own; these must be the SDL2 ones built here.
static_assert(
    SDL_MAJOR_VERSION == 2 && SDL_MINOR_VERSION == 26, "the SDL2 headers of scripts/web-deps are not in use");

namespace {

// Colours the screenshot check looks for.
constexpr SDL_Color Background { 24, 28, 40, 255 };
constexpr SDL_Color CheckerA { 220, 40, 40, 255 };
constexpr SDL_Color CheckerB { 40, 200, 80, 255 };

struct Smoke {
    SDL_Window* window { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* text { nullptr };
    SDL_Texture* checker { nullptr };
    SDL_Rect textRect {};
    std::unique_ptr<IdbfsPreferences> prefs;
    std::shared_ptr<FetchHttpClient> http;
    std::unique_ptr<BrowserCredentialStore> credentials;
    TabBrowser tabs;
    int passed { 0 };
    int failed { 0 };
    int requestsLeft { 0 };
    enum class Step { Loading, Requests, WaitTap, Flushing, Done } step { Step::Loading };
    bool tapped { false };
    long doneFrame { 0 };
};

Smoke& S()
{
    static Smoke smoke;
    return smoke;
}

void Report(const std::string& check, bool ok, const std::string& why = {})
{
    auto& s = S();
    (ok ? s.passed : s.failed)++;
    if (ok)
        std::printf("smoke: %s ok\n", check.c_str());
    else
        std::printf("smoke: %s FAIL %s\n", check.c_str(), why.c_str());
}

std::string Hex(const unsigned char* bytes, size_t size)
{
    std::string out;
    char buf[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += buf;
    }
    return out;
}

std::vector<unsigned char> Unhex(const std::string& hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The profile cipher's parts, against published vectors: PBKDF2-HMAC-SHA1 (RFC 6070, 4096
// rounds, first 16 bytes), AES-128-CBC without padding (NIST SP 800-38A, F.2.1) and Base64.
void CheckCrypto()
{
    unsigned char key[16];
    PKCS5_PBKDF2_HMAC_SHA1(
        "password", 8, reinterpret_cast<const unsigned char*>("salt"), 4, 4096, sizeof key, key);
    const std::string derived = Hex(key, sizeof key);
    Report("pbkdf2", derived == "4b007901b765489abead49d926f721d0", derived);

    auto aesKey = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
    auto iv = Unhex("000102030405060708090a0b0c0d0e0f");
    auto plain = Unhex("6bc1bee22e409f96e93d7e117393172a");
    unsigned char cipher[32];
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, aesKey.data(), iv.data()) == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_EncryptUpdate(ctx, cipher, &written, plain.data(), static_cast<int>(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx, cipher + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    const std::string encrypted = ok ? Hex(cipher, static_cast<size_t>(written + last)) : "cipher refused";
    Report("aes-128-cbc", encrypted == "7649abac8119b246cee98e9b12e9197d", encrypted);

    char base64[32] = {};
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64), cipher, written + last);
    Report("base64", std::string(base64) == "dkmrrIEZskbO6Y6bEukZfQ==", base64);

    unsigned char a[16] = {};
    unsigned char b[16] = {};
    const bool random
        = RAND_bytes(a, sizeof a) == 1 && RAND_bytes(b, sizeof b) == 1 && Hex(a, 16) != Hex(b, 16);
    Report("random-bytes", random, "RAND_bytes failed or repeated itself");
}

bool SameColour(const SDL_Color& c, Uint8 r, Uint8 g, Uint8 b)
{
    return c.r == r && c.g == g && c.b == b;
}

// A 4 x 4 checker written as PNG into the in-memory file system, read back by SDL_image and
// compared pixel by pixel: libpng, zlib and SDL_image both ways.
SDL_Surface* MakeChecker()
{
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const SDL_Color& c = (x + y) % 2 ? CheckerB : CheckerA;
            SDL_Rect cell { x, y, 1, 1 };
            SDL_FillRect(made, &cell, SDL_MapRGBA(made->format, c.r, c.g, c.b, 255));
        }
    if (IMG_SavePNG(made, "/tmp/checker.png") != 0) {
        Report("png", false, std::string("IMG_SavePNG: ") + IMG_GetError());
        return made;
    }
    SDL_Surface* loaded = IMG_Load("/tmp/checker.png");
    if (!loaded) {
        Report("png", false, std::string("IMG_Load: ") + IMG_GetError());
        return made;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    bool same = rgba && rgba->w == 4 && rgba->h == 4;
    for (int y = 0; same && y < 4; ++y)
        for (int x = 0; same && x < 4; ++x) {
            Uint8 r, g, b, alpha;
            Uint32 pixel = static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x];
            SDL_GetRGBA(pixel, rgba->format, &r, &g, &b, &alpha);
            same = SameColour((x + y) % 2 ? CheckerB : CheckerA, r, g, b);
        }
    Report("png", same, "the PNG read back differs from what was written");
    SDL_FreeSurface(made);
    return rgba;
}

bool OpenWindow()
{
    auto& s = S();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Report("sdl", false, SDL_GetError());
        return false;
    }
    s.window = SDL_CreateWindow("Runedeep", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 360, 0);
    s.renderer = s.window ? SDL_CreateRenderer(s.window, -1, 0) : nullptr;
    if (!s.renderer) {
        Report("sdl", false, SDL_GetError());
        return false;
    }
    SDL_RendererInfo info {};
    SDL_GetRendererInfo(s.renderer, &info);
    std::printf("smoke: renderer %s\n", info.name);
    Report("sdl", true);

    if (TTF_Init() != 0) {
        Report("ttf", false, TTF_GetError());
    } else if (TTF_Font* font = TTF_OpenFont("/fonts/DejaVuSans.ttf", 48)) {
        SDL_Surface* words = TTF_RenderUTF8_Blended(font, "Runedeep", SDL_Color { 255, 255, 255, 255 });
        if (words) {
            s.textRect = { 200, 40, words->w, words->h };
            s.text = SDL_CreateTextureFromSurface(s.renderer, words);
            SDL_FreeSurface(words);
        }
        TTF_CloseFont(font);
        Report("ttf", s.text != nullptr, TTF_GetError());
        std::printf("smoke: text %d %d %d %d\n", s.textRect.x, s.textRect.y, s.textRect.w, s.textRect.h);
    } else {
        Report("ttf", false, TTF_GetError());
    }

    if (SDL_Surface* checker = MakeChecker()) {
        s.checker = SDL_CreateTextureFromSurface(s.renderer, checker);
        SDL_FreeSurface(checker);
    }
    const SDL_version* mixer = Mix_Linked_Version();
    std::printf("smoke: SDL_mixer %d.%d.%d linked\n", mixer->major, mixer->minor, mixer->patch);
    return true;
}

void Draw()
{
    auto& s = S();
    SDL_SetRenderDrawColor(s.renderer, Background.r, Background.g, Background.b, 255);
    SDL_RenderClear(s.renderer);
    if (s.checker) {
        // Each source pixel becomes a 32-pixel cell: the check samples cell centres.
        SDL_Rect at { 32, 32, 128, 128 };
        SDL_RenderCopy(s.renderer, s.checker, nullptr, &at);
    }
    if (s.text)
        SDL_RenderCopy(s.renderer, s.text, nullptr, &s.textRect);
    SDL_RenderPresent(s.renderer);
}

// The engine's SQLite preferences inside the persistent folder: a boot counter, which the
// driver expects to rise by one with each load of the page.
void CheckPreferences()
{
    auto& s = S();
    auto sqlite = std::make_unique<SqlitePreferences>("/persist/smoke.db");
    const bool open = sqlite->IsOpen();
    Report("sqlite-open", open, sqlite->Error());
    s.prefs = std::make_unique<IdbfsPreferences>(std::move(sqlite));
    int boots = 0;
    try {
        boots = std::stoi(s.prefs->GetString("boots", "0"));
    } catch (const std::exception&) {
        Report("boots-readable", false, "boots is not a number: " + s.prefs->GetString("boots"));
    }
    ++boots;
    s.prefs->Set("boots", std::to_string(boots));
    Report(
        "prefs-readback", s.prefs->GetString("boots") == std::to_string(boots), s.prefs->GetString("boots"));
    std::printf("smoke: boots=%d replayed=%d journal=%s\n", boots, s.prefs->Replayed(),
        s.prefs->GetString("journal-test", "(none)").c_str());

    s.credentials = std::make_unique<BrowserCredentialStore>();
    const bool available = s.credentials->Available();
    Report("credentials-available", available, BrowserCredentialStore::Error());
    if (available) {
        auto before = s.credentials->Lookup("smoke");
        if (boots > 1)
            Report("credentials-survive", before && *before == "secret-" + std::to_string(boots - 1),
                before ? "found " + *before : "nothing stored");
        s.credentials->Store("smoke", "secret-" + std::to_string(boots));
        auto after = s.credentials->Lookup("smoke");
        Report("credentials-lookup", after && *after == "secret-" + std::to_string(boots), "lookup differs");
        s.credentials->Remove("smoke-removed");
        Report("credentials-missing", !s.credentials->Lookup("smoke-removed"), "a removed secret was found");
    }
}

// Requests against the test server (tests/web/run-smoke.mjs), each with what it must give.
void SendRequests()
{
    auto& s = S();
    s.http = std::make_shared<FetchHttpClient>();
    std::printf("smoke: origin %s\n", s.http->PageOrigin().c_str());
    struct Case {
        std::string name;
        HttpRequest request;
        std::function<std::string(const WebRequest&)> check;
    };
    auto get = [](std::string url, float timeout = 10) {
        HttpRequest r;
        r.url = std::move(url);
        r.timeout = timeout;
        return r;
    };
    HttpRequest post = get("/echo");
    post.method = "POST";
    post.form = { { "userid", "7" }, { "note", "a b&c=d" } };
    std::vector<Case> cases = {
        { "fetch-post", post,
            [](const WebRequest& r) {
                return r.ok() && r.status == 200 && r.body == "userid=7&note=a%20b%26c%3Dd"
                    ? ""
                    : r.error + " " + r.body;
            } },
        { "fetch-status-kept", get("/status/418"),
            [](const WebRequest& r) {
                return r.ok() && r.status == 418 && r.body == "status 418" ? "" : r.error;
            } },
        { "fetch-same-origin-absolute", get(s.http->PageOrigin() + "/status/200"),
            [](const WebRequest& r) { return r.ok() && r.status == 200 ? "" : r.error; } },
        { "fetch-no-redirect", get("/redirect"),
            [](const WebRequest& r) {
                return !r.ok() && r.body.empty() ? "" : "the redirect was followed";
            } },
        { "fetch-size-cap", get("/big"),
            [](const WebRequest& r) {
                return !r.ok() && r.error.find("larger") != std::string::npos ? "" : r.error;
            } },
        { "fetch-timeout", get("/slow", 0.3f),
            [](const WebRequest& r) {
                return !r.ok() && r.error.find("within") != std::string::npos ? "" : r.error;
            } },
        { "fetch-refuses-plain-http-elsewhere", get("http://example.invalid/api"),
            [](const WebRequest& r) {
                return !r.ok() && r.error.find("refused") != std::string::npos ? "" : r.error;
            } },
        { "fetch-refuses-other-host-path", get("//example.invalid/api"),
            [](const WebRequest& r) {
                return !r.ok() && r.error.find("refused") != std::string::npos ? "" : r.error;
            } },
        { "fetch-refuses-other-schemes", get("file:///etc/passwd"),
            [](const WebRequest& r) {
                return !r.ok() && r.error.find("refused") != std::string::npos ? "" : r.error;
            } },
    };
    s.requestsLeft = static_cast<int>(cases.size());
    for (auto& c : cases) {
        s.http->Send(c.request, [name = c.name, check = c.check](WebRequest& r) {
            const std::string why = check(r);
            Report(name, why.empty(), why.empty() ? "" : why);
            --S().requestsLeft;
        });
    }
}

bool Frame(float)
{
    auto& s = S();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // On release, like the game's buttons: by then the browser counts the tap as the
        // player's, and only that lets a page open a tab.
        if (e.type == SDL_FINGERUP || e.type == SDL_MOUSEBUTTONUP)
            s.tapped = true;
    }
    if (s.http)
        s.http->Poll();
    switch (s.step) {
    case Smoke::Step::Loading:
        if (PersistentFolder::state() == PersistentFolder::State::Loading
            || BrowserCredentialStore::state() == BrowserCredentialStore::State::Opening)
            break;
        // Without the folder (another tab holds it) nothing may be saved: the page stops here.
        if (PersistentFolder::state() != PersistentFolder::State::Ready) {
            Report("persist-mount", false, PersistentFolder::Error());
            std::printf("smoke: done passed=%d failed=%d\n", s.passed, s.failed);
            s.step = Smoke::Step::Done;
            break;
        }
        Report("persist-mount", true);
        CheckPreferences();
        SendRequests();
        s.step = Smoke::Step::Requests;
        break;
    case Smoke::Step::Requests:
        if (s.requestsLeft > 0)
            break;
        // A tab may open only on the player's tap: the driver taps the canvas now.
        std::printf("smoke: waiting for a tap\n");
        s.tapped = false;
        s.step = Smoke::Step::WaitTap;
        break;
    case Smoke::Step::WaitTap:
        if (!s.tapped)
            break;
        s.tabs.OpenURL("javascript:alert(1)");
        s.tabs.OpenURL(s.http->PageOrigin() + "/tab-page");
        Report("tab-opened", s.tabs.Blocked() == 0, "the browser blocked the tab");
        Report("tab-refuses-script", Log::Contains("TabBrowser: refusing to open 'javascript:alert(1)'"),
            "a javascript: address was not refused");
        s.step = Smoke::Step::Flushing;
        break;
    case Smoke::Step::Flushing:
        if (PersistentFolder::Busy())
            break;
        Report("persist-flushed", PersistentFolder::Flushes() > 0 && PersistentFolder::Error().empty(),
            PersistentFolder::Error());
        std::printf("smoke: done passed=%d failed=%d\n", s.passed, s.failed);
        s.step = Smoke::Step::Done;
        break;
    case Smoke::Step::Done:
        break;
    }
    Draw();
    return true;
}

}

int main()
{
    Log::Info("Smoke: the engine's log writes to the console");
    CheckCrypto();
    if (!OpenWindow()) {
        std::printf("smoke: done passed=%d failed=%d\n", S().passed, S().failed);
        return 1;
    }
    PersistentFolder::Mount("/persist");
    BrowserCredentialStore::Open();
    WebMainLoop::Run(Frame);
    return 0;
}
