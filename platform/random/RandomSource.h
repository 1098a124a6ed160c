// Where random bits come from: the seeded generator of a run, or a script of values in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tv {

// A stream of uniformly distributed 32-bit values.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t NextUInt32() = 0;
    // Restarts the stream from a seed; the same seed gives the same stream on every platform.
    virtual void Seed(uint64_t seed) = 0;
};

// PCG32 (XSH RR output over a 64-bit LCG): small, fast, and fully defined by its seed and stream, so a
// run replays bit for bit whatever the compiler or standard library.
class Pcg32 final : public RandomSource {
public:
    static constexpr uint64_t kDefaultStream = 54;

    explicit Pcg32(uint64_t seed = 0, uint64_t stream = kDefaultStream) { Seed(seed, stream); }

    uint32_t NextUInt32() override;
    void Seed(uint64_t seed) override { Seed(seed, kDefaultStream); }
    void Seed(uint64_t seed, uint64_t stream);

private:
    uint64_t state_ = 0;
    uint64_t increment_ = 1;
};

// Hands out a fixed list of values, then repeats the last one; for tests that need an exact draw.
class ScriptedRandomSource final : public RandomSource {
public:
    ScriptedRandomSource(std::initializer_list<uint32_t> values) : values_(values) {}
    explicit ScriptedRandomSource(std::vector<uint32_t> values) : values_(std::move(values)) {}

    uint32_t NextUInt32() override;
    void Seed(uint64_t) override { next_ = 0; }
    void Push(uint32_t value) { values_.push_back(value); }
    size_t drawn() const { return drawn_; }

private:
    std::vector<uint32_t> values_;
    size_t next_ = 0;
    size_t drawn_ = 0;
};

} // namespace tv
