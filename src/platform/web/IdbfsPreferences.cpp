/*
 * Wraps an inner store so that a change goes first to the journal, then to the inner store, and
 * then out with a flush of the folder. Get reads the inner store alone, which suffices because the
 * constructor has already replayed the journal into it.
 */
#include "platform/web/IdbfsPreferences.h"

#include "platform/Log.h"
#include "platform/web/PersistentFolder.h"
#include "platform/web/WebJs.h"

namespace {
constexpr int OpSet = 1;
constexpr int OpDelete = 2;
}

IdbfsPreferences::IdbfsPreferences(std::unique_ptr<Preferences> store, std::string journalName)
    : inner(std::move(store))
    , journal(std::move(journalName))
{
    // The entries are read by index in the order of the journal, so a later change to the same key
    // wins. Part 0 returns the operation as a number, part 1 the key and part 2 the value.
    const int count = runedeep_journal_load(journal.c_str());
    for (int i = 0; i < count; ++i) {
        const int op = runedeep_journal_entry(i, 0, nullptr, 0);
        const std::string key
            = WebJs::Text([i](char* buf, int size) { return runedeep_journal_entry(i, 1, buf, size); });
        if (op == OpSet) {
            inner->Set(key,
                WebJs::Text([i](char* buf, int size) { return runedeep_journal_entry(i, 2, buf, size); }));
        } else if (op == OpDelete) {
            inner->Delete(key);
        } else {
            Log::Error(
                "IdbfsPreferences: the journal entry for '{}' is damaged; it is skipped", key.substr(0, 100));
            continue;
        }
        ++replayed;
    }
    // Replayed changes are so far only in the inner store's file, so they need a flush of their
    // own.
    if (replayed > 0) {
        Log::Info("IdbfsPreferences: took over {} change(s) that the last page saved but had not flushed",
            replayed);
        PersistentFolder::Flush();
    }
}

std::optional<std::string> IdbfsPreferences::Get(const std::string& key) const
{
    return inner->Get(key);
}

void IdbfsPreferences::Set(const std::string& key, const std::string& value)
{
    Journal(OpSet, key, value);
    inner->Set(key, value);
    PersistentFolder::Flush();
}

void IdbfsPreferences::Delete(const std::string& key)
{
    Journal(OpDelete, key, {});
    inner->Delete(key);
    PersistentFolder::Flush();
}

void IdbfsPreferences::Journal(int op, const std::string& key, const std::string& value)
{
    // A failed journal entry is logged but does not stop the change: Set and Delete still go on to
    // the inner store and the flush.
    if (!runedeep_journal_add(journal.c_str(), op, key.c_str(), value.data(), static_cast<int>(value.size())))
        Log::Error("IdbfsPreferences: {}; '{}' is safe only once the flush ends", PersistentFolder::Error(),
            key.substr(0, 100));
}
