/*
 * Simulates one effect's particles in a single vector. Update passes the frame time to Simulate,
 * which first ages and moves the live particles and then walks the emission cycle, calling Emit
 * for each burst and for the stream. Play opens a cycle; after Stop the remaining particles still
 * move, because they are handled before the playing_ check.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace tv {

// Only the settings are copied. The copy starts with no particles, stopped, and with an unseeded
// generator.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Renderer(other), duration(other.duration), loop(other.loop), playOnAwake(other.playOnAwake),
      burstCount(other.burstCount), rateOverTime(other.rateOverTime), startLifetime(other.startLifetime),
      startSpeed(other.startSpeed), speedVariation(other.speedVariation), direction(other.direction),
      spread(other.spread), startColor(other.startColor), endColor(other.endColor),
      startSize(other.startSize), endSize(other.endSize), gravity(other.gravity),
      maxParticles(other.maxParticles), useUnscaledTime(other.useUnscaledTime), seed(other.seed) {}

float ParticleEmitter::Random01() {
    // xorshift32: small, fast and the same on every platform.
    if (rng_ == 0) {
        // Xorshift can never leave a zero state, so zero serves as the mark for not yet seeded and
        // a zero seed needs a substitute. Play does not reseed, so a replay continues the
        // sequence.
        rng_ = seed != 0 ? seed : 0x9E3779B9u;
    }
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // A float holds 24 bits exactly, so the result stays below 1 and never rounds up to it.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Play() {
    if (playing_) {
        return;
    }
    size_t capacity = static_cast<size_t>(std::max(0, maxParticles));
    if (particles_.capacity() < capacity) {
        particles_.reserve(capacity);
    }
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    emitCarry_ = 0.0f;
    Emit(burstCount);
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) {
        particles_.clear();
    }
}

void ParticleEmitter::Emit(int count) {
    Vector3 origin = gameObject() ? transform().position() : Vector3{};
    // Particles over the cap are dropped, not postponed: with 60 alive and a cap of 64, a burst of
    // 10 adds 4.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Direction 90 with spread 60 gives angles from 60 up to 120 degrees.
        float angle = (direction + (Random01() - 0.5f) * spread) * kDeg2Rad;
        float speed = startSpeed * (1.0f - speedVariation * Random01());
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        // The floor keeps age / lifetime in Simulate from dividing by zero.
        p.lifetime = std::max(startLifetime, 1e-4f);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt < 0.0f) {
        dt = 0.0f;
    }
    // Age and move what is alive, dropping the dead in place so no memory moves or grows.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            continue;
        }
        p.velocity += Vector3{gravity.x, gravity.y, 0.0f} * dt;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        p.size = Mathf::LerpUnclamped(startSize, endSize, t);
        p.color = {Mathf::LerpUnclamped(startColor.r, endColor.r, t),
                   Mathf::LerpUnclamped(startColor.g, endColor.g, t),
                   Mathf::LerpUnclamped(startColor.b, endColor.b, t),
                   Mathf::LerpUnclamped(startColor.a, endColor.a, t)};
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (!playing_) {
        return;
    }
    // With a looping cycle of zero length the loop below would take zero steps and never end.
    float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    while (emitting_ && remaining > 0.0f) {
        // A step stops at the cycle's end, so a long frame still fires the burst of each cycle it
        // crosses.
        float step = std::min(remaining, cycle - time_);
        // The carry keeps fractions between steps: at 10 per second and 0.016 s steps it gains
        // 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += rateOverTime * step;
        int due = static_cast<int>(emitCarry_);
        if (due > 0) {
            emitCarry_ -= static_cast<float>(due);
            Emit(due);
        }
        time_ += step;
        remaining -= step;
        if (time_ >= cycle) {
            if (loop) {
                time_ = 0.0f;
                Emit(burstCount);
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) {
        playing_ = false;
    }
}

void ParticleEmitter::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleEmitter::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

} // namespace tv
