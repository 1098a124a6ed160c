// The autopilot's lane choice on small scenes, and whole autoplay runs of the executable.
#include "app/Autopilot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tv {
namespace {

namespace fs = std::filesystem;
using Kind = Autopilot::Seen::Kind;

// Half the width of a view 10 units high at 9:16, that is 5 * 9 / 16.
constexpr float kHalfWidth = 2.8125f;

Autopilot::Seen Thing(Kind kind, float x, float y, int number = 0, float halfWidth = 0.7f) {
    Autopilot::Seen s;
    s.kind = kind;
    s.position = {x, y};
    s.number = number;
    s.halfWidth = halfWidth;
    return s;
}

// A full row of four blocks across the course, 4 units above the head.
std::vector<Autopilot::Seen> Row(int a, int b, int c, int d) {
    // The x values are the lane centres, 0.703 and 2.109 to either side of the middle, rounded to
    // two places.
    return {Thing(Kind::Block, -2.11f, 4.0f, a), Thing(Kind::Block, -0.7f, 4.0f, b),
            Thing(Kind::Block, 0.7f, 4.0f, c), Thing(Kind::Block, 2.11f, 4.0f, d)};
}

// Each case gives a range for the chosen x instead of an exact value, so the choice may shift
// within a lane but not into a wrong one. With 10 parts against 30, 6, 40 and 50, for example,
// only the block of 6 at -0.7 can be broken, so the answer must lie between -1.4 and 0.
TEST(Autopilot, PicksTheLaneAPlayerWould) {
    struct Case {
        const char* what;
        std::vector<Autopilot::Seen> seen;
        int parts;
        float lo, hi;
    };
    std::vector<Autopilot::Seen> rowAndRock = Row(9, 2, 20, 20);
    // The rock stands in front of the weakest block, so the lane with the 9 becomes the best one
    // left for 25 parts.
    rowAndRock.push_back(Thing(Kind::Solid, -0.7f, 1.5f, 0, 0.45f));
    std::vector<Autopilot::Seen> rowAndFood = Row(20, 20, 3, 3);
    // The two right lanes cost the same 3, so the food at 2.11 has to decide between them.
    rowAndFood.push_back(Thing(Kind::Food, 2.11f, 2.5f, 5));
    const Case cases[] = {
        {"the weakest block of a full row", Row(7, 9, 1, 12), 5, 0.0f, 1.4f},
        {"never a block it cannot break", Row(30, 6, 40, 50), 10, -1.4f, 0.0f},
        {"a free gap in a short row",
         {Thing(Kind::Block, -2.11f, 4.0f, 3), Thing(Kind::Block, -0.7f, 4.0f, 3),
          Thing(Kind::Block, 0.7f, 4.0f, 3)},
         10,
         1.5f,
         2.6f},
        {"around a rock in its way", rowAndRock, 25, -2.6f, -1.4f},
        {"towards food before an even row", rowAndFood, 6, 1.5f, 2.6f},
    };
    for (const Case& c : cases) {
        const float lane = Autopilot::ChooseLane(c.seen, {0.0f, 0.0f}, c.parts, kHalfWidth, 0.0f);
        EXPECT_GE(lane, c.lo) << c.what;
        EXPECT_LE(lane, c.hi) << c.what;
    }
}

// Runs the executable once with a fresh profile and returns its report. The process id and the
// name keep apart the directories of parallel test processes and of two runs in one test.
nlohmann::json Autoplay(const std::string& args, const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("turrevane-autoplay-" + std::to_string(::getpid()) + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path report = dir / "report.json";
    const std::string command = std::string(TURREVANE_EXE) + " --headless --autoplay " + args +
                                " --profile " + (dir / "profile").string() + " --report " + report.string() +
                                " > " + (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    // std::system returns a wait status, not the exit code, so it has to be unpacked before the
    // comparison.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(report);
    // With exceptions off, a missing or broken report gives a discarded value, which the caller's
    // is_object check turns into a plain test failure.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::ifstream errText(dir / "err.txt");
    std::string line;
    while (std::getline(errText, line)) {
        // A run can exit with 0 and still have logged errors, so each line starting with "[error]"
        // fails the test too.
        EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
    }
    fs::remove_all(dir);
    return j;
}

TEST(Autoplay, TwoEarlyStagesPlayToTheirEndsAndReplayForTheSameSeed) {
    const nlohmann::json first = Autoplay("--stage 0 --stages 2 --seed 7", "a");
    const nlohmann::json again = Autoplay("--stage 0 --stages 2 --seed 7", "b");
    // Asserted before the loop, since at() would throw on a report that is no object.
    ASSERT_TRUE(first.is_object());
    ASSERT_EQ(first.at("stages").size(), 2u);
    ASSERT_TRUE(again.is_object());
    for (size_t i = 0; i < 2; ++i) {
        nlohmann::json a = first.at("stages")[i];
        nlohmann::json b = again.at("stages")[i];
        EXPECT_EQ(a.at("stage"), static_cast<int>(i));
        const std::string result = a.at("result");
        EXPECT_TRUE(result == "GAMECLEAR" || result == "GAMEOVER") << result;
        EXPECT_GT(a.at("frames").get<long>(), 60);
        EXPECT_LT(a.at("peak_objects").get<int>(), 200);
        // Wall-clock time differs between equal runs, so it is taken out of both copies before
        // they are compared as a whole.
        a.erase("wall_ms");
        b.erase("wall_ms");
        EXPECT_EQ(a, b) << "the same seed plays the same stage";
    }
    // The first stage of a fresh account is cleared and paid.
    EXPECT_EQ(first.at("stages")[0].at("result"), "GAMECLEAR");
    EXPECT_GT(first.at("stages")[0].at("gold_won").get<int>(), 0);
}

} // namespace
} // namespace tv

namespace tv {
namespace {

// Each call overwrites out.txt and err.txt in dir, so they have to be read before the next run. A
// process that did not exit normally gives -1, which no exit code can equal.
int RunGame(const std::string& args, const fs::path& dir) {
    const std::string command = std::string(TURREVANE_EXE) + " " + args + " > " + (dir / "out.txt").string() +
                                " 2> " + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const fs::path& file) {
    // Binary mode keeps the bytes as written for the trace comparison; a file that cannot be
    // opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Replay, ARecordedAutoplayRunReplaysToTheSameTraceWithoutAServer) {
    const fs::path dir = fs::temp_directory_path() / ("turrevane-replay-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string recording = (dir / "run.json").string();
    ASSERT_EQ(RunGame("--headless --autoplay --stage 0 --stages 2 --seed 5 --profile " +
                          (dir / "profile").string() + " --record " + recording + " --trace " +
                          (dir / "recorded.jsonl").string(),
                      dir),
              0)
        << Slurp(dir / "err.txt");
    // The replay gets no stage, seed or profile, so what it needs of them has to come from the
    // recording.
    ASSERT_EQ(
        RunGame("--headless --replay " + recording + " --trace " + (dir / "replayed.jsonl").string(), dir), 0)
        << Slurp(dir / "err.txt");
    const std::string recorded = Slurp(dir / "recorded.jsonl");
    // Without a minimum length, two empty traces would pass the equality check below.
    EXPECT_GT(std::count(recorded.begin(), recorded.end(), '\n'), 50);
    EXPECT_NE(recorded.find("\"GAMECLEAR\""), std::string::npos);
    EXPECT_EQ(Slurp(dir / "replayed.jsonl"), recorded);
    // The replay has overwritten out.txt, so this checks its output and not that of the recorded
    // run.
    EXPECT_NE(Slurp(dir / "out.txt").find("state=GAMECLEAR"), std::string::npos);

    // A recording that lacks a reply the run asks for is refused with the reason.
    nlohmann::json cut = nlohmann::json::parse(Slurp(recording));
    cut["replies"].erase(cut["replies"].size() - 1);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next run reads it.
    std::ofstream(dir / "cut.json") << cut.dump();
    EXPECT_NE(RunGame("--headless --replay " + (dir / "cut.json").string(), dir), 0);
    EXPECT_NE(Slurp(dir / "err.txt").find("beyond the recorded replies"), std::string::npos)
        << Slurp(dir / "err.txt");
    EXPECT_NE(RunGame("--headless --replay " + (dir / "missing.json").string(), dir), 0);
    // A failed ASSERT above returns before this line and leaves the directory with its logs in
    // place.
    fs::remove_all(dir);
}

} // namespace
} // namespace tv
