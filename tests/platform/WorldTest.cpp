/*
 * Checks the object world by stepping it frame by frame: component hooks, parent and child
 * activity, fixed steps, routines, timers, 2D triggers and collisions, and scene loading. Probe
 * components write their hooks to a shared journal, and tests compare that list or its last entry
 * with the expected order. Tick advances frames, at a sixtieth of a second unless told otherwise,
 * so frame counts in the tests stand for times. Creating, activating and starting a routine act at
 * once, while Start, Update and destruction wait for a Tick, which is why many checks come in
 * pairs around one.
 */
#include "platform/World.h"
#include "EngineTest.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Shared by the probes of a test, so entries from different objects keep their relative order. It
// outlives a single test and therefore has to be cleared in SetUp.
std::vector<std::string> journal;

// One-off hooks go to the journal as tag and hook name, and trigger hooks add the other object's
// name, as in "m.Enter.chest". Hooks that repeat from frame to frame are only counted, so they do
// not flood the journal and upset the checks on its last entry.
class Probe : public Component {
public:
    std::string tagName;
    explicit Probe(std::string t = "p")
        : tagName(std::move(t))
    {
    }
    void Awake() override { journal.push_back(tagName + ".Awake"); }
    void OnEnable() override { journal.push_back(tagName + ".OnEnable"); }
    void OnDisable() override { journal.push_back(tagName + ".OnDisable"); }
    void Start() override { journal.push_back(tagName + ".Start"); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDestroy() override { journal.push_back(tagName + ".OnDestroy"); }
    void OnTriggerEnter2D(Collider2D& o) override
    {
        journal.push_back(tagName + ".Enter." + o.gameObject()->name);
    }
    void OnTriggerStay2D(Collider2D&) override { ++stays; }
    void OnTriggerExit2D(Collider2D& o) override
    {
        journal.push_back(tagName + ".Exit." + o.gameObject()->name);
    }
    int updates { 0 };
    int fixedUpdates { 0 };
    int stays { 0 };
};

class WorldTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        journal.clear();
    }
};
}

TEST_F(WorldTest, LifecycleRunsInFrameOrder)
{
    GameObject* o = GameObject::Create("thing");
    auto* p = o->AddComponent<Probe>();
    EXPECT_EQ(journal, (std::vector<std::string> { "p.Awake", "p.OnEnable" }));
    EXPECT_EQ(p->updates, 0);

    // Awake and OnEnable already ran inside AddComponent because the object is active. Start waits
    // for the first frame, which also brings the first Update.
    Tick();
    EXPECT_EQ(journal.back(), "p.Start");
    EXPECT_EQ(p->updates, 1);

    Destroy(o);
    // The object can still be found after Destroy, so code later in the same frame may meet it.
    // The next Tick runs OnDestroy and removes it.
    EXPECT_EQ(GameObject::Find("thing"), o) << "destruction waits for the end of the frame";
    Tick();
    EXPECT_EQ(journal.back(), "p.OnDestroy");
    EXPECT_EQ(GameObject::Find("thing"), nullptr);
}

TEST_F(WorldTest, InactiveObjectWakesOnFirstActivation)
{
    GameObject* o = GameObject::Create("sleeper");
    o->SetActive(false);
    // Adding a component to an inactive object runs no hook at all, not even Awake. This lets
    // callers fill in fields before they activate the object.
    auto* p = o->AddComponent<Probe>();
    Tick(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(p->updates, 0);
    o->SetActive(true);
    Tick();
    EXPECT_EQ(journal, (std::vector<std::string> { "p.Awake", "p.OnEnable", "p.Start" }));
    o->SetActive(false);
    // OnDisable runs inside SetActive, with no Tick in between.
    EXPECT_EQ(journal.back(), "p.OnDisable");
}

TEST_F(WorldTest, ChildrenFollowParentActivityAndDestruction)
{
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Probe>("c");
    parent->transform().SetPosition(Vector3 { 10, 5 });
    // A local position is relative to the parent: (10, 5) + (1, 1) gives the world position (11,
    // 6).
    child->transform().SetLocalPosition({ 1, 1 });
    EXPECT_EQ(child->transform().position(), (Vector3 { 11, 6 }));
    EXPECT_EQ(parent->FindChild("child"), child);

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child keeps its own flag while the parent is off, so switching the parent on again
    // brings back the child's earlier state.
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    Destroy(parent);
    Tick();
    EXPECT_EQ(journal.back(), "c.OnDestroy");
    EXPECT_EQ(World::Get().ObjectCount(), 0u);
}

TEST_F(WorldTest, FixedStepsAccumulateScaledTime)
{
    GameObject* o = GameObject::Create("fixed");
    auto* p = o->AddComponent<Probe>();
    Tick(60, 1.f / 60.f); // one second: 50 fixed steps of 0.02 s
    // The tolerance of one step allows for rounding when sixtieths of a second are added up
    // against steps of 0.02 s.
    EXPECT_NEAR(p->fixedUpdates, 50, 1);
    Time::SetTimeScale(0);
    int before = p->fixedUpdates;
    Tick(60);
    EXPECT_EQ(p->fixedUpdates, before) << "a paused game takes no fixed steps";
}

namespace {
class RoutineHost : public Component {
public:
    std::vector<std::string> log;
    // Logs after each wait, so the last entry tells which wait the routine is held in. The waits
    // differ in their clock: scaled time, real time, frames, a condition and finally another
    // routine.
    Routine Waits()
    {
        log.push_back("begin");
        co_await Seconds { 1 };
        log.push_back("scaled");
        co_await RealSeconds { 1 };
        log.push_back("real");
        co_await NextFrame {};
        log.push_back("frame");
        co_await Until { [this] { return go; } };
        log.push_back("until");
        // Awaiting a routine holds this one until the inner one has finished, including the inner
        // one's own waits.
        co_await Child();
        log.push_back("after child");
    }
    Routine Child()
    {
        log.push_back("child");
        co_await Seconds { 0.5f };
        log.push_back("child done");
    }
    bool go { false };
};
}

TEST_F(WorldTest, RoutinesWaitOnTheirClocks)
{
    auto* h = GameObject::Create("host")->AddComponent<RoutineHost>();
    h->StartRoutine(h->Waits());
    EXPECT_EQ(h->log, (std::vector<std::string> { "begin" })) << "runs to its first wait at once";

    Time::SetTimeScale(0);
    Tick(120);
    EXPECT_EQ(h->log.size(), 1u) << "scaled wait stands still while paused";
    Time::SetTimeScale(1);
    // One second is 60 frames; the extra frame keeps rounding from leaving the wait just short.
    Tick(61);
    EXPECT_EQ(h->log.back(), "scaled");
    Time::SetTimeScale(0);
    // Sixty frames cover the real second, and the rest leave room for the NextFrame wait and
    // rounding. Scaled time is stopped here, so a RealSeconds wait on the wrong clock would never
    // end.
    Tick(63);
    EXPECT_EQ(h->log.back(), "frame") << "real time and frames go on during a pause";
    Time::SetTimeScale(1);
    Tick(10);
    EXPECT_EQ(h->log.back(), "frame");
    h->go = true;
    // One frame is enough to pass the condition, log "until" and run into Child up to its first
    // wait, so "child" is already the last entry.
    Tick(1);
    EXPECT_EQ(h->log.back(), "child");
    // Child waits half a second, which is 30 frames; 40 leave a margin.
    Tick(40);
    EXPECT_EQ(h->log.back(), "after child");
}

namespace {
class LocalWaiter : public Component {
public:
    int checks { 0 };
    bool finished { false };
    Routine Wait()
    {
        // Locals captured by reference across the suspension: the predicate lives on in the
        // routine's wait, and the sanitizer build catches a double destruction.
        std::string name(64, 'x');
        // The predicate counts its own calls and passes on the third, so it must run again from
        // frame to frame and stop once it has returned true.
        co_await Until { [&] { return ++checks >= 3 && name.size() == 64; } };
        // Reads the count without raising it, so the test can expect exactly 3 at the end.
        co_await Until { [this, &name] { return !name.empty() && checks > 0; } };
        finished = true;
    }
};
}

TEST_F(WorldTest, UntilKeepsItsPredicateAcrossTheWait)
{
    auto* w = GameObject::Create("waiter")->AddComponent<LocalWaiter>();
    w->StartRoutine(w->Wait());
    Tick(5);
    EXPECT_TRUE(w->finished);
    EXPECT_EQ(w->checks, 3);
}

TEST_F(WorldTest, RoutinesEndWithTheirObject)
{
    auto* h = GameObject::Create("host")->AddComponent<RoutineHost>();
    h->StartRoutine(h->Waits());
    EXPECT_EQ(World::Get().RoutineCount(), 1u);
    h->gameObject()->SetActive(false);
    Tick();
    EXPECT_EQ(World::Get().RoutineCount(), 0u) << "deactivation ends routines";

    auto* h2 = GameObject::Create("host2")->AddComponent<RoutineHost>();
    h2->StartRoutine(h2->Waits());
    Destroy(h2->gameObject());
    // Well past the first one-second wait, so a routine that outlived its object would have been
    // due to resume by now.
    Tick(200);
    EXPECT_EQ(World::Get().RoutineCount(), 0u);
}

TEST_F(WorldTest, TimersFireOnScheduleAndDieWithOwner)
{
    auto* p = GameObject::Create("timer")->AddComponent<Probe>();
    int once = 0, repeated = 0;
    p->Invoke([&] { ++once; }, 1.0f);
    p->InvokeRepeating([&] { ++repeated; }, 3.0f, 6.0f);
    // The next repeat would come at 21 s, just outside this span. The ten seconds run after the
    // destruction cover 21 and 27, so a timer that survived its owner would raise the count.
    Tick(60 * 20 + 2); // a little over 20 s: at 3, 9, 15
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    Destroy(p->gameObject());
    Tick(60 * 10);
    EXPECT_EQ(repeated, 3);
}

TEST_F(WorldTest, TriggersReportEnterStayExitToBothSides)
{
    GameObject* mover = GameObject::Create("mover");
    auto* body = mover->AddComponent<Rigidbody2D>();
    mover->AddComponent<CircleCollider2D>()->radius = 0.5f;
    mover->AddComponent<Probe>("m");
    GameObject* chest = GameObject::Create("chest");
    chest->transform().SetPosition(Vector3 { 3, 0 });
    chest->AddComponent<BoxCollider2D>()->isTrigger = true;
    auto* cp = chest->AddComponent<Probe>("c");
    // Lets the Start hooks run first, so that after the clear the journal holds nothing but
    // trigger entries.
    Tick();
    journal.clear();

    body->velocity = { 5, 0 };
    TickUntil([&] { return !journal.empty(); }, 2);
    EXPECT_EQ(journal, (std::vector<std::string> { "m.Enter.chest", "c.Enter.mover" }));
    // Stopping the body keeps it overlapping the chest for the next frames, which is what produces
    // the stay calls.
    body->velocity = {};
    Tick(10);
    EXPECT_GT(cp->stays, 0);

    journal.clear();
    Destroy(mover);
    Tick();
    // Searches instead of comparing the whole journal, because the mover's own probe also writes
    // entries while it is destroyed.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.Exit.mover"), journal.end())
        << "a destroyed collider reports its exits";
}

TEST_F(WorldTest, SolidWallsBlockBodiesButNotKinematicOnes)
{
    // Seven walls one unit apart form a column from y = -3 to 3, so the hero cannot simply pass
    // above or below a single wall.
    for (int y = -3; y <= 3; ++y) {
        GameObject* wall = GameObject::Create("wall");
        wall->transform().SetPosition(Vector3 { 2, static_cast<float>(y) });
        wall->AddComponent<BoxCollider2D>();
    }
    auto make = [](bool kinematic) {
        GameObject* o = GameObject::Create(kinematic ? "ghost" : "hero");
        auto* b = o->AddComponent<Rigidbody2D>();
        b->isKinematic = kinematic;
        b->velocity = { 4, 0 };
        o->AddComponent<BoxCollider2D>()->size = { 0.8f, 0.8f };
        return o;
    };
    GameObject* hero = make(false);
    GameObject* ghost = make(true);
    // Two seconds at 4 units per second would take an unhindered body to x = 8. The ghost must get
    // past 5, while the hero's centre must stay in front of the walls at x = 2.
    Tick(120);
    EXPECT_LE(hero->transform().position().x, 1.5f + 1e-3f);
    EXPECT_GT(ghost->transform().position().x, 5.f);
}

TEST_F(WorldTest, MovedStaticColliderIsFoundWhereItIsNow)
{
    GameObject* chest = GameObject::Create("chest");
    chest->AddComponent<BoxCollider2D>()->isTrigger = true;
    Tick();
    // No Tick follows the move, so the queries below must use the collider's current position and
    // not the one from the last physics step.
    chest->transform().SetPosition(Vector3 { 10, 10 });
    EXPECT_EQ(Physics2D::Get().OverlapPoint({ 0, 0 }), nullptr);
    EXPECT_NE(Physics2D::Get().OverlapPoint({ 10, 10 }), nullptr);
    EXPECT_EQ(Physics2D::Get().OverlapCircleAll({ 10.9f, 10 }, 0.5f).size(), 1u);
}

TEST_F(WorldTest, AsyncSceneLoadHoldsUntilAllowed)
{
    int built = 0;
    SceneManager::Register("Next", [&] {
        ++built;
        GameObject::Create("in next");
    });
    GameObject* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    GameObject::Create("old");

    auto op = SceneManager::LoadSceneAsync("Next");
    // Holds the load before the switch: progress stops at 0.9 and the scene's builder does not
    // run, however many frames pass.
    op->allowSceneActivation = false;
    Tick(30);
    EXPECT_EQ(built, 0);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    op->allowSceneActivation = true;
    // A single frame finishes the switch: it drops "old", runs the builder once and keeps the
    // object marked with DontDestroyOnLoad.
    Tick();
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
    EXPECT_EQ(GameObject::Find("old"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("in next"), nullptr);
}

TEST_F(WorldTest, RestartDropsObjectsWithoutTheirHooks)
{
    GameObject::Create("a")->AddComponent<Probe>();
    Tick();
    // Removes the entries from creation and Start, so that anything in the journal afterwards
    // could only come from the restart. Unlike Destroy, Restart must not call OnDisable or
    // OnDestroy.
    journal.clear();
    Restart();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(World::Get().ObjectCount(), 0u);
    EXPECT_EQ(Time::frameCount(), 0);
}
