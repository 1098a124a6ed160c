// The game's own figures: one play frame of the real scene at a dense moment of a late stage
// (logic, physics, contacts; no drawing) beside a bare Box2D step of the same bodies, with heap
// calls counted both ways; a whole stage played by the autopilot (game seconds per wall second);
// and start-up to a live lobby with the embedded server.
#include "app/Autopilot.h"
#include "app/GameScene.h"
#include "app/GameSession.h"
#include "app/OfflineLink.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "flow/GameController.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/render/Screen.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"
#include "toolkit/HeapCounter.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A scene without the server, at a stage, pressed into play, the autopilot steering.
struct PlayScene {
    std::unique_ptr<tv::Scene> scene;
    tv::GameScene game;
    std::unique_ptr<tv::HeadlessRunner> runner;
    std::unique_ptr<tv::Autopilot> pilot;

    explicit PlayScene(int stage, int seed) {
        tv::Log::SetMinimumLevel(tv::LogLevel::Error);
        tv::GameData::ResetForTests();
        tv::Preferences::DeleteAll();
        tv::Screen::SetResolution(1080, 1920);
        tv::Random::InitState(seed);
        scene = std::make_unique<tv::Scene>();
        game = tv::BuildGameScene(*scene, {tv::LoadStageTableAsset(TURREVANE_ASSETS_DIR)});
        tv::OfflineAccount account;
        account.stage = stage;
        tv::StartOffline(game, account);
        game.ui->fixedStage = stage;
        tv::GameData::Instance().USER_CURRENT_LEVEL = stage;
        runner = std::make_unique<tv::HeadlessRunner>(*scene, kFrame);
        runner->RunFrames(2);
        runner->PressButton("PlayButton");
        runner->RunUntil([this] { return game.controller->gameState == tv::GameState::GAME; }, 5.0);
        pilot = std::make_unique<tv::Autopilot>(*runner, *game.snake, game.controller->BM->transform(),
                                                game.controller->FM->transform());
    }
    ~PlayScene() {
        pilot.reset();
        runner.reset();
        scene.reset();
        tv::GameData::ResetForTests();
        tv::Log::SetMinimumLevel(tv::LogLevel::Info);
    }
    bool Playing() const { return game.controller->gameState == tv::GameState::GAME; }
    void Frame() {
        pilot->Step();
        runner->RunFrames(1);
    }
    // One frame of the game alone: the player's choice of drag is made outside it.
    void Steer() { pilot->Step(); }
    void Tick() { runner->RunFrames(1); }
};

// A copy of every body and shape of a Box2D world, to step bare.
std::unique_ptr<b2World> CloneWorld(b2World& from) {
    auto to = std::make_unique<b2World>(from.GetGravity());
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.gravityScale = b->GetGravityScale();
        def.fixedRotation = b->IsFixedRotation();
        def.enabled = b->IsEnabled();
        b2Body* copy = to->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.isSensor = f->IsSensor();
            copy->CreateFixture(&fd);
        }
    }
    return to;
}

// Plays stage 150 with the autopilot until the course is crowded (or the run ends), for the frame
// benches below.
PlayScene& DenseLateStage() {
    static PlayScene* play = [] {
        auto* p = new PlayScene(150, 3);
        for (int i = 0; i < 6 * 60 && p->Playing(); ++i) {
            p->Frame();
        }
        return p;
    }();
    return *play;
}

void BM_PlayFrameLateStage(benchmark::State& state) {
    PlayScene& play = DenseLateStage();
    bench::HeapCounts heap;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        play.Steer();
        state.ResumeTiming();
        bench::StartCountingHeap();
        play.Tick();
        heap += bench::StopCountingHeap();
        ++frames;
    }
    bench::ReportHeap(state, heap, frames);
    state.counters["bodies"] =
        static_cast<double>(play.scene->GetSystem<tv::PhysicsWorld>().box2d().GetBodyCount());
    state.counters["playing"] = play.Playing() ? 1 : 0;
}
BENCHMARK(BM_PlayFrameLateStage)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_BareBox2DStepSameBodies(benchmark::State& state) {
    PlayScene& play = DenseLateStage();
    std::unique_ptr<b2World> world = CloneWorld(play.scene->GetSystem<tv::PhysicsWorld>().box2d());
    bench::HeapCounts heap;
    int64_t steps = 0;
    for (auto _ : state) {
        bench::StartCountingHeap();
        world->Step(0.02f, 8, 3);
        heap += bench::StopCountingHeap();
        ++steps;
    }
    bench::ReportHeap(state, heap, steps, "step");
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
}
BENCHMARK(BM_BareBox2DStepSameBodies)->Unit(benchmark::kMicrosecond);

// Stage 0 from the press to its end, steered by the autopilot.
void BM_AutopilotStage(benchmark::State& state) {
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    int seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<PlayScene>(0, seed++);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double from = play->runner->elapsed();
        while (play->Playing() && play->runner->elapsed() - from < 300.0) {
            play->Frame();
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += play->runner->elapsed() - from;
        state.PauseTiming();
        play.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotStage)->Unit(benchmark::kMillisecond)->Iterations(3);

// A fresh profile: the embedded server starts, the scene signs in and reads the account, and the
// lobby's play button becomes pressable.
void BM_StartupToLobby(benchmark::State& state) {
    tv::Log::SetMinimumLevel(tv::LogLevel::Error);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path profile =
            std::filesystem::temp_directory_path() /
            ("turrevane-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(profile);
        tv::GameData::ResetForTests();
        tv::SessionOptions options;
        options.profile = profile;
        options.assets = TURREVANE_ASSETS_DIR;
        const std::string table = tv::LoadStageTableAsset(TURREVANE_ASSETS_DIR);
        state.ResumeTiming();
        std::string error;
        {
            std::unique_ptr<tv::GameSession> session = tv::GameSession::Open(options, error);
            tv::Scene scene;
            tv::GameSceneDef def{table};
            def.connectToServer = true;
            tv::BuildGameScene(scene, def);
            tv::HeadlessRunner runner(scene, kFrame);
            tv::GameSession::HoldClockForRequests(runner);
            const bool live = runner.RunUntil([&] { return runner.IsButtonInteractive("PlayButton"); }, 30.0);
            if (!session || !live) {
                state.SkipWithError("the lobby never became live");
            }
            state.PauseTiming();
        }
        std::filesystem::remove_all(profile);
        state.ResumeTiming();
    }
    tv::Log::SetMinimumLevel(tv::LogLevel::Info);
}
BENCHMARK(BM_StartupToLobby)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
