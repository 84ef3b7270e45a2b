/*
 * Hands each call to the JavaScript side, which holds the folder's state. Flush returns no result,
 * so callers learn how it went from Busy, Flushes and Error.
 */
#include "platform/web/PersistentFolder.h"

#include "platform/web/WebJs.h"

void PersistentFolder::Mount(const std::string& path)
{
    runedeep_persist_mount(path.c_str());
}

PersistentFolder::State PersistentFolder::state()
{
    switch (runedeep_persist_state()) {
    case 1:
        return State::Ready;
    case 2:
        return State::Failed;
    case 3:
        return State::Loading;
    // Any number not listed above counts as Unmounted.
    default:
        return State::Unmounted;
    }
}

std::string PersistentFolder::Error()
{
    return WebJs::Text([](char* buf, int size) { return runedeep_persist_error(buf, size); });
}

void PersistentFolder::Flush()
{
    runedeep_persist_flush();
}

bool PersistentFolder::Busy()
{
    return runedeep_persist_busy() != 0;
}

int PersistentFolder::Flushes()
{
    return runedeep_persist_flushes();
}
