#pragma once

#include "platform/Services.h"

#include <optional>
#include <string>

// The credential store of the browser build. Each secret is encrypted (AES-GCM) under a WebCrypto
// key that is made non-extractable, so no script can read the key out; both are kept in
// IndexedDB and the secret is never stored in the clear. This keeps a copied storage folder or
// an exported localStorage from showing the password; it cannot keep a script running in the
// game's own page from asking the key to decrypt, which no browser storage can.
//
// Opening reads and decrypts the stored secrets asynchronously: the boot waits until State()
// leaves Opening. Available() is false before, and when the page has no WebCrypto (a plain-HTTP
// page on another host): then nothing is stored at all.
class BrowserCredentialStore final : public CredentialStore {
public:
    enum class State { Closed, Opening, Ready, Failed };

    static void Open(const std::string& databaseName = "runedeep-credentials");
    static State state();
    static std::string Error();

    bool Available() override;
    // The secret is kept for look-ups at once and written encrypted in the background; a write
    // that fails later shows in Error().
    bool Store(const std::string& account, const std::string& secret) override;
    std::optional<std::string> Lookup(const std::string& account) override;
    void Remove(const std::string& account) override;
};
