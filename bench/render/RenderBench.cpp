// Time to draw one frame of a stage in play at 540 x 960 through SDL's software renderer, the path
// screenshots take, on a course drawn from a fixed seed. The snake is kept alive, so every frame is
// one of play with its hits, bursts, squashes and shakes. Reports the median and the 99th percentile
// of single frames.
#include "app/GameScene.h"
#include "app/OfflineLink.h"
#include "app/art/ArtRecipes.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/random/Random.h"
#include "platform/sdl/Offscreen.h"
#include "platform/ui/UISystem.h"
#include "snake/SnakeMovement.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

// A stage running for a few seconds after the play button, so blocks, food and HUD are on screen.
struct PlayingStage {
    tv::Scene scene;
    tv::GameScene game;
    tv::HeadlessRunner runner{scene, 1.0f / 60.0f};

    explicit PlayingStage(int stage) {
        // A fixed seed: every run draws the same course, so runs compare.
        tv::Random::InitState(1);
        game = tv::BuildGameScene(scene, {tv::LoadStageTableAsset(TURREVANE_ASSETS_DIR)});
        tv::OfflineAccount account;
        account.stage = stage;
        tv::StartOffline(game, account);
        runner.RunUntil([this] { return runner.IsButtonInteractive("PlayButton"); }, 5.0);
        runner.PressButton("PlayButton");
        for (int frame = 0; frame < 360; ++frame) {
            Step();
        }
    }

    // One frame of play. Nobody steers, so the snake is fed as it loses parts: it keeps climbing into
    // blocks, and the frames show play with its hits, bursts and shakes rather than the game-over layer.
    void Step() {
        for (int fed = 0; fed < 2 && tv::GameController::gameState == tv::GameState::GAME &&
                          game.snake->BodyParts.size() < 6;
             ++fed) {
            game.snake->AddBodyPart();
        }
        runner.RunFrames(1);
    }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void BM_RenderFrameInPlay(benchmark::State& state) {
    tv::Log::SetMinimumLevel(tv::LogLevel::Error);
    static bool registered = false;
    if (!registered) {
        tv::art::RegisterSpriteRecipes(tv::sdl::RecipeBook::Shared());
        registered = true;
    }
    PlayingStage play(static_cast<int>(state.range(0)));
    tv::sdl::OffscreenRenderer offscreen(540, 960);
    // The first frames rasterise sprites and text; the steady cost is what a frame costs in play.
    for (int i = 0; i < 30; ++i) {
        play.Step();
        offscreen.Draw(play.scene);
    }
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // Nobody steers, so the snake is fed as it loses parts: it keeps climbing into blocks, and the
        // frames show play with its hits, bursts and shakes rather than the game-over layer.
        for (int fed = 0; fed < 2 && tv::GameController::gameState == tv::GameState::GAME &&
                          play.game.snake->BodyParts.size() < 6;
             ++fed) {
            play.game.snake->AddBodyPart();
        }
        play.runner.RunFrames(1);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        offscreen.Draw(play.scene);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!times.empty()) {
        state.counters["median_ms"] = Percentile(times, 0.5);
        state.counters["p99_ms"] = Percentile(times, 0.99);
    }
    const tv::sdl::RenderStats& s = offscreen.renderer().stats();
    state.counters["sprites"] = s.sprites;
    state.counters["texts"] = s.texts;
    state.counters["ui"] = s.uiElements;
}
BENCHMARK(BM_RenderFrameInPlay)->Arg(0)->Arg(40)->Arg(140)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
