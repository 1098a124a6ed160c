/*
 * These tests drive a scene frame by frame and check when deferred work runs: calls scheduled by
 * name with Invoke, and coroutines that the scene resumes after each wait. Behaviours append to a
 * list as their steps run, and the tests compare that list after a known number of frames. Pending
 * work belongs to the object that started it, so several tests deactivate or destroy the owner and
 * expect the scene's counts to fall to zero.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tv {
namespace {

// One frame is as long as the 0.02 s fixed step, so five frames make 0.1 s and each frame has room
// for one fixed update.
constexpr float kFrame = 0.02f;

struct Timer : Behaviour {
    std::vector<std::string> fired;
    std::vector<float> firedAt;
    // Invoke finds its target by string, so a method has to be registered under that name before
    // it can be scheduled.
    Timer() {
        RegisterInvokable("Ping", &Timer::Ping);
        RegisterInvokable("Pong", &Timer::Pong);
    }
    void Ping() { Record("Ping"); }
    void Pong() { Record("Pong"); }
    void Record(const std::string& what) {
        fired.push_back(what);
        firedAt.push_back(Time::time());
    }
};

void RunFrames(Scene& scene, int n) {
    for (int i = 0; i < n; ++i) {
        scene.Tick(kFrame);
    }
}

TEST(Invoke, FiresAfterItsDelayAndCancelStopsIt) {
    Scene scene;
    auto* t = scene.CreateGameObject("t")->AddComponent<Timer>();
    t->Invoke("Ping", 0.1f);
    t->Invoke("Pong", 0.1f);
    EXPECT_TRUE(t->IsInvoking("Ping"));
    // Four frames reach 0.08 s, short of the 0.1 s delay. Pong is cancelled here while still
    // pending, and the fifth frame reaches 0.1 s and fires Ping alone.
    RunFrames(scene, 4);
    EXPECT_TRUE(t->fired.empty());
    t->CancelInvoke("Pong");
    EXPECT_FALSE(t->IsInvoking("Pong"));
    RunFrames(scene, 1);
    EXPECT_EQ(t->fired, std::vector<std::string>{"Ping"});
    EXPECT_NEAR(t->firedAt[0], 0.1f, 1e-5f);
    EXPECT_FALSE(t->IsInvoking());
    // Ten more frames show that Invoke fires once and doesn't repeat.
    RunFrames(scene, 10);
    EXPECT_EQ(t->fired.size(), 1u);
}

TEST(Invoke, CallsDueTogetherRunInScheduleOrderAndZeroDelayWaitsAFrame) {
    Scene scene;
    auto* t = scene.CreateGameObject("t")->AddComponent<Timer>();
    t->Invoke("Pong", 0.06f);
    RunFrames(scene, 1);
    // One frame has passed, so this falls due at 0.02 + 0.04 = 0.06 s, the same as Pong. Ping was
    // registered first and has the shorter delay, so only the order of scheduling can put Pong
    // ahead.
    t->Invoke("Ping", 0.04f); // due at the same time as Pong, scheduled later
    RunFrames(scene, 2);
    EXPECT_EQ(t->fired, (std::vector<std::string>{"Pong", "Ping"}));
    t->Invoke("Ping", 0.0f);
    EXPECT_EQ(t->fired.size(), 2u);
    RunFrames(scene, 1);
    EXPECT_EQ(t->fired.size(), 3u);
}

TEST(Invoke, UnknownNameIsAnErrorAndDestroyedOwnerNeverRuns) {
    Scene scene;
    GameObject* o = scene.CreateGameObject("t");
    auto* t = o->AddComponent<Timer>();
    // An unregistered name schedules nothing. The later Ping is valid, but its owner is destroyed
    // before the 0.1 s are up, and the entry has to leave the pending list as well.
    t->Invoke("Nope", 0.0f);
    EXPECT_FALSE(t->IsInvoking());
    t->Invoke("Ping", 0.1f);
    scene.Destroy(o);
    RunFrames(scene, 10);
    EXPECT_EQ(scene.pendingInvokeCount(), 0u);
}

// Each step is logged after the wait before it, so the length of the list tells how far the
// sequence has come.
struct Sequencer : Behaviour {
    std::vector<std::string> steps;
    Coroutine Waits() {
        steps.push_back("begin");
        co_await WaitForSeconds{0.1f};
        // Adding 0.5 before the cast rounds to the nearest millisecond; a float time just under
        // 0.1 s would otherwise be cut to 99.
        steps.push_back("seconds@" + std::to_string(static_cast<int>(Time::time() * 1000 + 0.5f)));
        co_await NextFrame{};
        steps.push_back("frame@" + std::to_string(Time::frameCount()));
        co_await WaitForFixedUpdate{};
        steps.push_back(Time::inFixedTimeStep() ? "fixed" : "not-fixed");
        co_await WaitForSecondsRealtime{0.04f};
        steps.push_back("realtime");
    }
    Coroutine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await NextFrame{};
        }
    }
};

TEST(Sequence, EachWaitResumesAtTheRightTime) {
    Scene scene;
    auto* s = scene.CreateGameObject("s")->AddComponent<Sequencer>();
    s->StartCoroutine(s->Waits());
    EXPECT_EQ(s->steps, std::vector<std::string>{"begin"}); // runs synchronously to its first wait
    // Frame 5 ends the 0.1 s wait, frame 6 the next-frame wait and frame 7 the fixed-update wait.
    // The real-time wait of 0.04 s starts in frame 7 and so needs frames 8 and 9.
    RunFrames(scene, 5);
    ASSERT_EQ(s->steps.size(), 2u);
    EXPECT_EQ(s->steps[1], "seconds@100");
    RunFrames(scene, 1);
    EXPECT_EQ(s->steps[2], "frame@6");
    RunFrames(scene, 1);
    EXPECT_EQ(s->steps[3], "fixed");
    Time::SetTimeScale(0.0f); // real-time waits go on while scaled time stands
    RunFrames(scene, 1);
    EXPECT_EQ(s->steps.size(), 4u);
    RunFrames(scene, 1);
    EXPECT_EQ(s->steps.back(), "realtime");
    EXPECT_EQ(scene.runningSequenceCount(), 0u);
}

TEST(Sequence, StopsWithItsOwnerAndByHandle) {
    Scene scene;
    GameObject* o = scene.CreateGameObject("s");
    auto* s = o->AddComponent<Sequencer>();
    CoroutineRef ref = s->StartCoroutine(s->Forever());
    RunFrames(scene, 2);
    // One tick comes from StartCoroutine itself, which runs to the first wait, and one from each
    // of the two frames. The count stays at 3 after reactivation because a stopped sequence isn't
    // started again.
    EXPECT_EQ(s->steps.size(), 3u);
    o->SetActive(false); // deactivating the object stops its sequences
    EXPECT_FALSE(scene.IsRunning(ref));
    o->SetActive(true);
    RunFrames(scene, 2);
    EXPECT_EQ(s->steps.size(), 3u);

    ref = s->StartCoroutine(s->Forever());
    s->SetEnabled(false); // disabling the behaviour alone does not
    RunFrames(scene, 1);
    EXPECT_TRUE(scene.IsRunning(ref));
    s->StopCoroutine(ref);
    size_t count = s->steps.size();
    RunFrames(scene, 2);
    EXPECT_EQ(s->steps.size(), count);

    s->StartCoroutine(s->Forever());
    scene.Destroy(o);
    RunFrames(scene, 1);
    EXPECT_EQ(scene.runningSequenceCount(), 0u);
}

// An inner sequence waits on a predicate and then on an operation, while an outer one waits for
// the inner to finish. The Op type shows that an object with an IsDone method can be awaited
// directly.
TEST(Sequence, WaitUntilAwaitingAnotherSequenceAndAnAsyncOperation) {
    struct Op {
        bool done = false;
        bool IsDone() const { return done; }
    };
    Scene scene;
    bool flag = false;
    Op op;
    std::vector<std::string> steps;
    // The lambda has to stay a named local while its coroutine runs: the coroutine reaches its
    // captures through the lambda object, not through a copy in its own frame.
    auto inner = [&]() -> Coroutine {
        co_await WaitUntil{[&] { return flag; }};
        steps.push_back("flag");
        co_await op;
        steps.push_back("op");
    };
    auto outer = [&]() -> Coroutine {
        co_await scene.StartCoroutine(inner());
        steps.push_back("outer");
    };
    scene.StartCoroutine(outer());
    RunFrames(scene, 3);
    EXPECT_TRUE(steps.empty());
    flag = true;
    RunFrames(scene, 1);
    EXPECT_EQ(steps, std::vector<std::string>{"flag"});
    op.done = true;
    // Two frames are allowed, so the test doesn't fix whether outer resumes in the frame in which
    // inner ends or in the one after.
    RunFrames(scene, 2);
    EXPECT_EQ(steps, (std::vector<std::string>{"flag", "op", "outer"}));
}

TEST(Sequence, ASequenceThatDestroysItsOwnObjectEndsCleanly) {
    // Destroying a coroutine that isn't suspended is undefined in C++, so the scene must keep this
    // one alive until its current step reaches the next wait. It is then never resumed: the first
    // increment counts, the second doesn't, and after ends at 1.
    struct SelfStopper : Behaviour {
        int after = 0;
        Coroutine Run() {
            co_await NextFrame{};
            gameObject()->SetActive(false); // stops this very sequence
            ++after;                        // the rest of this step still runs
            co_await NextFrame{};
            ++after;
        }
    };
    Scene scene;
    GameObject* o = scene.CreateGameObject("o");
    auto* s = o->AddComponent<SelfStopper>();
    s->StartCoroutine(s->Run());
    RunFrames(scene, 3);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(scene.runningSequenceCount(), 0u);
}

} // namespace
} // namespace tv
