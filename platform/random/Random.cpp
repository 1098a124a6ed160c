#include "platform/random/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tv {
namespace {

// Largest value of a 24-bit draw: 24 bits is what a float holds exactly.
constexpr float kFloatSteps = 16777215.0f;
constexpr int kMaxRedraws = 64;

RandomSource& Fallback() {
    static Pcg32 generator = [] {
        std::random_device device;
        const uint64_t seed = (static_cast<uint64_t>(device()) << 32) | device();
        return Pcg32(seed);
    }();
    return generator;
}

RandomSource* gBound = nullptr;

} // namespace

int RandomDraw::Range(RandomSource& source, int a, int b) {
    if (a >= b) {
        return a;
    }
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Multiply-shift with rejection of the few low results that would favour some values. A generator
    // needs another draw with odds below span / 2^32; the cap only stops a degenerate source from hanging.
    uint64_t m = static_cast<uint64_t>(source.NextUInt32()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        for (int attempt = 0; low < threshold && attempt < kMaxRedraws; ++attempt) {
            m = static_cast<uint64_t>(source.NextUInt32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float RandomDraw::Value(RandomSource& source) {
    return static_cast<float>(source.NextUInt32() >> 8) / kFloatSteps;
}

float RandomDraw::Range(RandomSource& source, float a, float b) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float t = Value(source);
    if (t >= 1.0f) {
        return hi;
    }
    // Rounding in the blend must not step outside the bounds.
    return std::clamp(lo + (hi - lo) * t, lo, hi);
}

Vector2 RandomDraw::InsideUnitCircle(RandomSource& source) {
    // Polar form: always two draws, so a scripted source can never keep it looping.
    const float angle = Range(source, 0.0f, 2.0f * kPi);
    const float radius = std::sqrt(Value(source));
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

void Random::InitState(int seed) {
    source().Seed(static_cast<uint32_t>(seed));
}

RandomSource* Random::Bind(RandomSource* s) {
    RandomSource* previous = gBound;
    gBound = s;
    return previous;
}

RandomSource& Random::source() {
    return gBound ? *gBound : Fallback();
}

} // namespace tv
