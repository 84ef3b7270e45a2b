#pragma once

#include "platform/Preferences.h"
#include "platform/Services.h"

#include <functional>
#include <memory>
#include <string>

class HttpClient;
class AdsService;

// What the game asks of the device: the build kind and the services in force. Services belong to
// the "device", so a process restart (ProcessState::Restart) keeps them.
class Platform {
public:
    enum class Kind { Android, IPhonePlayer, WebGLPlayer, WindowsEditor };

    static Kind platform();
    static void SetKind(Kind kind);
    static Kind KindFromName(const std::string& name);

    static Preferences& Prefs();
    static void SetPreferences(std::shared_ptr<Preferences> prefs);

    static CredentialStore& Credentials();
    static void SetCredentials(std::shared_ptr<CredentialStore> store);

    static Browser& Browse();
    static void SetBrowser(std::shared_ptr<Browser> browser);

    static HttpClient& Http();
    static void SetHttp(std::shared_ptr<HttpClient> client);
    static bool HasHttp();

    static AdsService& Ads();
    static void SetAds(std::shared_ptr<AdsService> ads);
    static bool HasAds();

    // Quitting: the backend decides what it means (the desktop loop ends; tests record it).
    static void Quit();
    static bool QuitRequested();
    static void SetQuitHandler(std::function<void()> handler);

    // Installs in-memory services everywhere (the default before a backend sets its own).
    static void UseMemoryServices();
};
