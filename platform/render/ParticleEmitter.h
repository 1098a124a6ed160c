// A simple particle effect: bursts and streams of dots that fly, fade and shrink.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace tv {

// One live particle, in world coordinates; size and colour are this frame's values.
struct Particle {
    Vector3 position{};
    Vector3 velocity{};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    Color color = Color::White();
};

// Emits from its object's world position. Play starts a cycle of `duration` seconds that opens with
// burstCount particles and streams rateOverTime per second; a looping emitter starts a new cycle at the
// end of each. Particles move in world space, so moving the emitter leaves earlier ones behind. The
// simulation draws from its own seeded generator, so equal settings and calls give equal particles.
// It advances in Update by the scaled frame time, or the unscaled one with useUnscaledTime.
class ParticleEmitter : public Renderer {
public:
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    int burstCount = 10;
    float rateOverTime = 0.0f;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    // Each particle's speed is startSpeed times a factor drawn from [1 - speedVariation, 1].
    float speedVariation = 0.0f;
    // Direction of travel in degrees (90 is up) and the width of the cone around it; 360 is all round.
    float direction = 90.0f;
    float spread = 360.0f;
    Color startColor = Color::White();
    Color endColor = Color(1, 1, 1, 0);
    float startSize = 0.2f;
    float endSize = 0.0f;
    // Acceleration in world units per second squared.
    Vector2 gravity{};
    int maxParticles = 64;
    bool useUnscaledTime = false;
    uint32_t seed = 1;

    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter& other);

    // Starts emitting; does nothing while already playing.
    void Play();
    // Stops emitting; live particles fly on to the end of their life unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Playing from Play until Stop, or for a non-looping emitter until its cycle is over and its last
    // particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Advances the emitter and its particles by dt seconds.
    void Simulate(float dt);

    void OnEnable() override;
    void Update() override;

private:
    void Emit(int count);
    float Random01();

    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    uint32_t rng_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

} // namespace tv
