#pragma once

#include "platform/Component.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

// The one way a folder tells the folders above it that something happened without including
// them: it publishes a small record (declared in its own folder's events header, such as
// combat/CombatEvents.h) and whoever above cares subscribes to that record's type. Publish calls
// every subscriber of the type at once, in the order they subscribed, before it returns, so an
// event changes nothing about when things happen.
//
// A subscription belongs either to a component and ends with it (a destroyed component hears
// nothing more), or it is a standing one of the installed game: InstallContent makes those once
// per process, like the scenes, and they are kept through a restart. A restart (ProcessState)
// drops the components' subscriptions with their components.
//
// Asks that need an answer do not go through here: the lower folder declares an interface that
// the higher one implements and installs (core/CloudUploader.h, combat/BattleStage.h).
class Events {
public:
    template <class E> static void Subscribe(Component& owner, std::function<void(const E&)> handler)
    {
        Add(typeid(E), &owner, Erase<E>(std::move(handler)));
    }

    template <class E> static void SubscribeStanding(std::function<void(const E&)> handler)
    {
        Add(typeid(E), nullptr, Erase<E>(std::move(handler)));
    }

    template <class E> static void Publish(const E& event) { Dispatch(typeid(E), &event); }

private:
    using Handler = std::function<void(const void*)>;

    template <class E> static Handler Erase(std::function<void(const E&)> handler)
    {
        return [handler = std::move(handler)](const void* event) { handler(*static_cast<const E*>(event)); };
    }

    static void Add(std::type_index type, Component* owner, Handler handler);
    static void Dispatch(std::type_index type, const void* event);
};
