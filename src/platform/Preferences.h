#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the preferences found wrong with their file when they opened it: the file was moved
// aside whole and what could be read from it went into a new one.
struct PreferencesDamage {
    // What the storage said about the file ("database disk image is malformed").
    std::string reason;
    // Where the damaged file is now; empty when it could not be moved.
    std::string setAsideAs;
    // Keys read back from the damaged file, in the order they were written to the new one.
    std::vector<std::string> recovered;
    // Keys the damaged file still names but whose values could not be read.
    std::vector<std::string> lost;

    bool Recovered(const std::string& key) const;
};

// The device's key/value store of string values: the encrypted "profile", the account entries
// and a few keys kept beside the profile. Reads see every write at once; a write reaches storage
// moments later (Flush waits for it), atomically: a process killed at any instant leaves either
// the old or the new value of each entry, and the entries on storage are always those of one
// moment of the writes (a later write never lands without the earlier ones).
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) const { return Get(key).has_value(); }
    // The same as Set, for a large value the caller has no more use for.
    virtual void Store(const std::string& key, std::string value) { Set(key, value); }
    // Waits until every write so far has reached storage; false when one of them failed.
    virtual bool Flush() { return true; }
    // Why the latest writes are not on storage, in words a player understands ("the disk is
    // full"); empty while every write has reached storage or is on its way there. A failed write
    // is kept and tried again with the next one.
    virtual std::string WriteProblem() const { return {}; }
    // What was wrong with the storage when it was opened; null when nothing was.
    virtual const PreferencesDamage* Damage() const { return nullptr; }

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

// Preferences in an SQLite file (WAL journal, synchronous writes), one row per entry. The
// entries are read whole when the file is opened and kept in memory; writes go to the file in
// the background, so that a save never waits for the disk: a writer thread takes the newest
// value of each changed entry and commits them in one transaction. The web build, which has no
// threads, writes on the caller's thread instead.
class SqlitePreferences final : public Preferences {
public:
    enum class Writes { Background, OnCaller };
#ifdef __EMSCRIPTEN__
    static constexpr Writes DefaultWrites = Writes::OnCaller;
#else
    static constexpr Writes DefaultWrites = Writes::Background;
#endif

    // Opens or creates the file. A file that cannot be read is moved aside whole (with its
    // journal) as "<file>.damaged-<time>", what can be read from it goes into a new file and
    // Damage() tells what happened. When the file cannot be opened at all, the object stays
    // usable in memory only and Error() says why; nothing is lost that was already on disk.
    explicit SqlitePreferences(const std::string& path, Writes writes = DefaultWrites);
    // Waits for the last write.
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Store(const std::string& key, std::string value) override;
    void Delete(const std::string& key) override;
    bool Flush() override;
    std::string WriteProblem() const override;
    const PreferencesDamage* Damage() const override
    {
        return damage ? &*damage : nullptr;
    }

    bool IsOpen() const
    {
        return opened;
    }
    const std::string& Error() const
    {
        return error;
    }
    const std::string& Path() const
    {
        return path;
    }

    // A preferences file read without changing anything in its folder, for tools: a file on a
    // read-only mount reads, and a damaged one is reported, not repaired.
    struct FileContents {
        enum class State { Read, Missing, Damaged, Unreadable };
        State state { State::Missing };
        std::map<std::string, std::string> entries;
        std::string error;
    };
    static FileContents ReadFile(const std::string& path);

    // Bytes the journal may keep after a save before it is cut back, so that space freed on a
    // full disk becomes usable again.
    static constexpr long long JournalLimit = 256 * 1024;

    class Writer;

private:
    void SetAsideAndRecover(const std::string& reason, Writes writes);
    void Submit(const std::string& key, std::shared_ptr<const std::string> value);

    std::string path;
    std::string error;
    bool opened { false };
    std::optional<PreferencesDamage> damage;
    // Why nothing can be written at all (a damaged file that cannot be moved aside).
    std::string stuck;
    std::map<std::string, std::shared_ptr<const std::string>> entries;
    std::unique_ptr<Writer> writer;
};
