#include "core/Events.h"

#include "platform/ProcessState.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {
struct Subscription {
    // Empty for a standing subscription.
    std::weak_ptr<Component> owner;
    bool standing { false };
    std::function<void(const void*)> handler;

    bool Live() const
    {
        if (standing)
            return true;
        auto o = owner.lock();
        return o && !o->destroyed();
    }
};

struct Subscribers {
    std::vector<Subscription> list;
    // How many were left by the last sweep of ended subscriptions. A sweep runs when the list
    // has grown to twice that, so a stage whose every unit subscribes costs a sweep now and then
    // instead of a walk over every earlier subscriber for each new one.
    size_t keptBySweep { 0 };

    void Sweep()
    {
        std::erase_if(list, [](const Subscription& old) { return !old.Live(); });
        keptBySweep = list.size();
    }
};

struct Channel {
    std::unordered_map<std::type_index, Subscribers> subscriptions;
};

Channel& State()
{
    static Channel channel;
    return channel;
}

// The components of the old process are gone; only the installed game's standing subscriptions
// carry over, as the scenes do.
const bool registered = ProcessState::Register("Events", [] {
    for (auto& [type, subscribers] : State().subscriptions) {
        std::erase_if(subscribers.list, [](const Subscription& s) { return !s.standing; });
        subscribers.keptBySweep = subscribers.list.size();
    }
});
}

void Events::Add(std::type_index type, Component* owner, Handler handler)
{
    Subscription s;
    s.standing = owner == nullptr;
    if (owner)
        s.owner = owner->weak_from_this();
    s.handler = std::move(handler);
    Subscribers& subscribers = State().subscriptions[type];
    constexpr size_t kFewest = 16;
    if (subscribers.list.size() >= 2 * std::max(subscribers.keptBySweep, kFewest))
        subscribers.Sweep();
    subscribers.list.push_back(std::move(s));
}

void Events::Dispatch(std::type_index type, const void* event)
{
    auto found = State().subscriptions.find(type);
    if (found == State().subscriptions.end())
        return;
    // A copy: a handler may subscribe, or destroy a subscriber, while the event is delivered.
    const std::vector<Subscription> list = found->second.list;
    for (const Subscription& s : list)
        if (s.Live())
            s.handler(event);
}
