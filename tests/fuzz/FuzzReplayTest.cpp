// Runs every fuzz entry over its seed corpus and over seeded random mutations of it for a bounded
// number of inputs, so the regular suite (and its sanitizer build) covers them without a fuzzer.
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tv::fuzz {
namespace {

const std::filesystem::path kFuzzDir = std::filesystem::path(TURREVANE_SOURCE_DIR) / "tests" / "fuzz";

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings and arbitrary bytes as they are on disk. A file that cannot
    // be opened gives an empty string, not an error, so a missing dictionary simply yields no
    // tokens.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped files a corpus starts from besides its own, read where they live so they never go
// stale.
std::vector<std::filesystem::path> ShippedSeeds(const std::string& name) {
    const std::filesystem::path assets(TURREVANE_ASSETS_DIR);
    if (name == "tables") {
        return {assets / "stage_table.csv", assets / "localize_table.csv"};
    }
    if (name == "economy") {
        return {assets / "economy.json"};
    }
    // Other corpora start from their own files alone.
    return {};
}

// The files of corpus/<name>, in name order, then the shipped ones.
std::vector<std::string> Seeds(const std::string& name) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzDir / "corpus" / name)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order, and Mutate's callers pick seeds by index from a
    // fixed random sequence. Without the sort, the same run could produce different inputs on
    // another machine.
    std::sort(files.begin(), files.end());
    for (const auto& shipped : ShippedSeeds(name)) {
        files.push_back(shipped);
    }
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        seeds.push_back(ReadFile(file));
    }
    return seeds;
}

// The quoted values of a libFuzzer dictionary (dict/<name>.dict), escapes decoded.
std::vector<std::string> Dictionary(const std::string& name) {
    std::vector<std::string> tokens;
    std::istringstream lines(ReadFile(kFuzzDir / "dict" / (name + ".dict")));
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        // The value runs from the first quote to the last, so a name in front of it is skipped. A
        // line with a single quote has close equal to open and is dropped, while an empty pair of
        // quotes gives an empty token.
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) {
            continue;
        }
        std::string token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                // Both hex digits must lie before the closing quote: a\x3Ab becomes a:b. The step
                // of 3 plus the loop's own increment passes the whole escape.
                if (line[i + 1] == 'x' && i + 3 < close) {
                    token += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    // Any other escape loses its backslash and keeps the next character, which
                    // covers escaped quotes and backslashes.
                    token += line[++i];
                }
            } else {
                token += line[i];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Mutate needs at least one seed, because it takes a remainder by the seed count; the tests assert
// that first. The tokens may be empty, and the dictionary steps then change nothing.
struct Material {
    std::vector<std::string> seeds;
    std::vector<std::string> tokens;
};

// Applies one to four random edits to its own copy of the text. Its choices come from rng alone,
// so a fixed generator seed repeats them.
std::string Mutate(std::string text, const Material& m, std::mt19937& rng) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        // The position never exceeds the size, even for text emptied by an earlier step, so the
        // erase, insert and substr calls below cannot throw for it. Run lengths past the end are
        // clamped by std::string.
        const size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 6) {
        case 0: // flip a byte
            if (!text.empty()) {
                text[at] = static_cast<char>(rng() & 0xFF);
            }
            break;
        case 1: // cut a run
            text.erase(at, rng() % 16);
            break;
        case 2: // put a dictionary word in place of what follows a separator
        {
            const size_t sep = text.find_first_of(":=,", at);
            if (sep != std::string::npos && !m.tokens.empty()) {
                // In a=12&b=3 with at 0, the separator is at 1 and the end at 4, so the two
                // characters 12 are replaced. If no terminator follows, the length is 0 and the
                // word goes in front of the old value: b=3 becomes b=, the word, then 3.
                const size_t end = text.find_first_of(",}&\r\n", sep + 1);
                text.replace(sep + 1, end == std::string::npos ? 0 : end - sep - 1,
                             m.tokens[rng() % m.tokens.size()]);
            }
            break;
        }
        case 3: // insert a dictionary word
            if (!m.tokens.empty()) {
                text.insert(at, m.tokens[rng() % m.tokens.size()]);
            }
            break;
        case 4: // splice in part of another seed
        {
            const std::string& other = m.seeds[rng() % m.seeds.size()];
            const size_t from = other.empty() ? 0 : rng() % other.size();
            text.insert(at, other.substr(from, rng() % 64));
            break;
        }
        default: // duplicate a run
            // The substr result is a separate string, so inserting it does not read from the text
            // being changed.
            text.insert(at, text.substr(at, rng() % 32));
            break;
        }
    }
    return text;
}

// The entry gets a view of the input's bytes, with no terminator counted in the size, valid only
// during the call.
int Feed(int (*entry)(const uint8_t*, size_t), const std::string& input) {
    return entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzReplay, ReplyHandlersSurviveSeedsAndMutations) {
    const Material m{Seeds("replies"), Dictionary("replies")};
    ASSERT_FALSE(m.seeds.empty());
    std::mt19937 rng(20261222);
    for (const std::string& seed : m.seeds) {
        // A leading byte is put before each seed. Below 16 it has the same value in both halves,
        // so 3 gives 51, or 0x33; from 16 on the cast keeps the low eight bits, so 16 gives 272
        // and then 16.
        for (int handler = 0; handler < kHandlerCount * 4; ++handler) {
            EXPECT_EQ(
                Feed(ReplyHandlersOneInput, std::string(1, static_cast<char>(handler * 16 + handler)) + seed),
                0);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string& seed = m.seeds[rng() % m.seeds.size()];
        std::string input = std::string(1, static_cast<char>(rng() & 0xFF)) + Mutate(seed, m, rng);
        // ASSERT stops at the first failing input and prints it, while the seed loop above uses
        // EXPECT and carries on.
        ASSERT_EQ(Feed(ReplyHandlersOneInput, input), 0) << input;
    }
}

// One row of the table below. The name becomes the test's suffix, so it must be unique and use
// only characters GoogleTest accepts; corpus selects both the seed folder and the dictionary, and
// two entries may share one.
struct Replay {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
    const char* corpus;
    int mutations;
};

class FuzzReplayOf : public testing::TestWithParam<Replay> {};

TEST_P(FuzzReplayOf, SeedsAndMutationsAreServedWithoutAFault) {
    const Replay& r = GetParam();
    const Material m{Seeds(r.corpus), Dictionary(r.corpus)};
    ASSERT_FALSE(m.seeds.empty());
    for (const std::string& seed : m.seeds) {
        ASSERT_EQ(Feed(r.entry, seed), 0) << seed;
    }
    // Each entry starts its own generator, so its inputs do not depend on which other entries ran
    // before it.
    std::mt19937 rng(7);
    for (int i = 0; i < r.mutations; ++i) {
        const std::string input = Mutate(m.seeds[rng() % m.seeds.size()], m, rng);
        ASSERT_EQ(Feed(r.entry, input), 0) << input;
    }
}

// Counts keep the whole replay to seconds under the sanitizers; the server entries open a fresh
// database per input.
INSTANTIATE_TEST_SUITE_P(Entries, FuzzReplayOf,
                         testing::Values(Replay{"Records", RecordsOneInput, "replies", 30000},
                                         Replay{"Tables", TablesOneInput, "tables", 1500},
                                         Replay{"Preferences", PreferencesOneInput, "preferences", 1500},
                                         Replay{"Economy", EconomyOneInput, "economy", 1000},
                                         Replay{"Server", ServerRequestsOneInput, "server", 600},
                                         Replay{"Script", ScriptOneInput, "script", 5000},
                                         Replay{"Replay", ReplayOneInput, "replay", 400}),
                         [](const testing::TestParamInfo<Replay>& param) { return param.param.name; });

} // namespace
} // namespace tv::fuzz
