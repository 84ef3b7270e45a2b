#pragma once

#include <functional>
#include <vector>

// A list of listeners, as a button's click or a slider's change carries. Listeners added while
// the event runs are called from the next Invoke on.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener l) { listeners.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return listeners.size(); }
    void Invoke(Args... args)
    {
        auto copy = listeners;
        for (auto& l : copy)
            l(args...);
    }

private:
    std::vector<Listener> listeners;
};
