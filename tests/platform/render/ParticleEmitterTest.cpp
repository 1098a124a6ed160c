/*
 * Plays particle emitters in a ticking scene and checks how many particles live, where they are
 * and when the play ends. MakeBurst sets up one emitter, and a test may change its fields before
 * calling Play. Emission and particle life are separate: a play can outlast its particles, and
 * particles can outlast a stopped play.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

ParticleEmitter* MakeBurst(Scene& scene, const char* name, Vector3 at) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* e = go->AddComponent<ParticleEmitter>();
    e->burstCount = 12;
    e->duration = 0.5f;
    e->startLifetime = 0.4f;
    e->startSpeed = 3.0f;
    e->speedVariation = 0.5f;
    // A fixed seed makes the random directions and speeds repeat from run to run.
    e->seed = 7;
    return e;
}

TEST(ParticleEmitter, BurstFliesOutFromTheEmitterAndEndsThePlay) {
    Scene scene;
    ParticleEmitter* e = MakeBurst(scene, "Particle System", {1.0f, 2.0f, 0.0f});
    EXPECT_FALSE(e->isPlaying());
    e->Play();
    ASSERT_TRUE(e->isPlaying());
    ASSERT_EQ(e->particleCount(), 12);
    EXPECT_EQ(e->particles()[0].position, (Vector3{1.0f, 2.0f, 0.0f}));
    // Kept to compare after the second Play, when the particle buffer must still be at the same
    // address.
    const Particle* storage = e->particles().data();

    scene.Tick(0.1f);
    for (const Particle& p : e->particles()) {
        float d = Vector3::Distance(p.position, {1.0f, 2.0f, 0.0f});
        // The variation of 0.5 gives speeds from 1.5 to 3.0, so after 0.1 s the particles are 0.15
        // to 0.3 away.
        EXPECT_GE(d, 0.15f - 1e-4f);
        EXPECT_LE(d, 0.3f + 1e-4f);
        EXPECT_LT(p.color.a, 1.0f);
    }
    e->Play(); // already playing: no second burst
    EXPECT_EQ(e->particleCount(), 12);
    // Brings the total to 0.4 s, the particles' full lifetime, while the play itself runs until
    // 0.5 s.
    for (int i = 0; i < 3; ++i) {
        scene.Tick(0.1f);
    }
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_TRUE(e->isPlaying()); // the cycle lasts 0.5 s
    scene.Tick(0.1f);
    EXPECT_FALSE(e->isPlaying());

    // Playing again reuses the same storage: no memory is taken per burst.
    e->Play();
    EXPECT_EQ(e->particles().data(), storage);
}

TEST(ParticleEmitter, StopEndsEmissionButLetsParticlesLiveOut) {
    Scene scene;
    ParticleEmitter* e = MakeBurst(scene, "Stream", {});
    e->burstCount = 0;
    e->rateOverTime = 50.0f;
    e->loop = true;
    e->Play();
    scene.Tick(0.1f);
    // 50 per second over 0.1 s gives 5 particles, with the burst switched off.
    EXPECT_EQ(e->particleCount(), 5);
    e->Stop();
    EXPECT_FALSE(e->isPlaying());
    scene.Tick(0.1f);
    EXPECT_EQ(e->particleCount(), 5);
    // 0.45 s have now passed since Stop, longer than the 0.4 s lifetime, so even the youngest
    // particle is gone.
    scene.Tick(0.35f);
    EXPECT_EQ(e->particleCount(), 0);

    e->Play();
    scene.Tick(0.1f);
    // Passing true also removes the living particles at once.
    e->Stop(true);
    EXPECT_EQ(e->particleCount(), 0);
}

TEST(ParticleEmitter, SameSeedAndCallsGiveSameParticles) {
    Scene scene;
    ParticleEmitter* a = MakeBurst(scene, "a", {});
    ParticleEmitter* b = MakeBurst(scene, "b", {});
    a->Play();
    b->Play();
    scene.Tick(0.05f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i) {
        // Compared exactly, without a tolerance, because the same seed and the same ticks must
        // repeat the same arithmetic.
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    }
    // Guards against an emitter that gives all particles one path, which would pass the loop
    // above.
    EXPECT_NE(a->particles()[0].position, a->particles()[1].position);
}

} // namespace
} // namespace tv
