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
    // False when no browser could be started for the address (the player must then be shown
    // it, to open it by hand).
    virtual bool OpenURL(const std::string& url) = 0;
    // An address whose browser started but then gave up (the desktop's opener found no
    // browser), once each; nothing when there is none to report.
    virtual std::optional<std::string> TakeFailedAddress() { return std::nullopt; }
};

class RecordingBrowser final : public Browser {
public:
    std::vector<std::string> opened;
    // The answer every OpenURL gives, and addresses to report as failed later.
    bool starts { true };
    std::vector<std::string> failLater;
    bool OpenURL(const std::string& url) override
    {
        opened.push_back(url);
        return starts;
    }
    std::optional<std::string> TakeFailedAddress() override
    {
        if (failLater.empty())
            return std::nullopt;
        std::string url = failLater.front();
        failLater.erase(failLater.begin());
        return url;
    }
};

// The desktop browser: xdg-open with the address as its only argument. An opener that exits
// with an error (no browser configured) is reported through TakeFailedAddress.
class SystemBrowser final : public Browser {
public:
    bool OpenURL(const std::string& url) override;
    std::optional<std::string> TakeFailedAddress() override;

private:
    struct Opener {
        int pid;
        std::string url;
    };
    void Reap();
    std::vector<Opener> openers;
    std::vector<std::string> failed;
};
