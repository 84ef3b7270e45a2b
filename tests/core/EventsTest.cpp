// The event channel: who hears an event, in which order, and for how long.
#include "EngineTest.h"

#include "core/Events.h"

#include "platform/Component.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Ping {
    int value;
};
struct Other { };

class Listener : public Component { };

class EventsTest : public EngineTest {
protected:
    Listener* MakeListener(const std::string& name)
    {
        return GameObject::Create(name)->AddComponent<Listener>();
    }
    std::vector<std::string> heard;
};
}

TEST_F(EventsTest, SubscribersHearTheirTypeInTheOrderTheySubscribed)
{
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    Events::Subscribe<Ping>(*a, [this](const Ping& p) { heard.push_back("A" + std::to_string(p.value)); });
    Events::Subscribe<Ping>(*b, [this](const Ping& p) { heard.push_back("B" + std::to_string(p.value)); });
    Events::Subscribe<Other>(*a, [this](const Other&) { heard.push_back("other"); });
    Events::Publish(Ping { 7 });
    EXPECT_EQ(heard, (std::vector<std::string> { "A7", "B7" }));
    heard.clear();
    Events::Publish(Other {});
    EXPECT_EQ(heard, std::vector<std::string> { "other" });
}

TEST_F(EventsTest, ADestroyedComponentHearsNothingMore)
{
    Listener* a = MakeListener("A");
    Events::Subscribe<Ping>(*a, [this](const Ping&) { heard.push_back("A"); });
    Destroy(a->gameObject());
    // Until the end of the frame the object is only marked; it is gone after it.
    Tick();
    Events::Publish(Ping { 1 });
    EXPECT_TRUE(heard.empty());
}

// Ended subscriptions are swept now and then rather than on every subscribe; through many
// sweeps the live subscribers keep their order and the ended ones stay silent.
TEST_F(EventsTest, ManySubscribersComingAndGoingKeepTheirOrder)
{
    std::vector<std::string> expected;
    for (int wave = 0; wave < 4; ++wave) {
        std::vector<Listener*> made;
        for (int i = 0; i < 50; ++i) {
            const std::string name = std::to_string(wave) + "." + std::to_string(i);
            Listener* l = MakeListener(name);
            Events::Subscribe<Ping>(*l, [this, name](const Ping&) { heard.push_back(name); });
            made.push_back(l);
        }
        for (int i = 0; i < 50; ++i) {
            if (i % 3 == 0)
                Destroy(made[static_cast<size_t>(i)]->gameObject());
            else
                expected.push_back(std::to_string(wave) + "." + std::to_string(i));
        }
        Tick();
    }
    Events::Publish(Ping { 1 });
    EXPECT_EQ(heard, expected);
}

TEST_F(EventsTest, AHandlerMaySubscribeOrDestroyWhileAnEventIsDelivered)
{
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    Events::Subscribe<Ping>(*a, [this, b](const Ping&) {
        heard.push_back("A");
        Events::Subscribe<Ping>(*b, [this](const Ping&) { heard.push_back("late"); });
    });
    Events::Publish(Ping { 1 });
    EXPECT_EQ(heard, std::vector<std::string> { "A" })
        << "a subscription made during delivery waits for the next event";
    heard.clear();
    Events::Publish(Ping { 2 });
    EXPECT_EQ(heard, (std::vector<std::string> { "A", "late" }));
}

TEST_F(EventsTest, ARestartDropsTheComponentsSubscriptionsAndKeepsTheStandingOnes)
{
    Listener* a = MakeListener("A");
    Events::Subscribe<Other>(*a, [this](const Other&) { heard.push_back("component"); });
    // A standing subscription lasts for the process; this one records into a count of its own,
    // since the test object does not outlive the test.
    static int standing = 0;
    standing = 0;
    static bool subscribed = false;
    if (!subscribed) {
        Events::SubscribeStanding<Other>([](const Other&) { ++standing; });
        subscribed = true;
    }
    Restart();
    Events::Publish(Other {});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(standing, 1);
}
