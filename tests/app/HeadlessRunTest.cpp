// The executable itself: headless runs against the in-process server and against a standalone one.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It must stand outside the unnamed namespace, or it
// would name a different variable from the C library's.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one finished process left behind: its trace with one JSON object per line, its standard
// output and its standard error as the log. The exit code stays -1 when the process did not exit
// normally.
struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> trace;
    std::string output;
    std::string log;
};

// Gives the same directory for every call within one test and a different one for each test and
// process. It needs a running test, because current_test_info is null outside one.
fs::path RunDir() {
    return fs::temp_directory_path() / ("turrevane-run-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A file that cannot be opened reads as an empty string, so callers that poll or print a log need
// no check of their own.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game with args; the profile is kept across runs of one test when given.
GameRun RunGame(const std::string& args, const fs::path& profile = {}) {
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    // Runs of one test share this directory, so the trace of the run before must go; otherwise a
    // run that wrote none would be judged by old events.
    fs::remove(trace);
    const fs::path usedProfile = profile.empty() ? dir / "profile" : profile;
    // The shell splits this line, so args may hold several options, but a path with spaces would
    // fall apart. Both output streams go to files, which are read once the process has ended.
    const std::string command = std::string(TURREVANE_EXE) + " " + args + " --profile " +
                                usedProfile.string() + " --trace " + trace.string() + " > " + out.string() +
                                " 2> " + err.string();
    GameRun run;
    int status = std::system(command.c_str());
    // The status from system is packed; the exit code can be taken out only after a normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // A line that is not valid JSON throws here and so fails the test.
        run.trace.push_back(nlohmann::json::parse(line));
    }
    run.output = ReadAll(out);
    run.log = ReadAll(err);
    // The default profile is dropped so that the next run in the same test starts with a new
    // account. A profile passed in belongs to the caller and stays.
    if (profile.empty()) {
        fs::remove_all(usedProfile);
    }
    return run;
}

// Picks the trace lines of one kind and keeps their order, so indexes and back() follow the order
// in which the run wrote them.
std::vector<nlohmann::json> Events(const GameRun& run, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& j : run.trace) {
        if (j.at("event") == event) {
            out.push_back(j);
        }
    }
    return out;
}

// Every request of the run, path and reply, with what a start-up, a lobby and a play press send.
void ExpectStartupAndBead(const GameRun& run) {
    auto requests = Events(run, "request");
    auto replies = Events(run, "reply");
    // A failed ASSERT leaves only this helper, not the calling test. The size checks must come
    // before the loop, which indexes both lists up to 2.
    ASSERT_EQ(requests.size(), 3u) << run.log;
    ASSERT_EQ(replies.size(), 3u);
    const char* paths[] = {"game_config", "myinfo", "ticket"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].at("path"), paths[i]);
        EXPECT_EQ(replies[i].at("path"), paths[i]);
        EXPECT_EQ(replies[i].at("result"), "SUCCESS") << paths[i];
        EXPECT_EQ(replies[i].at("status"), 200);
    }
    EXPECT_EQ(requests[2].at("params").at("val"), "500");
    EXPECT_EQ(requests[2].at("params").at("work"), "useitem");
    auto states = Events(run, "state");
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0].at("from"), "MENU");
    EXPECT_EQ(states[0].at("to"), "GAMEREADY");
    EXPECT_EQ(states[1].at("to"), "GAME");
    // The ticket request marks the moment of the play press. The run is to enter GAME 3 s later,
    // and the 0.05 s of tolerance equals three frames at 60 per second.
    const double pressed = requests[2].at("t").get<double>();
    EXPECT_NEAR(states[1].at("t").get<double>() - pressed, 3.0, 0.05);
    // Nothing secret travels into the trace.
    for (const auto& j : run.trace) {
        const std::string line = j.dump();
        // The names are searched for in the whole line, as keys or inside values. The quotes
        // around id limit that one to the exact word, since the bare letters also occur in
        // harmless words such as video.
        for (const char* secret : {"sign", "vyragentkey", "vyrauthkey", "tokean", "token", "\"id\"", "key"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST(HeadlessRun, TheEmbeddedServerSignsInLoadsTheAccountAndTakesTheBeadOfThePlayPress) {
    // Four seconds leave room for the 3 s between the play press and the GAME state that the
    // helper and the output check expect.
    GameRun run = RunGame("--headless --stage 0 --seed 7 --player tester --seconds 4");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ExpectStartupAndBead(run);
    EXPECT_NE(run.output.find("state=GAME "), std::string::npos) << run.output;
    // The my-info body is logged with the sign key left out.
    for (size_t at = run.log.find("\"sign\":\""); at != std::string::npos;
         at = run.log.find("\"sign\":\"", at + 1)) {
        // The 16 characters are the 8 of the key with its opening quote and the 8 of (hidden), so
        // each place where the key appears must go straight on with the placeholder.
        EXPECT_EQ(run.log.compare(at, 16, "\"sign\":\"(hidden)"), 0) << run.log.substr(at, 60);
    }
}

// A standalone server on a free port, stopped by its process id.
class StandaloneServer {
public:
    // Starts the server and waits until its log names the port it got. If the start fails or five
    // seconds pass without an address, port() stays 0, which the test has to check before using
    // it.
    explicit StandaloneServer(const fs::path& dir) : log_(dir / "server.log") {
        fs::create_directories(dir);
        const std::string db = (dir / "server.sqlite").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 of the child goes to the log file, which is emptied first so that no port
        // from an earlier server can be found in it.
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {TURREVANE_SERVER_EXE, "--port", "0", "--db", db};
        std::vector<char*> argv;
        // posix_spawn wants an array of writable char pointers closed by a null pointer. The
        // pointers lead into args, which must therefore stay unchanged until the call is done.
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, TURREVANE_SERVER_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            // The failed call may have left anything in pid_, and the wait loop and the destructor
            // both take a positive value as a running child.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < end) {
            const std::string text = ReadAll(log_);
            const size_t at = text.find("127.0.0.1:");
            if (at != std::string::npos) {
                // The address prefix is 10 characters long, so the number starts right after it;
                // atoi stops at the first character that is not a digit.
                port_ = std::atoi(text.c_str() + at + 10);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~StandaloneServer() {
        // The check matters because kill with -1 would signal every process this user may signal.
        // Waiting afterwards collects the child, so that no zombie is left and the server has
        // ended before the test goes on.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    int port() const { return port_; }
    std::string log() const { return ReadAll(log_); }

private:
    fs::path log_;
    pid_t pid_ = -1;
    // Zero means that no port is known yet; it is also what the wait loop tests.
    int port_ = 0;
};

TEST(HeadlessRun, AServerGivenByUrlServesTheWholeRoad) {
    const fs::path dir = RunDir();
    StandaloneServer server(dir / "server");
    ASSERT_GT(server.port(), 0) << server.log();
    GameRun run = RunGame("--headless --stage 0 --seconds 4 --server http://127.0.0.1:" +
                          std::to_string(server.port()));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ExpectStartupAndBead(run);
    // The server is still running here, so its log is read as it stands. The three lines show that
    // the requests reached this process and not another server.
    const std::string log = server.log();
    for (const char* line : {"GET /game_config", "GET /myinfo", "GET /ticket work=useitem"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_FALSE(fs::exists(dir / "profile" / "gameserver.sqlite")) << "no server ran in-process";
    fs::remove_all(dir);
}

TEST(HeadlessRun, TheLocalProfileKeepsOneAccountAcrossRuns) {
    const fs::path dir = RunDir();
    const fs::path profile = dir / "kept";
    // Both runs get the same profile path, which makes RunGame leave the directory in place
    // between them.
    ASSERT_EQ(RunGame("--headless --lobby --seconds 1", profile).exitCode, 0);
    ASSERT_EQ(RunGame("--headless --lobby --seconds 1", profile).exitCode, 0);
    const nlohmann::json account = nlohmann::json::parse(ReadAll(profile / "account.json"));
    sqlite3* db = nullptr;
    // Opened for reading only, so a missing database fails the test instead of being created
    // empty.
    ASSERT_EQ(sqlite3_open_v2((profile / "gameserver.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT user_id FROM accounts", -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> users;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite owns the text and may free it at the next step, so it is copied into a string at
        // once.
        users.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_EQ(users.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(users[0].rfind("local-", 0), 0u) << users[0];
    // The whole account file is searched, so the test does not depend on which field holds the id.
    EXPECT_NE(account.dump().find(users[0]), std::string::npos) << account.dump();
    fs::remove_all(dir);
}

// What only the process shows of a failed sign-in (the scene's side is ServerSceneTest's): its exit
// status, and the toast and the quit in the trace.
TEST(HeadlessRun, AFailedOrCancelledSignInExitsWithStatusFourAfterTheToastAndTheQuit) {
    for (const char* how : {"fail", "cancel"}) {
        // Ten seconds is only the upper limit; the run is expected to end itself about 3 s after
        // the toast.
        GameRun run = RunGame(std::string("--headless --seconds 10 --signin ") + how);
        EXPECT_EQ(run.exitCode, 4) << how;
        auto toasts = Events(run, "toast");
        auto quits = Events(run, "app");
        ASSERT_EQ(toasts.size(), 1u) << how;
        EXPECT_EQ(toasts[0].at("text"), "Please Check Google Play Games Login");
        ASSERT_EQ(quits.size(), 1u) << how;
        EXPECT_EQ(quits[0].at("request"), "quit");
        EXPECT_NEAR(quits[0].at("t").get<double>() - toasts[0].at("t").get<double>(), 3.0, 0.05);
        // Without a sign-in no request may go out, not even the first one for game_config.
        EXPECT_TRUE(Events(run, "request").empty());
    }
}

TEST(HeadlessRun, AnUnsteeredStageRunLosesEveryPartOnTheBlocksWithTheScoreRising) {
    GameRun run = RunGame("--headless --stage 3 --seconds 45");
    ASSERT_EQ(run.exitCode, 0);
    auto states = Events(run, "state");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().at("to"), "GAMEOVER");
    auto damage = Events(run, "damage");
    ASSERT_FALSE(damage.empty());
    // Follows the score from 0 through the block hits, so the first must report 1, the second 2
    // and so on. Damage from anything with another tag is passed over and does not move the
    // expected value.
    int score = 0;
    for (const auto& hit : damage) {
        if (hit.at("tag") == "Box" || hit.at("tag") == "SimpleBox") {
            EXPECT_EQ(hit.at("score").get<int>(), score + 1);
            score = hit.at("score").get<int>();
        }
    }
    EXPECT_GT(score, 0);
    EXPECT_EQ(damage.back().at("parts"), 0);
    // The last part has to be lost before the run's last state change, or at the same time.
    EXPECT_LE(damage.back().at("t").get<double>(), states.back().at("t").get<double>());
}

#if TURREVANE_DESKTOP
TEST(HeadlessRun, AScreenshotIsThePngOfTheRunsLastFrame) {
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    const fs::path shot = dir / "lobby.png";
    GameRun run = RunGame("--headless --lobby --seconds 1 --screenshot " + shot.string());
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string png = ReadAll(shot);
    ASSERT_GT(png.size(), 1000u);
    // The length is given because the comparison is with the 8 raw bytes that begin every PNG
    // file, not with text.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The directory for this picture does not exist, so the file cannot be written, and the run
    // has to report that with status 1 instead of ending as a success.
    EXPECT_EQ(
        RunGame("--headless --lobby --seconds 1 --screenshot " + (dir / "no" / "such" / "x.png").string())
            .exitCode,
        1);
    fs::remove_all(dir);
}
#endif

TEST(HeadlessRun, TheOverlayReportsTheRunsFigures) {
    GameRun run = RunGame("--headless --stage 0 --seconds 2 --overlay");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.output.find("overlay: 60 fps"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("state GAME"), std::string::npos) << run.output;
    // The embedded server answered the start-up requests over loopback.
    EXPECT_NE(run.output.find("in flight   last reply "), std::string::npos) << run.output;
    // Without the option no overlay line may be printed, which shows that the checks above do not
    // match ordinary output.
    EXPECT_EQ(RunGame("--headless --stage 0 --seconds 1").output.find("overlay:"), std::string::npos);
}

TEST(HeadlessRun, TheClearsDoubleButtonPaysTwiceTheGoldOnlyForAWatchedAd) {
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    const fs::path script = dir / "double.script";
    // Each until line gives a limit in seconds, and the steps rely on their order: the double
    // button is waited for only after GAMECLEAR. The last wait leaves time for the ad's result and
    // the request that follows. The temporary stream closes at the end of the statement, so the
    // script is complete before a run reads it.
    std::ofstream(script) << "until pressable PlayButton 10\npress PlayButton\nuntil state GAMECLEAR 60\n"
                             "until pressable DoubleButton 20\nwait 1.5\npress DoubleButton\nwait 3\n";
    for (const char* ads : {"reward", "cancel", "fail"}) {
        SCOPED_TRACE(ads);
        GameRun run = RunGame(std::string("--headless --stage 0 --seed 1 --reach-goal --ads ") + ads +
                              " --script " + script.string());
        ASSERT_EQ(run.exitCode, 0) << run.log;
        std::vector<nlohmann::json> logs;
        int views = 0;
        for (const auto& request : Events(run, "request")) {
            if (request.at("path") == "gamelog") {
                logs.push_back(request.at("params"));
            }
            // The comparison counts as 1 or 0, so views ends up as the number of user_ad requests.
            views += request.at("path") == "user_ad";
        }
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs.front().at("levelcomplete"), "1");
        // The first gamelog is the single payment in all three cases. With a reward a second one
        // follows with twice its amount, so 30 would be followed by 60.
        const std::string single = logs.front().at("addgold");
        if (std::string(ads) == "reward") {
            ASSERT_EQ(logs.size(), 2u);
            EXPECT_EQ(logs.back().at("levelcomplete"), "2");
            EXPECT_EQ(logs.back().at("addgold"), std::to_string(2 * std::stoi(single)));
            EXPECT_EQ(logs.back().at("stage"), "0");
            EXPECT_EQ(views, 1);
        } else {
            EXPECT_EQ(logs.size(), 1u) << "an ad that was not watched pays only the single gold";
            EXPECT_EQ(views, 0);
        }
    }
    fs::remove_all(dir);
}

TEST(HeadlessRun, BadArgumentsAreRefusedWithAReason) {
    for (const char* args : {"--headless --stage 200", "--headless --frames -3", "--headless --wat",
                             "--headless --frames 3 --seconds 2", "--headless --server ftp://host/",
                             "--headless --server http://host/?a=1", "--headless --server http:///",
                             "--headless --signin maybe", "--headless --ads maybe"}) {
        GameRun run = RunGame(args);
        // Status 2 stands for refused arguments, apart from 1 for a screenshot that could not be
        // written and 4 for a failed sign-in.
        EXPECT_EQ(run.exitCode, 2) << args;
    }
    EXPECT_EQ(RunGame("--frames 3").exitCode, 2) << "the run options of a headless run need --headless";
}

TEST(WindowRun, OpensAWindowOnAnXServer) {
    // The shell finds out whether the tool is there; a machine without it skips the test instead
    // of failing it.
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    // The X server path loads the system's GL driver and D-Bus, which keep allocations to the end
    // of the process; the leak check is left to the dummy-display run, which runs our code alone.
    const std::string command = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                "xvfb-run -a -s '-screen 0 1080x1920x24' " +
                                std::string(TURREVANE_EXE) + " --seconds 2 --profile " +
                                (dir / "profile").string() + " > " + (dir / "out.txt").string() + " 2> " +
                                (dir / "err.txt").string();
    int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so this has to be settled first.
    ASSERT_TRUE(WIFEXITED(status));
    const std::string log = ReadAll(dir / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("[info] Window: "), std::string::npos) << log;
    fs::remove_all(dir);
}

TEST(WindowRun, OpensPlaysAndClosesOnTheDummyDisplay) {
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    // SDL's dummy drivers need neither a screen nor a sound device, so the windowed path, without
    // --headless, can run on any machine.
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(TURREVANE_EXE) +
                                " --seconds 1 --profile " + (dir / "profile").string() + " > " +
                                (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir / "err.txt");
    EXPECT_NE(ReadAll(dir / "err.txt").find("game server: http://127.0.0.1:"), std::string::npos);
    fs::remove_all(dir);
}

TEST(WindowRun, TheWindowReopensAtTheSizeKeptInTheProfile) {
    const fs::path dir = RunDir();
    fs::create_directories(dir);
    // The same command runs twice on one profile: the first run writes window.json, the second has
    // to open with what the test put there.
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(TURREVANE_EXE) +
                                " --seconds 0.5 --overlay --profile " + (dir / "profile").string() + " > " +
                                (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(dir / "err.txt");
    const fs::path kept = dir / "profile" / "window.json";
    nlohmann::json placement = nlohmann::json::parse(ReadAll(kept));
    EXPECT_GE(placement.at("height").get<int>(), 320);
    placement["width"] = 300;
    placement["height"] = 533;
    // The stream is a temporary and closes at the end of this statement, so the edited size is on
    // disk before the second run starts.
    std::ofstream(kept) << placement.dump();
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(dir / "err.txt");
    EXPECT_NE(ReadAll(dir / "err.txt").find("Window: 300x533"), std::string::npos)
        << ReadAll(dir / "err.txt");
    // The second run must also leave the width at 300 when it ends, not put its default back.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(kept)).at("width"), 300);
    fs::remove_all(dir);
}

} // namespace
