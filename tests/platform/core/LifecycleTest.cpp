/*
 * The tests fix the order in which a scene calls its behaviours and how its clock advances. Tracer
 * behaviours write each callback to a shared log, which the tests clear between steps and compare
 * with the exact sequence expected. Activation callbacks run at once, Start waits for the next
 * tick, and destruction waits for the end of the frame. The Time tests check how scaled, unscaled,
 * fixed and smoothed time part ways.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tv {
namespace {

// Points at the running fixture's log and is null outside it, when Note drops its text. A scene
// local to a test body is destroyed before TearDown clears the pointer, so whatever it logs on the
// way out still has a live log.
std::vector<std::string>* gLog = nullptr;

void Note(const std::string& s) {
    if (gLog) {
        gLog->push_back(s);
    }
}

struct Tracer : Behaviour {
    std::string tag = "t";
    void Awake() override { Note(tag + ".Awake"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override { Note(tag + ".Start"); }
    void Update() override { Note(tag + ".Update"); }
    void FixedUpdate() override { Note(tag + ".FixedUpdate"); }
    void LateUpdate() override { Note(tag + ".LateUpdate"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
};

struct UpdateOnly : Behaviour {
    void Update() override {}
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

TEST_F(Lifecycle, CallbacksRunInFrameOrder) {
    Scene scene;
    scene.SetRenderHook([](Scene&) { Note("render"); });
    GameObject* o = scene.CreateGameObject("o");
    o->AddComponent<Tracer>();
    EXPECT_EQ(log, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    log.clear();
    scene.Tick(0.02f); // exactly one fixed step
    EXPECT_EQ(log,
              (std::vector<std::string>{"t.Start", "t.FixedUpdate", "t.Update", "t.LateUpdate", "render"}));
    log.clear();
    // This leaves half a 0.02 s step pending. The 0.005 s tick below brings it to 0.015 s, still
    // too little, so FixedUpdate is missing from both expected lists.
    scene.Tick(0.01f); // no fixed step this frame
    EXPECT_EQ(log, (std::vector<std::string>{"t.Update", "t.LateUpdate", "render"}));
    log.clear();
    scene.Destroy(o);
    // The object still gets its whole last frame, render included, before OnDisable and OnDestroy.
    scene.Tick(0.005f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"t.Update", "t.LateUpdate", "render", "t.OnDisable", "t.OnDestroy"}));
}

TEST_F(Lifecycle, StartRunsOnceAfterSpawnerSetsFields) {
    struct Spawned : Behaviour {
        int speed = 0;
        int seenAtStart = -1;
        int starts = 0;
        void Start() override {
            seenAtStart = speed;
            ++starts;
        }
    };
    Scene scene;
    GameObject* templ = scene.CreateTemplate("t");
    templ->AddComponent<Spawned>();
    GameObject* copy = scene.Instantiate(*templ);
    auto* s = copy->GetComponent<Spawned>();
    // Start hasn't run yet, since Instantiate leaves it to the next tick, so it sees 5 and not the
    // default 0. Switching the object off and on afterwards must not run it again.
    s->speed = 5;
    scene.Tick(0.016f);
    copy->SetActive(false);
    copy->SetActive(true);
    scene.Tick(0.016f);
    EXPECT_EQ(s->seenAtStart, 5);
    EXPECT_EQ(s->starts, 1);
}

TEST_F(Lifecycle, ActivationRunsOnEnableAtOnceAndDisabledComponentsWait) {
    Scene scene;
    GameObject* parent = scene.CreateGameObject("p");
    GameObject* child = scene.CreateGameObject("c", &parent->transform());
    parent->SetActive(false);
    auto* t = child->AddComponent<Tracer>();
    // The tag is set while the parent is still inactive, because Awake already logs it.
    t->tag = "c";
    EXPECT_TRUE(log.empty()); // inactive in hierarchy: not even Awake
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    log.clear();
    t->SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
    log.clear();
    // The two ticks here add up to 0.01 s, less than one fixed step, so no FixedUpdate appears in
    // the log.
    scene.Tick(0.005f);
    EXPECT_TRUE(log.empty()); // disabled before Start: neither Start nor Update
    t->SetEnabled(true);
    scene.Tick(0.005f);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyAndSpawnDuringUpdateAreSafe) {
    struct Destroyer : Behaviour {
        std::vector<GameObject*>* victims = nullptr;
        const GameObject* templ = nullptr;
        int updates = 0;
        void Update() override {
            ++updates;
            // Each of the five destroyers marks all five objects, so an object is destroyed five
            // times over in one frame and must still be removed just once. Find must still return
            // it until the frame ends.
            for (GameObject* v : *victims) {
                Destroy(v); // destroys itself too: all stay until end of frame
                EXPECT_EQ(v->scene().Find(v->name()), v);
            }
            // The copy has an Update of its own, so it joins the update phase while the scene is
            // running that phase.
            gameObject()->scene().Instantiate(*templ);
        }
    };
    Scene scene;
    GameObject* templ = scene.CreateTemplate("spawn");
    templ->AddComponent<UpdateOnly>();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(scene.CreateGameObject("o" + std::to_string(i)));
    }
    for (GameObject* o : objects) {
        auto* d = o->AddComponent<Destroyer>();
        d->victims = &objects;
        d->templ = templ;
    }
    scene.Tick(0.016f);
    // Every destroyer ran once, the spawned copies survive, the destroyed are gone.
    EXPECT_EQ(scene.objectCount(), 1u + 5u);
    for (const auto* root : scene.roots()) {
        EXPECT_EQ(root->name(), "spawn(Clone)");
    }
}

// The mask is worked out from the type alone. Tracer also overrides Awake, Start and others, yet
// only the three per-frame callbacks set bits.
TEST_F(Lifecycle, OnlyOverriddenCallbacksJoinPhaseLists) {
    EXPECT_EQ(detail::CallbackMaskOf<UpdateOnly>(), kCallbackUpdate);
    EXPECT_EQ(detail::CallbackMaskOf<Tracer>(), kCallbackUpdate | kCallbackFixedUpdate | kCallbackLateUpdate);
}

TEST_F(Lifecycle, ApplicationPauseReachesLiveBehaviours) {
    struct Pausable : Behaviour {
        std::vector<bool> seen;
        void OnApplicationPause(bool paused) override { seen.push_back(paused); }
    };
    Scene scene;
    auto* live = scene.CreateGameObject("a")->AddComponent<Pausable>();
    GameObject* off = scene.CreateGameObject("b");
    auto* parked = off->AddComponent<Pausable>();
    // The object is switched off before the pause, so its behaviour hears of neither the pause nor
    // the resume.
    off->SetActive(false);
    scene.SetApplicationPaused(true);
    scene.SetApplicationPaused(false);
    EXPECT_EQ(live->seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(parked->seen.empty());
}

TEST(Time, ScaleZeroFreezesScaledTimeOnly) {
    Scene scene;
    scene.Tick(0.1f);
    Time::SetTimeScale(0.0f);
    // Only the difference from this count is checked, so the steps run by the first tick don't
    // matter.
    int fixedBefore = static_cast<int>(scene.fixedStepCount());
    for (int i = 0; i < 10; ++i) {
        scene.Tick(0.1f);
    }
    EXPECT_NEAR(Time::time(), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    // Eleven ticks of 0.1 s have passed in real time, while scaled time stopped after the first.
    EXPECT_NEAR(Time::unscaledTime(), 1.1f, 1e-5f);
    EXPECT_EQ(static_cast<int>(scene.fixedStepCount()), fixedBefore);
    Time::SetTimeScale(2.0f);
    scene.Tick(0.1f);
    EXPECT_NEAR(Time::deltaTime(), 0.2f, 1e-6f);
    // At double speed the 0.1 s frame is 0.2 s of scaled time, which is ten steps of 0.02 s.
    EXPECT_EQ(static_cast<int>(scene.fixedStepCount()), fixedBefore + 10);
}

TEST(Time, FixedStepReadsFixedDeltaAndSmoothTimeStaysSmoothed) {
    // deltaTime depends on where it is read: the fixed step inside FixedUpdate, the frame's own
    // length inside Update. A 0.05 s frame holds two whole fixed steps, and the probe keeps the
    // values of the last one.
    struct Probe : Behaviour {
        float fixedDelta = -1;
        float smoothInFixed = -1;
        float frameDelta = -1;
        void FixedUpdate() override {
            fixedDelta = Time::deltaTime();
            smoothInFixed = Time::smoothDeltaTime();
            EXPECT_TRUE(Time::inFixedTimeStep());
        }
        void Update() override { frameDelta = Time::deltaTime(); }
    };
    Scene scene;
    auto* p = scene.CreateGameObject("p")->AddComponent<Probe>();
    scene.Tick(0.05f);
    EXPECT_FLOAT_EQ(p->fixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(p->smoothInFixed, 0.05f);
    EXPECT_FLOAT_EQ(p->frameDelta, 0.05f);
    scene.Tick(0.01f);
    // The smoothed value moves from 0.05 towards the new 0.01 without reaching it in one frame.
    EXPECT_GT(Time::smoothDeltaTime(), 0.01f);
    EXPECT_LT(Time::smoothDeltaTime(), 0.05f);
    // A stalled frame is cut to the maximum frame time.
    scene.Tick(5.0f);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
}

} // namespace
} // namespace tv
