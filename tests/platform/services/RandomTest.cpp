/*
 * Pins down the random numbers at three levels: the Pcg32 generator, the RandomDraw functions that
 * map raw 32-bit draws into ranges, and the static Random calls that use a bound source. Scripted
 * sources supply chosen raw values, so edge cases are hit on purpose instead of by luck.
 */
#include "platform/random/Random.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Pcg32, MatchesThePublishedReferenceStream) {
    // Seed 42 on stream 54, the reference generator's demonstration values.
    Pcg32 rng(42, 54);
    const std::array<uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                              0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t value : expected) {
        EXPECT_EQ(rng.NextUInt32(), value);
    }
}

TEST(Random, TheSameSeedReplaysTheSameDrawsThroughTheStaticCalls) {
    Pcg32 run;
    // The generator is a local, so the previous source is bound again before the test ends.
    RandomSource* previous = Random::Bind(&run);
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            // Integers below 100 convert to float exactly, so the three kinds of draw can share
            // one list and be compared for equality.
            out.push_back(static_cast<float>(Random::Range(0, 100)));
            out.push_back(Random::Range(-1.5f, 2.5f));
            out.push_back(Random::value());
        }
        return out;
    };
    Random::InitState(1234);
    const auto first = draw();
    Random::InitState(1234);
    EXPECT_EQ(draw(), first);
    Random::InitState(1235);
    EXPECT_NE(draw(), first);
    Random::Bind(previous);
}

struct IntCase {
    int a, b;
    // The raw 32-bit value the scripted source hands out, in place of a generator's.
    uint32_t raw;
    int expected;
};

class RandomIntRange : public ::testing::TestWithParam<IntCase> {};

TEST_P(RandomIntRange, MapsARawDrawIntoTheHalfOpenRange) {
    const IntCase& c = GetParam();
    ScriptedRandomSource source{c.raw};
    EXPECT_EQ(RandomDraw::Range(source, c.a, c.b), c.expected);
}

// The widest case spans 2^32 - 1 values, more than a signed int can hold, so b - a cannot be
// computed as a plain int.
INSTANTIATE_TEST_SUITE_P(Cases, RandomIntRange,
                         ::testing::Values(IntCase{0, 10, 1, 0},          // lowest accepted draw
                                           IntCase{0, 10, 0xFFFFFFFF, 9}, // highest draw stops short of b
                                           IntCase{-2, 2, 0xFFFFFFFF, 1}, // negative bounds
                                           IntCase{0, 1, 0xFFFFFFFF, 0},  // one value only
                                           IntCase{5, 5, 0xFFFFFFFF, 5},  // empty range gives a
                                           IntCase{7, 3, 0, 7},           // reversed range gives a
                                           IntCase{INT_MIN, INT_MAX, 0xFFFFFFFF, INT_MAX - 1},
                                           IntCase{INT_MIN, INT_MAX, 1, INT_MIN}));

TEST(RandomDraw, AnIntegerDrawRedrawsRatherThanFavourSomeValues) {
    // For a span of 10 a raw 0 lies in the rejected zone; the next draw decides.
    ScriptedRandomSource source{0, 0xFFFFFFFF};
    EXPECT_EQ(RandomDraw::Range(source, 0, 10), 9);
    EXPECT_EQ(source.drawn(), 2u);
    // A source stuck on a rejected value still returns.
    ScriptedRandomSource stuck{0};
    EXPECT_EQ(RandomDraw::Range(stuck, 0, 10), 0);
}

TEST(RandomDraw, FloatsReachBothEndsAndValueSpansZeroToOne) {
    ScriptedRandomSource lowest{0};
    ScriptedRandomSource highest{0xFFFFFFFF};
    // Unlike the integer range, the float range includes its upper end and accepts its bounds in
    // either order. The comparisons are exact, so rounding may not miss an end.
    EXPECT_EQ(RandomDraw::Range(lowest, 2.0f, 3.5f), 2.0f);
    EXPECT_EQ(RandomDraw::Range(highest, 2.0f, 3.5f), 3.5f);
    EXPECT_EQ(RandomDraw::Range(highest, 3.5f, 2.0f), 3.5f); // reversed bounds: same interval
    EXPECT_EQ(RandomDraw::Range(lowest, 3.5f, 2.0f), 2.0f);
    EXPECT_EQ(RandomDraw::Value(lowest), 0.0f);
    EXPECT_EQ(RandomDraw::Value(highest), 1.0f);
    EXPECT_EQ(RandomDraw::Range(highest, -0.1f, 0.1f), 0.1f);
}

TEST(RandomDraw, ManyDrawsStayInsideTheRulesAndCoverTheRange) {
    Pcg32 rng(7);
    std::array<int, 4> counts{};
    // Both start outside the interval on the far side, so the first draw replaces them.
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < 200000; ++i) {
        const int n = RandomDraw::Range(rng, 0, 4);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 4);
        ++counts[static_cast<size_t>(n)];
        const float f = RandomDraw::Range(rng, -1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        const Vector2 p = RandomDraw::InsideUnitCircle(rng);
        // The slack allows for rounding in the squared length of a point at the rim.
        ASSERT_LE(p.SqrMagnitude(), 1.0f + 1e-5f);
    }
    for (int c : counts) {
        // 200000 draws over four values average 50000 each, and the tolerance is 2 percent of
        // that.
        EXPECT_NEAR(c, 50000, 1000); // a seeded run: this is exact, not a chance
    }
    // Staying in bounds would also hold for a generator stuck in the middle; these two checks show
    // that the draws come close to both ends.
    EXPECT_LT(lo, -0.999f);
    EXPECT_GT(hi, 0.999f);
}

} // namespace
} // namespace tv
