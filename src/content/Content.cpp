/*
 * Keeps the registered installers and the names already run. Add only stores an entry; Install
 * sorts them and runs those whose name is new, so of two entries sharing a name only the first in
 * order runs.
 */
#include "content/Content.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {
struct Entry {
    int order;
    std::string name;
    std::function<void()> installer;
};

struct ContentState {
    std::vector<Entry> entries;
    std::set<std::string> installed;
};

// A local static is built on first use, so initialisers in other source files can call Add
// whatever order they run in.
ContentState& State()
{
    static ContentState state;
    return state;
}
}

bool Content::Add(int order, const std::string& name, std::function<void()> installer)
{
    State().entries.push_back({ order, name, std::move(installer) });
    return true;
}

void Content::Install()
{
    auto& s = State();
    std::stable_sort(s.entries.begin(), s.entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    // Content is code: it is installed once and survives process restarts, like the scene list.
    for (auto& e : s.entries) {
        if (s.installed.count(e.name))
            continue;
        s.installed.insert(e.name);
        e.installer();
    }
}

bool Content::Installed(const std::string& name) { return State().installed.count(name) > 0; }
