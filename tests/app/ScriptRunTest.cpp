// Scripted runs of the executable: the suite's scripts against the embedded server, the exit
// statuses and messages of malformed and failing scripts, standard input and the window form.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built executable as a child process and judges it from outside, by its exit status, its
// error log and the files it leaves behind. Each test makes a RunFolder, picks or writes a script
// there, passes both to RunGame and checks the Result. The parameterised suite takes its cases
// from this folder and reads each script's own text for the options to run with and the
// screenshots to expect.
const fs::path kScripts = fs::path(TURREVANE_SOURCE_DIR) / "tests" / "app" / "scripts";

std::string ReadAll(const fs::path& file) {
    // Binary mode keeps PNG bytes as they are. A file that cannot be opened reads as an empty
    // string, so a missing screenshot or log shows up in the caller's size or content check.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own for each test, removed with it.
class RunFolder {
public:
    RunFolder() {
        // There is a current test only while one is running, so a RunFolder has to be made inside
        // a test body. A parameterised test's name holds a slash, as in "Test/demo", which would
        // otherwise add a folder level.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        // The process id keeps test processes running side by side apart; the test name does the
        // same for tests within one process.
        dir_ = fs::temp_directory_path() / ("turrevane-script-" + std::to_string(::getpid()) + "-" + name);
        // Leftovers of an earlier process with the same id would otherwise supply an old profile
        // or screenshot.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~RunFolder() { fs::remove_all(dir_); }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

struct Result {
    // No exit status is negative, so -1 cannot be mistaken for one a test expects.
    int exitCode = -1;
    std::string err;
};

// Runs the game in dir with a fresh profile there; env goes in front of the command.
Result RunGame(const fs::path& dir, const std::string& args, const std::string& env = "") {
    // The shell enters dir first, so relative names in args and scripts, and both output files,
    // land there. The variables apply to this one command. As args is pasted in unquoted, it may
    // carry a redirection such as "< in.script".
    const std::string command = "cd " + dir.string() + " && " + env + " " + TURREVANE_EXE + " " + args +
                                " --profile " + (dir / "profile").string() + " > out.txt 2> err.txt";
    // The call blocks until the command has ended, so err.txt is complete when it is read below.
    const int status = std::system(command.c_str());
    Result r;
    // The status is in wait format, not the plain exit code, and WEXITSTATUS has a meaning only
    // after a normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(dir / "err.txt");
    return r;
}

// The command-line options a suite script states on its "# args:" line.
std::string ArgsOf(const fs::path& script) {
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind("# args:", 0) == 0) {
            // The marker is 7 characters long. "# args: --headless" gives " --headless", whose
            // leading space the search for the window form relies on.
            return line.substr(7);
        }
    }
    // A script without the line gets no options and so runs in the window form.
    return {};
}

std::vector<std::string> ShotsOf(const fs::path& script) {
    std::vector<std::string> shots;
    // Only a command at the very start of a line counts: "shot demo.png" gives "demo.png", while
    // an indented or commented one gives nothing.
    const std::regex shot(R"(^shot\s+(\S+))");
    std::ifstream in(script);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, shot)) {
            shots.push_back(m[1]);
        }
    }
    return shots;
}

std::vector<std::string> SuiteScripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kScripts)) {
        if (entry.path().extension() == ".script") {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

class SuiteScript : public ::testing::TestWithParam<std::string> {};

TEST_P(SuiteScript, RunsToItsLastLineAndTakesItsShots) {
    const fs::path script = kScripts / GetParam();
    const std::vector<std::string> shots = ShotsOf(script);
#if !TURREVANE_SCREENSHOTS
    // Scripts that take no shots still run in such a build.
    if (!shots.empty()) {
        GTEST_SKIP() << "this build draws no screenshots";
    }
#endif
    RunFolder dir;
    // A script for the window runs on SDL's dummy display.
    const std::string args = ArgsOf(script);
    // The added space lets the option match at the end of args too, and the spaces on both sides
    // keep a longer option that merely begins the same from matching.
    const bool window = (args + " ").find(" --headless ") == std::string::npos;
    const Result r = RunGame(dir.path(), args + " --script " + script.string(),
                             window ? "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy" : "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& shot : shots) {
        const std::string png = ReadAll(dir.path() / shot);
        // The size check rules out an empty or barely started file before the signature is
        // compared.
        ASSERT_GT(png.size(), 1000u) << shot;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << shot;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique, so two scripts must differ in more than punctuation before their first dot.
INSTANTIATE_TEST_SUITE_P(Scripts, SuiteScript, ::testing::ValuesIn(SuiteScripts()), [](const auto& p) {
    std::string name = p.param.substr(0, p.param.find('.'));
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(ScriptedGame, MalformedAndFailingScriptsStopWithTheirStatusAndLine) {
    struct Case {
        const char* text;
        int exitCode;
        const char* message; // a regular expression the last line of the log matches
    };
    const Case cases[] = {
        {"back\njump 3\n", 2, R"(^bad\.script:2: unknown command "jump" \(commands: .*\)$)"},
        {"wait 1.5.2\n", 2,
         R"(^bad\.script:1: wait: bad number "1\.5\.2" for wait \(seconds, such as 1\.5\)$)"},
        {"# lobby\n\npress\n", 2, R"(^bad\.script:3: press: missing argument \(press PATH\)$)"},
        {"until pressable PlayButton 10\npress PlayButon\n", 5,
         R"(^bad\.script:2: press PlayButon: no UI object matches PlayButon; nearest: Managers/Canvas/MENU_CG/PlayButton, .*$)"},
        {"until state GAMEOVER 0.5\n", 5,
         R"(^bad\.script:1: until state GAMEOVER: timed out after 0\.5 s waiting for state GAMEOVER \(the state is MENU\)$)"},
        {"until pressable PlayButton 10\nexpect text PlayButton Go\n", 5,
         R"(^bad\.script:2: expect text PlayButton: expected "Go", found "PLAY"$)"},
        {"dump no/such/dir/x.json\n", 1,
         R"(^bad\.script:1: dump no/such/dir/x\.json: cannot write no/such/dir/x\.json$)"},
    };
    RunFolder dir;
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the game starts; opening it again replaces the previous case.
        std::ofstream(dir.path() / "bad.script") << c.text;
        const Result r = RunGame(dir.path(), "--headless --lang en --script bad.script");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.text << r.err;
        // The failure is the last thing the run says.
        std::string last = r.err.substr(0, r.err.find_last_not_of('\n') + 1);
        // Where no newline is left, npos + 1 wraps to 0 and the whole text is kept. A log of
        // "a\nb\n" is first trimmed to "a\nb" and then cut to "b".
        last = last.substr(last.find_last_of('\n') + 1);
        EXPECT_TRUE(std::regex_match(last, std::regex(c.message))) << c.text << "\n  gave: " << last;
    }
}

TEST(ScriptedGame, APressOnAButtonThatMovesFromUnderTheFingerIsReported) {
    // The clear pop-up pops in: its buttons grow and move for a moment after they can first be hit.
    RunFolder dir;
    std::ofstream(dir.path() / "early.script") << "until pressable PlayButton 10\npress PlayButton\n"
                                                  "until state GAMECLEAR 60\nuntil pressable NextButton 20\n"
                                                  "press NextButton\n";
    const Result r = RunGame(dir.path(), "--headless --lang en --seed 1 --reach-goal --script early.script");
    // Being pressable is not enough: the button can be hit already, but a press on it fails if it
    // moves before the release.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(
        r.err.find("early.script:5: press NextButton: NextButton moved away from under the press before its "
                   "release (is it still moving?)"),
        std::string::npos)
        << r.err;
}

TEST(ScriptedGame, ReadsTheScriptFromStandardInputAndRefusesWhatItCannotRun) {
    RunFolder dir;
    std::ofstream(dir.path() / "in.script")
        << "until pressable PlayButton 10\npress PlayButton\nuntil state GAME 10\n";
    Result r = RunGame(dir.path(), "--headless --script - < in.script");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The space after GAME keeps GAMEOVER and GAMECLEAR from matching.
    EXPECT_NE(ReadAll(dir.path() / "out.txt").find("state=GAME "), std::string::npos);
    std::ofstream(dir.path() / "in.script") << "wait x\n";
    r = RunGame(dir.path(), "--headless --script - < in.script");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("<stdin>:1: wait: bad number \"x\""), std::string::npos) << r.err;

    // Each of these command lines has to end with the same status as a script that does not parse.
    for (const char* args :
         {"--headless --script no-such.script", "--headless --script in.script --seconds 3",
          "--headless --script in.script --lobby", "--headless --script",
          "--headless --economy-set service.ischek=on", "--headless --economy-set gold",
          "--headless --economy-set service.ischeck=on --server http://127.0.0.1:9/"}) {
        EXPECT_EQ(RunGame(dir.path(), args).exitCode, 2) << args;
    }
}

#if TURREVANE_SCREENSHOTS
TEST(ScriptedGame, DrivesTheWindowOnTheDummyDisplay) {
    RunFolder dir;
    std::ofstream(dir.path() / "demo.script")
        << "until pressable PlayButton 10\npress PlayButton\n"
           "until state GAME 10\nexpect visible ScoreText\nshot demo.png\n";
    const Result r =
        RunGame(dir.path(), "--script demo.script", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[info] Window: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(dir.path() / "demo.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    std::ofstream(dir.path() / "demo.script") << "until state GAMEOVER 0.5\n";
    const Result failed =
        RunGame(dir.path(), "--script demo.script", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    // A failed step gives the same status in the window form as it does headless.
    EXPECT_EQ(failed.exitCode, 5);
    EXPECT_NE(failed.err.find("demo.script:1: until state GAMEOVER: timed out after 0.5 s"),
              std::string::npos)
        << failed.err;
}
#endif

} // namespace
