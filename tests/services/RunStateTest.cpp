/*
 * Checks that the run's state belongs to its scene and that its events reach just the subscribers
 * still alive.
 */
#include "services/RunState.h"

#include <gtest/gtest.h>
#include <vector>

namespace tv {
namespace {

// An empty component: a subscription needs an owner whose life it follows.
struct Listener : Behaviour {};

TEST(RunState, EachSceneStartsAFreshRun) {
    {
        Scene scene;
        RunState& run = scene.GetSystem<RunState>();
        run.gameState = GameState::GAME;
        run.SCORE = 12;
        EXPECT_EQ(RunState::Current(), &run);
    }
    Scene next;
    // Nothing asked this scene for its state before, yet Current gives one with starting values.
    const RunState& run = *RunState::Current();
    EXPECT_EQ(run.gameState, GameState::MENU);
    EXPECT_EQ(run.SCORE, 0);
    EXPECT_EQ(run.level, 10);
}

TEST(RunState, EventsReachLiveSubscribersOnlyAndAHandlerMayUnsubscribe) {
    Scene scene;
    RunState& run = scene.GetSystem<RunState>();
    GameObject* a = scene.CreateGameObject("a");
    GameObject* b = scene.CreateGameObject("b");
    Listener* first = a->AddComponent<Listener>();
    Listener* second = b->AddComponent<Listener>();
    std::vector<int> heard;
    run.ScoreShown.Subscribe(first, [&](int n) {
        heard.push_back(n);
        // Leaving in the middle of a raise must not cost the second listener its turn: it still
        // hears 101.
        run.ScoreShown.Unsubscribe(first);
    });
    run.ScoreShown.Subscribe(second, [&](int n) { heard.push_back(100 + n); });
    run.ScoreShown.Raise(1);
    run.ScoreShown.Raise(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 101, 102}));

    scene.Destroy(b);
    // Gives Destroy a frame to take effect.
    scene.Tick(0.02f);
    run.ScoreShown.Raise(3);
    EXPECT_EQ(heard.size(), 3u) << "a destroyed subscriber hears nothing";
}

} // namespace
} // namespace tv
