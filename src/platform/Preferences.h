#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

// The device's key/value store of string values: the encrypted "profile", the account entries
// and a few keys kept beside the profile. Every write is durable and atomic: a process killed at
// any instant leaves either the old or the new value of each entry.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) const { return Get(key).has_value(); }
    // Waits until every write so far has reached storage; false when one of them failed.
    virtual bool Flush() { return true; }

    std::string GetString(const std::string& key, const std::string& fallback = "") const
    {
        auto v = Get(key);
        return v ? *v : fallback;
    }
    void SetString(const std::string& key, const std::string& value) { Set(key, value); }
    void DeleteKey(const std::string& key) { Delete(key); }
};

// Preferences held in memory, for tests and for a process that has no profile folder.
class MemoryPreferences final : public Preferences {
public:
    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Delete(const std::string& key) override;
    const std::map<std::string, std::string>& Entries() const { return entries; }

private:
    std::map<std::string, std::string> entries;
};

struct sqlite3;

// Preferences in an SQLite file (WAL journal, synchronous writes), one row per entry.
class SqlitePreferences final : public Preferences {
public:
    // Opens or creates the file. On failure the object stays usable in memory only and
    // Error() says why; nothing is lost that was already on disk.
    explicit SqlitePreferences(const std::string& path);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Delete(const std::string& key) override;

    bool IsOpen() const { return db != nullptr; }
    const std::string& Error() const { return error; }
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string error;
    sqlite3* db { nullptr };
    // Read-through cache: the file is the truth, the cache saves a query per read.
    mutable std::map<std::string, std::optional<std::string>> cache;
    MemoryPreferences fallback;
};
