#pragma once

#include "platform/Services.h"

#include <optional>
#include <string>

// The account password in the desktop's Secret Service (gnome-keyring, KWallet) through
// libsecret. When no service answers on the session bus, Available is false and nothing is
// stored anywhere: the password is never written in the clear as a fallback.
class SecretCredentialStore final : public CredentialStore {
public:
    // The schema's name; each secret is found by its "account" attribute.
    static constexpr const char* SchemaName = "org.runedeep.Account";

    bool Available() override;
    bool Store(const std::string& account, const std::string& secret) override;
    std::optional<std::string> Lookup(const std::string& account) override;
    void Remove(const std::string& account) override;

private:
    // Asked once: a service that is missing at start does not appear during a session.
    std::optional<bool> available;
};
