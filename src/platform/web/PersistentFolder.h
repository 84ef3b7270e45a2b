#pragma once

#include <string>

// A folder of the browser's file system kept in IndexedDB (IDBFS). Mounting reads it back from
// IndexedDB, which takes a moment: the boot waits until State() leaves Loading before it opens
// anything inside. Flush writes it out again; it runs in the background, one at a time.
class PersistentFolder {
public:
    enum class State { Unmounted, Loading, Ready, Failed };

    static void Mount(const std::string& path);
    static State state();
    // Why mounting or the last flush failed; empty when nothing did.
    static std::string Error();
    static void Flush();
    // True while a flush runs or waits to run.
    static bool Busy();
    // Flushes that have committed since the page started.
    static int Flushes();
};
