#pragma once

#include "platform/Preferences.h"

#include <memory>
#include <string>

// The preferences of the browser build: an inner store (the SQLite file inside the
// PersistentFolder) whose every change is also written at once to a journal in localStorage and
// then flushed to IndexedDB. The flush is asynchronous; the journal, which the browser keeps as
// soon as the call returns, covers a tab closed before the flush commits, and is replayed over
// the file at the next start.
class IdbfsPreferences final : public Preferences {
public:
    // Open `inner` inside the folder once it is Ready. `journal` names this store's entries in
    // localStorage. Replays what an earlier page saved but could not flush.
    explicit IdbfsPreferences(std::unique_ptr<Preferences> inner, std::string journal = "prefs");

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Delete(const std::string& key) override;

    // Entries the constructor took over from the journal.
    int Replayed() const { return replayed; }

private:
    void Journal(int op, const std::string& key, const std::string& value);

    std::unique_ptr<Preferences> inner;
    std::string journal;
    int replayed { 0 };
};
