// One frame of 500 running tweens, and whole coin showers of both emitters, with the heap allocations
// each makes once warmed up (operator new and malloc counted apart).
#include "HeapCounter.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/EmitAnimator.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"
#include "toolkit/Tweener.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTweens = 500;
constexpr int kShowerCoins = 40;
constexpr int kShowerFrames = 150; // a spread shower lands within 2.5 s
constexpr int kClearCoins = 12;

using tv::GameObjectExtension;

// 500 objects, each with a tween of a different kind and ease, in endless back-and-forth turns.
void BM_Frame500Tweens(benchmark::State& state) {
    tv::Scene scene;
    for (int i = 0; i < kTweens; ++i) {
        tv::GameObject* o = scene.CreateGameObject("o");
        o->AddComponent<tv::SpriteRenderer>()->sprite = "coin";
        tv::Tween* t = nullptr;
        switch (i % 5) {
        case 0:
            t = new tv::TweenMove(5.0f, 3.0f, 0.0f, 0.7f, &tv::Tween::easeInOutSine);
            break;
        case 1:
            t = new tv::TweenScale(2.0f, 2.0f, 1.0f, 0.5f, &tv::Tween::easeOutBack);
            break;
        case 2:
            t = new tv::TweenRotate(0.0f, 0.0f, 360.0f, 0.9f, &tv::Tween::easeInOutCubic);
            break;
        case 3:
            t = new tv::TweenBezier({4.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 0.0f}, 0.6f, &tv::Tween::easeOutQuad);
            break;
        default:
            t = new tv::TweenAlpha(0.0f, 1.0f, 0.8f, &tv::Tween::linear);
            break;
        }
        GameObjectExtension::AddTween(o, t->Yoyo(-1));
    }
    for (int i = 0; i < 120; ++i) {
        scene.Tick(kFrame);
    }
    int64_t frames = 0;
    bench::StartCountingHeap();
    for (auto _ : state) {
        scene.Tick(kFrame);
        ++frames;
    }
    bench::ReportHeap(state, bench::StopCountingHeap(), frames);
    state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_Frame500Tweens)->Unit(benchmark::kMicrosecond);

struct ShowerScene {
    tv::Scene scene;
    tv::EmitAnimator* spread = nullptr;
    tv::EmitAnimator* direct = nullptr;
    tv::EmitAnimator2* single = nullptr;

    ShowerScene() {
        tv::GameObject* coin = scene.CreateTemplate("Coin");
        coin->AddComponent<tv::SpriteRenderer>()->sprite = "coin";
        tv::GameObject* coins = scene.CreateGameObject("Coins");
        std::vector<tv::Ref<tv::GameObject>> points;
        for (int i = 0; i < 4; ++i) {
            tv::GameObject* p = scene.CreateGameObject("Point");
            p->transform().SetPosition({static_cast<float>(i), 8.0f, 0.0f});
            points.emplace_back(p);
        }
        auto make = [&](tv::EmitType type) {
            auto* e = scene.CreateGameObject("Emitter")->AddComponent<tv::EmitAnimator>();
            e->emitObj = coin;
            e->trCoins = coins;
            e->Counter = kShowerCoins;
            e->moveTime = 0.8f;
            e->aniType = type;
            e->TrCoinEffectPos = points;
            e->TrSimCoinEffect = points;
            e->startEffect = scene.CreateGameObject("StartEffect");
            return e;
        };
        spread = make(tv::EmitType::SPREAD);
        direct = make(tv::EmitType::DIRECT);
        single = scene.CreateGameObject("Emitter2")->AddComponent<tv::EmitAnimator2>();
        single->emitObj = coin;
        single->trCoins = coins;
        single->Counter = kClearCoins;
        single->TrCoinEffectPos = points;
        for (int i = 0; i < 20; ++i) {
            scene.Tick(kFrame);
        }
    }

    // One shower of each kind, start to landing; the clear emitter flies a coin every fourth frame.
    void Showers() {
        spread->Play(false, tv::RewardType::DOUBLE_REWARD_COIN);
        direct->Play(false, tv::RewardType::DOUBLE_REWARD_COIN);
        for (int f = 0; f < kShowerFrames; ++f) {
            if (f % 4 == 0 && f < 4 * kClearCoins) {
                single->Play(0.0f, -5.0f);
            }
            scene.Tick(kFrame);
        }
    }
};

// Whole showers: both spread and direct emitters with 40 coins each and a clear count of 12 coins.
void BM_CoinShower(benchmark::State& state) {
    ShowerScene world;
    // The first showers fill the tween pool and size the lists; counted to show what warming costs.
    bench::StartCountingHeap();
    world.Showers();
    const bench::HeapCounts first = bench::StopCountingHeap();
    world.Showers();
    int64_t frames = 0;
    bench::StartCountingHeap();
    for (auto _ : state) {
        world.Showers();
        frames += kShowerFrames;
    }
    bench::ReportHeap(state, bench::StopCountingHeap(), frames);
    state.counters["first_shower_new"] = static_cast<double>(first.news);
    state.counters["first_shower_malloc"] = static_cast<double>(first.mallocs);
    state.counters["s_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoinShower)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
