// Runs the fuzz entries of the server link over their seeds and over seeded random mutations of
// them for a bounded number of inputs, so the regular suite (and its sanitizer build) covers them.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace tv::fuzz {
namespace {

// Values that make readers take their unusual paths.
const char* const kTokens[] = {
    "null",
    "\"\"",
    "[]",
    "{}",
    "-1",
    "2147483648",
    "-2147483649",
    "1e400",
    "0.5",
    "\"12\"",
    "\"x\"",
    "true",
    "\"9999-12-31 23:59:59\"",
    "\"0000-00-00\"",
    "[{}]",
    "[null]",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"};

std::string Mutate(std::string text, std::mt19937& rng) {
    const std::vector<std::string>& seeds = ReplySeeds();
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 5) {
        case 0: // flip a byte
            if (!text.empty()) {
                text[at] = static_cast<char>(rng() & 0xFF);
            }
            break;
        case 1: // cut a run
            text.erase(at, rng() % 16);
            break;
        case 2: // put a token after a colon
        {
            size_t colon = text.find(':', at);
            if (colon != std::string::npos) {
                size_t end = text.find_first_of(",}", colon);
                text.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1,
                             kTokens[rng() % std::size(kTokens)]);
            }
            break;
        }
        case 3: // splice in part of another seed
        {
            const std::string& other = seeds[rng() % seeds.size()];
            size_t from = other.empty() ? 0 : rng() % other.size();
            text.insert(at, other.substr(from, rng() % 64));
            break;
        }
        default: // duplicate a run
            text.insert(at, text.substr(at, rng() % 32));
            break;
        }
    }
    return text;
}

int Feed(int (*entry)(const uint8_t*, size_t), const std::string& input) {
    return entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzReplay, ReplyHandlersSurviveSeedsAndMutations) {
    std::mt19937 rng(20261222);
    for (const std::string& seed : ReplySeeds()) {
        for (int handler = 0; handler < kHandlerCount * 4; ++handler) {
            EXPECT_EQ(
                Feed(ReplyHandlersOneInput, std::string(1, static_cast<char>(handler * 16 + handler)) + seed),
                0);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string& seed = ReplySeeds()[rng() % ReplySeeds().size()];
        std::string input = std::string(1, static_cast<char>(rng() & 0xFF)) + Mutate(seed, rng);
        ASSERT_EQ(Feed(ReplyHandlersOneInput, input), 0) << input;
    }
}

TEST(FuzzReplay, RecordsSurviveSeedsAndMutations) {
    std::mt19937 rng(7);
    for (const std::string& seed : ReplySeeds()) {
        EXPECT_EQ(Feed(RecordsOneInput, seed), 0);
    }
    for (int i = 0; i < 30000; ++i) {
        std::string input = Mutate(ReplySeeds()[rng() % ReplySeeds().size()], rng);
        ASSERT_EQ(Feed(RecordsOneInput, input), 0) << input;
    }
}

} // namespace
} // namespace tv::fuzz
