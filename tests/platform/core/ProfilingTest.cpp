/*
 * Checks that a Scene splits the cost of a frame into logic, physics and drawing while profiling
 * is on, and reports zeros while it is off. A behaviour, a scene system and a render hook each
 * burn a known time in their own stage, so each measured cost has a lower bound to compare with.
 */
#include "platform/core/Scene.h"

#include <chrono>
#include <gtest/gtest.h>

namespace tv {
namespace {

// Keeps the thread busy for at least the given time, so a stage's cost has a known floor.
void Spin(std::chrono::microseconds at_least) {
    const auto until = std::chrono::steady_clock::now() + at_least;
    while (std::chrono::steady_clock::now() < until) {
    }
}

constexpr std::chrono::microseconds kLogic{3000};
constexpr std::chrono::microseconds kPhysics{2000};
constexpr std::chrono::microseconds kDrawing{1000};

struct SlowUpdate : Behaviour {
    void Update() override { Spin(kLogic); }
};

struct SlowPhysics : SceneSystem {
    explicit SlowPhysics(Scene&) {}
    void OnFixedStep(float) override { Spin(kPhysics); }
};

double Seconds(std::chrono::microseconds us) {
    return static_cast<double>(us.count()) / 1e6;
}

TEST(SceneProfiling, SplitsAFrameIntoLogicPhysicsAndDrawingOnlyWhileOn) {
    Scene scene;
    scene.CreateGameObject("slow")->AddComponent<SlowUpdate>();
    scene.GetSystem<SlowPhysics>();
    scene.SetRenderHook([](Scene&) { Spin(kDrawing); });

    // Exactly one fixed step a frame.
    const float frame = scene.clock().fixedDeltaTime;
    scene.Tick(frame);
    EXPECT_FALSE(scene.profiling());
    EXPECT_EQ(scene.lastFrameCost().logic, 0.0);
    EXPECT_EQ(scene.lastFrameCost().physics, 0.0);
    EXPECT_EQ(scene.lastFrameCost().drawing, 0.0);

    scene.SetProfiling(true);
    scene.Tick(frame);
    // The costs have lower bounds only, since a busy machine can stretch a stage but Spin never
    // returns early.
    const FrameCost cost = scene.lastFrameCost();
    EXPECT_GE(cost.logic, Seconds(kLogic));
    EXPECT_GE(cost.physics, Seconds(kPhysics));
    EXPECT_GE(cost.drawing, Seconds(kDrawing));

    scene.SetProfiling(false);
    // Switching off clears the stored cost at once, before another frame runs.
    EXPECT_EQ(scene.lastFrameCost().logic, 0.0);
    scene.Tick(frame);
    EXPECT_EQ(scene.lastFrameCost().physics, 0.0);
}

} // namespace
} // namespace tv
