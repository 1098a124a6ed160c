#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> trace;
    std::string output;
};

GameRun RunGame(const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("turrevane-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    const fs::path out = dir / "out.txt";
    fs::remove(trace);
    const std::string command = std::string(TURREVANE_EXE) + " " + args + " --profile " +
                                (dir / "profile").string() + " --trace " + trace.string() + " > " +
                                out.string() + " 2>/dev/null";
    GameRun run;
    int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        run.trace.push_back(nlohmann::json::parse(line));
    }
    std::ifstream text(out);
    std::getline(text, run.output, '\0');
    fs::remove_all(dir);
    return run;
}

std::vector<nlohmann::json> Events(const GameRun& run, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& j : run.trace) {
        if (j.at("event") == event) {
            out.push_back(j);
        }
    }
    return out;
}

TEST(HeadlessRun, UnsteeredRunReachesPlayThreeSecondsAfterThePress) {
    GameRun run = RunGame("--headless --stage 0 --seed 7 --player tester --seconds 4");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto requests = Events(run, "request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("name"), "APICalls_UseItem");
    EXPECT_EQ(requests[0].at("value"), 500);
    auto states = Events(run, "state");
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0].at("from"), "MENU");
    EXPECT_EQ(states[0].at("to"), "GAMEREADY");
    EXPECT_EQ(states[1].at("to"), "GAME");
    const double pressed = requests[0].at("t").get<double>();
    EXPECT_NEAR(states[1].at("t").get<double>() - pressed, 3.0, 0.05);
    EXPECT_NE(run.output.find("state=GAME "), std::string::npos) << run.output;
}

TEST(HeadlessRun, AStageRunLongEnoughIsClearedUnsteered) {
    GameRun run = RunGame("--headless --stage 3 --seconds 45");
    ASSERT_EQ(run.exitCode, 0);
    auto states = Events(run, "state");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().at("to"), "GAMECLEAR");
}

TEST(HeadlessRun, BadArgumentsAreRefusedWithAReason) {
    for (const char* args : {"--headless --stage 200", "--headless --frames -3", "--headless --wat",
                             "--headless --frames 3 --seconds 2"}) {
        GameRun run = RunGame(args);
        EXPECT_EQ(run.exitCode, 2) << args;
    }
    EXPECT_EQ(RunGame("--frames 3").exitCode, 2) << "without --headless there is no window yet";
}

} // namespace
