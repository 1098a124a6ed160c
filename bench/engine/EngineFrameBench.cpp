// One engine frame of a few hundred objects against a bare Box2D step of the same bodies, so the
// engine's own overhead per frame can be read off the ratio; also heap allocations per frame.
#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "toolkit/HeapCounter.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <vector>

namespace {

constexpr int kObjects = 400;
constexpr int kBodies = kObjects / 2;
constexpr int kBehaviours = 80;
constexpr float kStep = 0.02f;

// Where body i starts and how it moves: a loose grid drifting about, so contacts come and go.
b2Vec2 StartOf(int i) {
    return {static_cast<float>(i % 20) * 0.9f - 9.0f, static_cast<float>(i / 20) * 0.9f};
}
b2Vec2 VelocityOf(int i) {
    return {static_cast<float>((i * 7) % 5) - 2.0f, static_cast<float>((i * 3) % 5) - 2.0f};
}

// A behaviour doing a little per-frame work, as game components do.
struct Spinner : tv::Behaviour {
    float angle = 0;
    void Update() override {
        angle += 90.0f * tv::Time::deltaTime();
        transform().SetLocalEulerZ(angle);
    }
};

struct EngineScene {
    tv::Scene scene;
    EngineScene() {
        scene.GetSystem<tv::PhysicsWorld>().SetGravity({0, 0});
        for (int i = 0; i < kObjects; ++i) {
            tv::GameObject* o = scene.CreateGameObject("o");
            if (i < kBodies) {
                b2Vec2 p = StartOf(i);
                o->transform().SetPosition({p.x, p.y, 0});
                auto* body = o->AddComponent<tv::Rigidbody2D>();
                body->SetVelocity({VelocityOf(i).x, VelocityOf(i).y});
                o->AddComponent<tv::CircleCollider2D>()->SetRadius(0.4f);
            } else if (i < kBodies + kBehaviours) {
                o->AddComponent<Spinner>();
            }
        }
        scene.Tick(kStep); // creates the bodies and runs every Start
    }
};

// One frame of the scene, with the debug overlay's cost measuring off (as in play) or on.
void EngineFrames(benchmark::State& state, bool profiled) {
    EngineScene world;
    world.scene.SetProfiling(profiled);
    for (int i = 0; i < 50; ++i) {
        world.scene.Tick(kStep); // warm up buffers to their steady size
    }
    bench::HeapCounts heap;
    int64_t frames = 0;
    for (auto _ : state) {
        bench::StartCountingHeap();
        world.scene.Tick(kStep);
        heap += bench::StopCountingHeap();
        ++frames;
    }
    // Box2D allocates with malloc and the game with new: both are counted.
    bench::ReportHeap(state, heap, frames);
    state.counters["objects"] = kObjects;
    state.counters["bodies"] = kBodies;
}

void BM_EngineFrame(benchmark::State& state) {
    EngineFrames(state, false);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameProfiled(benchmark::State& state) {
    EngineFrames(state, true);
}
BENCHMARK(BM_EngineFrameProfiled)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStep(benchmark::State& state) {
    b2World world({0, 0});
    b2CircleShape circle;
    circle.m_radius = 0.4f;
    for (int i = 0; i < kBodies; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = StartOf(i);
        def.linearVelocity = VelocityOf(i);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        body->CreateFixture(&fixture);
    }
    for (int i = 0; i < 51; ++i) {
        world.Step(kStep, 8, 3);
    }
    bench::HeapCounts heap;
    int64_t frames = 0;
    for (auto _ : state) {
        bench::StartCountingHeap();
        world.Step(kStep, 8, 3);
        heap += bench::StopCountingHeap();
        ++frames;
    }
    // Box2D allocates with malloc and the game with new: both are counted.
    bench::ReportHeap(state, heap, frames);
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_BareBox2DStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
