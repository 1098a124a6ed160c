/*
 * Produces 32-bit draws, either by stepping a 64-bit state or by walking a fixed list.
 */
#include "platform/random/RandomSource.h"

namespace tv {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
}

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
    state_ = 0;
    increment_ = (stream << 1u) | 1u;
    NextUInt32();
    state_ += seed;
    NextUInt32();
}

uint32_t Pcg32::NextUInt32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask makes the left shift 0, not an undefined 32, when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint32_t ScriptedRandomSource::NextUInt32() {
    ++drawn_;
    if (values_.empty()) {
        return 0;
    }
    const uint32_t value = values_[next_ < values_.size() ? next_ : values_.size() - 1];
    // Stopping at the end lets a later Push come next: {5, 9} gives 5, 9, 9, then 7 after Push(7).
    if (next_ < values_.size()) {
        ++next_;
    }
    return value;
}

} // namespace tv
