#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Outside services the game reaches through the engine. Each has a real implementation and an
// in-memory one for tests; Platform holds the ones in force.

// The protected store for the account password (the Secret Service on desktop).
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // False when no protected storage answers: then nothing is stored at all.
    virtual bool Available() = 0;
    virtual bool Store(const std::string& account, const std::string& secret) = 0;
    virtual std::optional<std::string> Lookup(const std::string& account) = 0;
    virtual void Remove(const std::string& account) = 0;
};

class MemoryCredentialStore final : public CredentialStore {
public:
    bool available { true };
    std::map<std::string, std::string> secrets;

    bool Available() override { return available; }
    bool Store(const std::string& account, const std::string& secret) override
    {
        if (!available)
            return false;
        secrets[account] = secret;
        return true;
    }
    std::optional<std::string> Lookup(const std::string& account) override
    {
        auto it = secrets.find(account);
        if (!available || it == secrets.end())
            return std::nullopt;
        return it->second;
    }
    void Remove(const std::string& account) override { secrets.erase(account); }
};

// Opens an address in the system browser. Implementations pass the address as one argument to
// a program, never through a shell.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void OpenURL(const std::string& url) = 0;
};

class RecordingBrowser final : public Browser {
public:
    std::vector<std::string> opened;
    void OpenURL(const std::string& url) override { opened.push_back(url); }
};

// The desktop browser: xdg-open with the address as its only argument.
class SystemBrowser final : public Browser {
public:
    void OpenURL(const std::string& url) override;
};
