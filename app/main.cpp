// The game executable. Headless mode plays a stage with no window on a virtual clock, against the
// reference game server started in-process or against the server given by --server.
//
// Without --headless it opens the desktop window.
//
// Exit status: 0 the run ended (its time ran out, or the game quit after signing in); 1 the run could
// not be set up (profile, assets, trace file, game server); 2 a bad command line; 3 the play button
// never became pressable; 4 the game quit because the sign-in failed or was cancelled; 5 a script's
// expectation, wait or press failed (docs/SCRIPTING.md).
#include "app/Autoplay.h"
#include "app/DebugOverlay.h"
#include "app/EconomySettings.h"
#include "app/GameScene.h"
#include "app/GameSceneAds.h"
#include "app/GameSession.h"
#include "app/RunTrace.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/sound/SoundRecipes.h"
#include "flow/GameController.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Screen.h"
#include "platform/services/Services.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "snake/CameraResolution.h"
#include "snake/SnakeMovement.h"
#include "turrevane/Version.h"

#if TURREVANE_DESKTOP
#include "app/DebugOverlayView.h"
#include "app/art/ArtRecipes.h"
#include "app/art/ChapterThemes.h"
#include "app/icons/IconRecipe.h"
#include "platform/audio/AudioBackend.h"
#include "platform/prefs/WindowPlacement.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SdlVibration.h"
#include "platform/sdl/SdlWindow.h"
#endif

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// When the process started, for the window's start-up time in the log.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// Usage prints these same numbers for the people and scripts that run the program, so a change
// here needs one there.
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNeverPlayed = 3;
constexpr int kExitSignInFailed = 4;
constexpr int kExitScriptFailed = 5;
// The size a screenshot is drawn at.
constexpr int kShotWidth = 540;
constexpr int kShotHeight = 960;
// Parts --reach-goal adds at the start of play, so its clear counts a tail of six into gold.
constexpr int kReachGoalExtraParts = 6;

// What the command line asked for. ParseArgs fills it, main replaces assets with the folder it
// found, and WriteChangedEconomy may set economyFile; after that the run functions only read it.
// An empty string or an empty optional means the option was not given.
struct Options {
    bool headless = false;
    bool lobby = false;
    // Press the back key once in the live lobby (the quit confirmation); implies lobby.
    bool back = false;
    // Read by RunWindowed and RunHeadless: they set IsShotDistance before the first frame and call
    // HelpToTheGoal on each frame.
    bool reachGoal = false;
    // Without --stage the lobby plays where the account stands; without --seed a window run draws
    // a fresh seed and a headless run uses 1.
    std::optional<int> stage;
    std::optional<int> seed;
    std::string player;
    std::string profile;
    std::string server;
    std::string caFile;
    std::string signIn;
    // How rewarded ads end: reward, cancel, fail or panel; empty is panel in the window, reward headless.
    std::string ads;
    std::string language;
    // ParseArgs lets at most one of frames and seconds through. With neither, a headless run
    // without a script lasts 60 seconds of virtual time.
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string trace;
    std::string screenshot;
    // --autoplay: the autopilot plays `stages` stages in a row; --report writes them as JSON.
    bool autoplay = false;
    int stages = 1;
    std::string report;
    // --record FILE keeps an autoplay run for --replay FILE, which plays it back with no server.
    std::string record;
    // When set, main takes the replay branch before it looks at autoplay, the window or the plain
    // headless run.
    std::string replay;
    // Empty finds the assets beside the program (../share/turrevane).
    int shotWidth = kShotWidth;
    int shotHeight = kShotHeight;
    std::string assets;
    bool overlay = false;
    // The parsed --script, when one was given.
    std::optional<tv::Script> script;
    // --economy-set KEY=VALUE, in order, and the changed rules written for the embedded server.
    std::vector<std::string> economySettings;
    // Stays empty without --economy-set; OpenSession takes a non-empty path as a file it has to
    // remove.
    std::filesystem::path economyFile;
};

// Goes to standard error after an unknown argument, while --help passes standard output, so the
// text can be piped.
void Usage(std::ostream& out = std::cerr) {
    out << "usage: turrevane [--profile DIR] [--server URL [--ca-file FILE]] [--player ID] [--lang CODE]\n"
           "                 [--seconds T] [--overlay] [--assets DIR] [--script FILE] [--reach-goal]\n"
           "                 [--ads MODE]\n"
           "       opens the game's window (the mouse is the finger, Escape is back, F3 the debug\n"
           "       overlay, F11 or Alt+Enter full screen)\n"
           "   or: turrevane --headless [--stage N] [--seed S] [--player ID] [--profile DIR]\n"
           "                 [--server URL] [--signin fail|cancel] [--ads MODE] [--lang CODE]\n"
           "                 [--lobby | --back | --reach-goal]\n"
           "                 [--frames N | --seconds T | --script FILE] [--trace FILE]\n"
           "                 [--screenshot FILE.png] [--shot-size WxH] [--overlay] [--assets DIR]\n"
           "                 [--economy-set KEY=VALUE ...]\n"
           "   or: turrevane --version | --help\n"
           "   or: turrevane --headless --autoplay [--stage N] [--stages K] [--seed S] [--report FILE.json]\n"
           "                 [--record FILE] [--trace FILE]\n"
           "   or: turrevane --headless --replay FILE [--trace FILE]\n"
           "  --server URL   play against this game server (http:// or https://); without it the\n"
           "                 reference server runs in-process with its database in the profile\n"
           "  --ca-file FILE also trust the certificate authorities in this PEM file (a\n"
           "                 self-hosted HTTPS server with a private authority)\n"
           "  --player ID    sign in as this account id; otherwise the profile's own account\n"
           "  --signin fail|cancel  script a failed or cancelled sign-in (the game quits 3 s later)\n"
           "  --ads reward|cancel|fail|panel  how every rewarded ad ends: watched, closed early or\n"
           "                 not loaded (default reward); panel shows the simulated ad with a countdown\n"
           "                 and a close button, as the window does unless told otherwise\n"
           "  --lobby        stay in the lobby instead of pressing play\n"
           "  --back         stay in the lobby and press the back key once it is live\n"
           "  --reach-goal   a short course in god mode with six extra parts, so the unsteered\n"
           "                 run reaches the goal and its clear counts a tail into gold (also in\n"
           "                 the window, for scripted demos)\n"
           "  --screenshot FILE.png  draw the last frame of the run at 540 x 960 into FILE.png\n"
           "  --shot-size WxH  the screenshot's size instead, e.g. 540x1170 for a 9:19.5 phone\n"
           "  --overlay      show the debug overlay (frame rate and times, objects, state,\n"
           "                 requests); headless it is drawn into the screenshot and printed\n"
           "  --assets DIR   the game's data folder (default: ../share/turrevane from the\n"
           "                 program's folder)\n"
           "  --script FILE  play the commands in FILE (- for standard input) instead of pressing\n"
           "                 play; the run ends with the script (docs/SCRIPTING.md)\n"
           "  --economy-set KEY=VALUE  change one rule of the embedded server's economy for this\n"
           "                 run, such as service.ischeck=on or new_account.free_play=false\n"
           "exit status: 0 done, 1 set-up failed or a shot or dump not written, 2 bad arguments\n"
           "             or a malformed script, 3 play never pressable, 4 quit after a failed or\n"
           "             cancelled sign-in, 5 a script's expectation, wait or press failed\n";
}

// Succeeds only when the whole text is one number in range for T: "12" passes, while "12x", " 12",
// "+12" and empty text fail. For "12x" out has already become 12 when false comes back, so callers
// must drop the value on failure.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
    return err == std::errc{} && end == text.data() + text.size();
}

// The profile folder when none is given: the user's data folder.
std::string DefaultProfile() {
    // A variable that is set but empty counts as unset, so the search moves on to HOME and at last
    // to a folder relative to the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return (std::filesystem::path(data) / "turrevane").string();
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return (std::filesystem::path(home) / ".local" / "share" / "turrevane").string();
    }
    return "turrevane-profile";
}

// Reads and parses a script file ("-" for standard input); reports what is wrong and returns nullopt.
std::optional<tv::Script> LoadScript(std::string_view file) {
    // 4 shifted left by 20 is 4 * 1048576 = 4194304 bytes; a script of exactly that size is still
    // accepted.
    constexpr size_t kMaxScriptBytes = 4u << 20;
    std::string text;
    // The name used in messages about the script's content. It is the path as given, or <stdin>
    // where the argument was only a dash.
    std::string label(file);
    if (file == "-") {
        label = "<stdin>";
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in{std::string(file), std::ios::binary};
        // On Linux a folder can be opened for reading as if it were a file, and only the reads
        // fail, so it would pass for an empty script without the second test.
        if (!in || std::filesystem::is_directory(std::string(file))) {
            std::cerr << "turrevane: cannot read the script " << file << "\n";
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (text.size() > kMaxScriptBytes) {
        std::cerr << label << ": the script is larger than 4 MiB\n";
        return std::nullopt;
    }
    tv::ScriptParse parsed = tv::ParseScript(text, label);
    if (!parsed.ok()) {
        std::cerr << parsed.error << "\n";
        return std::nullopt;
    }
    return std::move(parsed.script);
}

// Reads the command line; reports the first bad argument and returns nullopt.
std::optional<Options> ParseArgs(int argc, char** argv) {
    // Each option is checked by itself as it is read, and combinations only after the loop, so the
    // order of options does not matter to those checks. When an option with a value is repeated
    // the last one stands, except that --economy-set collects its settings in order.
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. It takes that argument whatever it looks like: "--player --lobby" signs in
        // as "--lobby". The view points into argv, which lasts as long as the program.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                std::cerr << "turrevane: " << arg << " needs a value\n";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--lobby") {
            o.lobby = true;
        } else if (arg == "--back") {
            o.lobby = true;
            o.back = true;
        } else if (arg == "--reach-goal") {
            o.reachGoal = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            // Leaves at once with 0, so arguments after --help are not looked at; a bad one before
            // it has already ended the parse.
            std::exit(0);
        } else if (arg == "--version") {
            std::cout << "turrevane " << tv::kVersion << "\n";
            std::exit(0);
        } else if (arg == "--overlay") {
            o.overlay = true;
        } else if (arg == "--stage") {
            int stage = 0;
            // The tests run left to right and stop at the first failure, so the number is parsed
            // only when there is a value and its range is judged only when it parsed.
            if (!value(v) || !ParseNumber(v, stage) || stage < 0 || stage > 199) {
                std::cerr << "turrevane: --stage takes a stage index from 0 to 199\n";
                return std::nullopt;
            }
            o.stage = stage;
        } else if (arg == "--seed") {
            int seed = 0;
            if (!value(v) || !ParseNumber(v, seed)) {
                std::cerr << "turrevane: --seed takes an integer\n";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (arg == "--player") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --player takes an account id\n";
                return std::nullopt;
            }
            o.player = v;
        } else if (arg == "--profile") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --profile takes a folder\n";
                return std::nullopt;
            }
            o.profile = v;
        } else if (arg == "--server") {
            // The normalised form serves only as a test here; the URL is kept as it was typed and
            // handed to the session that way.
            if (!value(v) || !tv::GameSession::NormalizeServerUrl(std::string(v))) {
                std::cerr
                    << "turrevane: --server takes an http:// or https:// URL with a host and no query\n";
                return std::nullopt;
            }
            o.server = v;
        } else if (arg == "--ads") {
            if (!value(v) || !tv::IsAdsMode(std::string(v))) {
                std::cerr << "turrevane: --ads takes reward, cancel, fail or panel\n";
                return std::nullopt;
            }
            o.ads = v;
        } else if (arg == "--ca-file") {
            std::string error;
            // The authorities go to the shared HTTP client while the command line is still being
            // read, so they are in place before any session contacts a server. With no value the
            // call is skipped and error stays empty, which leaves the reason out of the message.
            if (!value(v) || !tv::HttpClient::Instance().TrustCaFile(std::string(v), error)) {
                std::cerr << "turrevane: --ca-file takes a PEM file of certificate authorities"
                          << (error.empty() ? "" : ": " + error) << "\n";
                return std::nullopt;
            }
            o.caFile = v;
        } else if (arg == "--signin") {
            if (!value(v) || (v != "fail" && v != "cancel")) {
                std::cerr << "turrevane: --signin takes fail or cancel\n";
                return std::nullopt;
            }
            o.signIn = v;
        } else if (arg == "--lang") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --lang takes a language code such as en or ko\n";
                return std::nullopt;
            }
            o.language = v;
        } else if (arg == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) {
                std::cerr << "turrevane: --frames takes a count of frames\n";
                return std::nullopt;
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            double s = 0;
            // Written as a negated >= because std::from_chars accepts "nan" for a double. Every
            // comparison with NaN is false, so s < 0.0 would let it through while this form
            // refuses it.
            if (!value(v) || !ParseNumber(v, s) || !(s >= 0.0)) {
                std::cerr << "turrevane: --seconds takes a non-negative number of seconds\n";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--stages") {
            // Parses straight into the option. A half-read or out-of-range number left there does
            // no harm, since the whole Options is dropped when this returns nullopt.
            if (!value(v) || !ParseNumber(v, o.stages) || o.stages < 1 || o.stages > 200) {
                std::cerr << "turrevane: --stages takes a count from 1 to 200\n";
                return std::nullopt;
            }
        } else if (arg == "--record" || arg == "--replay") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: " << arg << " takes a file\n";
                return std::nullopt;
            }
            (arg == "--record" ? o.record : o.replay) = v;
        } else if (arg == "--report") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --report takes a JSON file\n";
                return std::nullopt;
            }
            o.report = v;
        } else if (arg == "--trace") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --trace takes a file\n";
                return std::nullopt;
            }
            o.trace = v;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --screenshot takes a PNG file\n";
                return std::nullopt;
            }
#if TURREVANE_DESKTOP
            o.screenshot = v;
#else
            std::cerr << "turrevane: this build draws no screenshots (no desktop backend)\n";
            return std::nullopt;
#endif
        } else if (arg == "--shot-size") {
            // For "540x1170" the x is at index 3, so the width comes from "540" and the height
            // from "1170". A missing value gives npos, which ends the condition below before any
            // substr. "540x" leaves an empty height, which ParseNumber refuses.
            const size_t x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.shotWidth) ||
                !ParseNumber(v.substr(x + 1), o.shotHeight) || o.shotWidth < 90 || o.shotHeight < 90 ||
                o.shotWidth > 4096 || o.shotHeight > 4096) {
                std::cerr << "turrevane: --shot-size takes WIDTHxHEIGHT in pixels, 90 to 4096 each\n";
                return std::nullopt;
            }
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --script takes a file, or - for standard input\n";
                return std::nullopt;
            }
            // Loaded and parsed while the command line is read, so a malformed script ends the
            // program with the usage status before any session, server or window exists.
            o.script = LoadScript(v);
            if (!o.script) {
                return std::nullopt;
            }
#if !TURREVANE_DESKTOP
            // Without a drawing backend ScriptDrawing leaves the shot hook empty, so a script that
            // is refused here stops before the run starts and not somewhere in the middle of play.
            if (std::string refused = tv::RefuseShotsWithoutDrawing(*o.script); !refused.empty()) {
                std::cerr << refused << "\n";
                return std::nullopt;
            }
#endif
        } else if (arg == "--economy-set") {
            // The search for '=' has to come before front(), because front() on empty text is
            // undefined and empty text has no '='. The key may not be empty, but "KEY=" passes
            // here, and so does a value that contains another '='; whether the setting fits the
            // rules is decided later in WriteChangedEconomy.
            if (!value(v) || v.find('=') == std::string_view::npos || v.front() == '=') {
                std::cerr << "turrevane: --economy-set takes KEY=VALUE, such as service.ischeck=on\n";
                return std::nullopt;
            }
            o.economySettings.emplace_back(v);
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --assets takes a folder\n";
                return std::nullopt;
            }
            o.assets = v;
        } else {
            std::cerr << "turrevane: unknown argument " << arg << "\n";
            Usage();
            return std::nullopt;
        }
    }
    // Both set the length of the run, and RunHeadless would silently prefer the frames.
    if (o.frames && o.seconds) {
        std::cerr << "turrevane: give --frames or --seconds, not both\n";
        return std::nullopt;
    }
    // Testing lobby also covers --back, which sets it. --seconds stays allowed because the window
    // takes it as its own limit, and --shot-size because a script's shots in the window use it.
    if (!o.headless && (o.frames || !o.trace.empty() || !o.screenshot.empty() || o.lobby)) {
        std::cerr << "turrevane: --frames, --trace, --screenshot and --lobby need --headless\n";
        return std::nullopt;
    }
    // A headless script decides by itself when the run ends, so a frame budget would be ignored.
    // In the window --seconds may go with a script, and whichever ends first closes the run.
    if (o.script && o.headless && (o.frames || o.seconds || o.lobby)) {
        std::cerr << "turrevane: a headless --script runs to its last line; leave out --frames, --seconds, "
                     "--lobby and --back\n";
        return std::nullopt;
    }
    if (!o.economySettings.empty() && !o.server.empty()) {
        std::cerr << "turrevane: --economy-set changes the embedded server's rules; it does not go with "
                     "--server\n";
        return std::nullopt;
    }
    if (o.profile.empty()) {
        o.profile = DefaultProfile();
    }
    return o;
}

// Shared by the window, headless, replay and autoplay runs, so a new session option has to be
// copied only here. RunReplayCommand afterwards swaps the profile for a folder of its own.
tv::SessionOptions SessionOptionsOf(const Options& o) {
    tv::SessionOptions setup;
    setup.profile = o.profile;
    setup.assets = o.assets;
    setup.serverUrl = o.server;
    setup.player = o.player;
    setup.signIn = o.signIn;
    setup.language = o.language;
    setup.appVersion = tv::kVersion;
    setup.seed = tv::GameSession::RunSeed(o.seed, !o.headless);
    setup.economyFile = o.economyFile;
    return setup;
}

// The run's ads service: the simulated panel in the window unless --ads says otherwise.
bool InstallAds(const Options& o, std::string& error) {
    // An explicit --ads wins over both defaults. The headless default needs no one to watch or
    // close an ad, so an unattended run is not held up by the panel.
    const std::string mode = !o.ads.empty() ? o.ads : o.headless ? "reward" : "panel";
    std::shared_ptr<tv::AdsService> ads = tv::MakeAdsService(mode, error);
    if (!ads) {
        return false;
    }
    tv::Services::SetAds(std::move(ads));
    return true;
}

// Writes the rules --economy-set changed to a temporary file for the embedded server; false, with
// the reason told, when a setting does not fit the rules.
bool WriteChangedEconomy(Options& o) {
    if (o.economySettings.empty()) {
        return true;
    }
    // The process id in the name keeps runs started at the same time from writing over each
    // other's rules.
    const std::filesystem::path changed = std::filesystem::temp_directory_path() /
                                          ("turrevane-economy-" + std::to_string(::getpid()) + ".json");
    std::string error;
    // Reads economy.json from o.assets, so main has to have put the folder it found there before
    // calling this.
    if (!tv::WriteEconomyWithSettings(std::filesystem::path(o.assets) / "economy.json", o.economySettings,
                                      changed, error)) {
        std::cerr << "turrevane: --economy-set: " << error << "\n";
        return false;
    }
    // Set only once the file has been written, so a non-empty path means there are changed rules
    // to pass on.
    o.economyFile = changed;
    return true;
}

// Opens the run's session; the embedded server reads changed rules once, so their file goes then.
std::unique_ptr<tv::GameSession> OpenSession(const Options& o, std::string& error) {
    // The result is held while the file is removed, so the file goes whether the session opened or
    // not. The error_code form keeps a failed removal from throwing, and its result is dropped
    // because a leftover temporary file does not affect the run.
    std::unique_ptr<tv::GameSession> session = tv::GameSession::Open(SessionOptionsOf(o), error);
    if (!o.economyFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(o.economyFile, ignored);
    }
    return session;
}

// Saves the preferences, stops the in-process server and, when the game asked for it, starts the
// program again in place.
int EndRun(std::unique_ptr<tv::GameSession>& session, tv::AppRequest asked, char** argv, int exitCode) {
    // The session has to be closed before execv. A successful execv replaces the process without
    // running destructors, so whatever the session does on closing would otherwise be skipped on a
    // restart.
    session.reset();
    if (asked == tv::AppRequest::Restart) {
        // Text still in the stream's buffer would vanish with the old process image.
        std::cout.flush();
        // /proc/self/exe is Linux's link to the running program, so this works even when argv[0]
        // is a bare name found through PATH. The same argv gives the new run the same options.
        // execv returns only when it fails, so the lines after it are the failure path.
        execv("/proc/self/exe", argv);
        std::perror("turrevane: restart failed");
        return kExitRunFailed;
    }
    return exitCode;
}

// What a script cannot do without drawing: its shots, made at the size of --screenshot (or
// --shot-size), with the debug overlay on them while it shows.
tv::ScriptHooks ScriptDrawing([[maybe_unused]] tv::Scene& scene, [[maybe_unused]] tv::DebugOverlay& overlay,
                              [[maybe_unused]] int shotWidth, [[maybe_unused]] int shotHeight) {
    // The shot hook keeps references to scene and overlay, so both have to outlive the runner that
    // holds the hooks. RunWindowed and RunHeadless declare them before the runner, which is
    // therefore destroyed first.
    tv::ScriptHooks hooks;
#if TURREVANE_DESKTOP
    tv::art::RegisterSpriteRecipes(tv::sdl::RecipeBook::Shared());
    hooks.shot = [&scene, &overlay, shotWidth, shotHeight](const std::string& file, std::string& error) {
        // The window keeps its own size; the shot is drawn at the size every shot has.
        const int width = tv::Screen::width();
        const int height = tv::Screen::height();
        tv::sdl::OffscreenRenderer shot(shotWidth, shotHeight);
        bool ok = shot.ok();
        if (ok) {
            shot.Draw(scene);
            if (overlay.visible()) {
                tv::DrawDebugOverlay(overlay, shot.renderer());
            }
            ok = shot.SavePng(file);
        }
        // Reached whether the shot worked or not, so the game carries on at the size it had
        // before. In a window of another size, leaving this out could leave the layout at the
        // shot's size.
        tv::Screen::SetResolution(width, height);
        if (!ok) {
            error = "cannot write the screenshot " + file;
        }
        return ok;
    };
#endif
    return hooks;
}

// The exit status of a scripted run; report gets its failure, which the run says last, after the
// shut-down's own log lines.
int ScriptExit(const tv::ScriptRunner& script, int exitCode, std::string& report) {
    // Only a failed check or a failed write replaces the status passed in; with any other outcome
    // the caller's status stands and report is left alone. The callers print report after EndRun.
    switch (script.outcome()) {
    case tv::ScriptOutcome::CheckFailed:
        report = script.failure() + "\n";
        return kExitScriptFailed;
    case tv::ScriptOutcome::WriteFailed:
        report = script.failure() + "\n";
        return kExitRunFailed;
    default:
        return exitCode;
    }
}

// --reach-goal, each frame of play: god mode through the course, and once a tail for the clear to
// count into gold, since nothing is eaten on the way up.
void HelpToTheGoal(tv::GameScene& game, bool& tailGiven) {
    // Called on every frame from the first, so it has to put up with the lobby and loading, when
    // there is no play to help yet.
    if (!game.snake || !game.controller || game.controller->gameState != tv::GameState::GAME) {
        return;
    }
    // Set on each frame and not once, so if play clears it the next frame puts it back.
    game.snake->isPowerUpSpeed = true;
    // The flag belongs to the caller and has to last from frame to frame. Without it six parts
    // would be added on every frame, 360 for each second at 60 frames a second. It is not reset
    // for a later stage, so a run gets one tail.
    if (!tailGiven) {
        for (int i = 0; i < kReachGoalExtraParts; ++i) {
            game.snake->AddBodyPart();
        }
        tailGiven = true;
    }
}

#if TURREVANE_DESKTOP
// The letterbox bars wear a shade of the chapter's clear colour.
tv::Color BarColourOfChapter(int chapter) {
    return tv::art::Shade(tv::art::ChapterThemeOf(chapter).clear, 0.8f);
}

// The desktop game: a portrait window, the mouse as the finger, sound through the mixer.
int RunWindowed(const Options& o, char** argv) {
    // Read before the session opens, so a wrong data folder is reported without starting a server
    // or touching the profile.
    const std::string table = tv::LoadStageTableAsset(o.assets);
    if (table.empty()) {
        std::cerr << "turrevane: no stage table in " << o.assets << "\n";
        return kExitRunFailed;
    }
    std::string error;
    std::unique_ptr<tv::GameSession> session = OpenSession(o, error);
    if (!session) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    if (!InstallAds(o, error)) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    // Has to come before the window's icon is made below, because IconRecipe looks its parts up in
    // this shared book and leaves out the ones it does not find.
    tv::art::RegisterSpriteRecipes(tv::sdl::RecipeBook::Shared());
    auto mixer = std::make_shared<tv::sdl::SdlAudioBackend>();
    const bool withSound = mixer->ok();
    // A missing audio device is not a failure of the run: no backend is set, the error is logged
    // and the game starts all the same.
    if (withSound) {
        tv::AudioOutput::SetBackend(mixer);
    } else {
        tv::Log::Error("no audio device: the game runs without sound");
    }
    tv::sound::RegisterSoundClips(tv::AudioClipRegistry::Shared(), withSound);
    tv::Services::SetVibration(std::make_shared<tv::sdl::SdlVibration>());

    // These three outlive the block below. The scene, overlay, script runner and window callbacks
    // are destroyed at its end, before EndRun closes the session or replaces the process.
    tv::AppRequest asked = tv::AppRequest::None;
    int exitCode = 0;
    std::string report;
    {
        if (o.stage) {
            // The level goes in before the scene is built; the fixed stage has to wait until
            // after, since it lives on an object that BuildGameScene makes.
            tv::GameData::Instance().USER_CURRENT_LEVEL = *o.stage;
        }
        tv::Scene scene;
        tv::GameSceneDef def{table};
        def.connectToServer = true;
        def.barColourOfChapter = BarColourOfChapter;
        tv::GameScene game = tv::BuildGameScene(scene, def);
        if (o.stage && game.ui) {
            game.ui->fixedStage = *o.stage;
        }

        tv::DebugOverlay overlay;
        if (o.overlay) {
            overlay.SetVisible(scene, true);
        }
        // Stays empty without --script, and the callbacks below test for that. It comes after
        // scene and overlay because its shot hook refers to both.
        std::optional<tv::ScriptRunner> script;
        if (o.script) {
            script.emplace(scene, *o.script, ScriptDrawing(scene, overlay, o.shotWidth, o.shotHeight));
        }
        const std::filesystem::path placementFile = session->profile() / tv::kWindowPlacementFile;
        // 64 / 256 gives a scale of 0.25, so the icon is 64 pixels a side. The window options keep
        // only a pointer to it, so it has to stay alive until RunWindow returns.
        const tv::sdl::PixelImage icon = tv::sdl::Rasterize(
            tv::art::IconRecipe(tv::sdl::RecipeBook::Shared()), 64.0f / tv::art::kIconSide);
        tv::sdl::WindowOptions window;
        window.seconds = o.seconds.value_or(0.0);
        window.icon = &icon;
        window.placement = tv::LoadWindowPlacement(placementFile);
        // This and the callbacks below capture locals by reference, which holds because RunWindow
        // is called, and returns, inside this block.
        window.onPlacement = [&placementFile](const tv::WindowPlacement& placement) {
            tv::SaveWindowPlacement(placementFile, placement);
        };
        window.onKeyDown = [&overlay, &scene](SDL_Keycode key, Uint16) {
            if (key != SDLK_F3) {
                return false;
            }
            overlay.Toggle(scene);
            return true;
        };
        window.drawOverlay = [&overlay, &scene](tv::sdl::SceneRenderer& draw, double frameSeconds) {
            if (overlay.visible()) {
                overlay.Sample(scene, frameSeconds);
                tv::DrawDebugOverlay(overlay, draw);
            }
        };
        window.onResize = [&game](tv::Scene&, int width, int height) {
            if (game.camera) {
                tv::CameraResolution::Fit(*game.camera, width, height);
            }
        };
        bool scriptEnded = false;
        if (o.reachGoal && game.controller) {
            game.controller->IsShotDistance = true;
        }
        // tailGiven lives in the closure, so it keeps its value from one frame to the next; that
        // is why the lambda is mutable.
        window.beforeFrame = [&script, &scriptEnded, &o, &game, tailGiven = false]() mutable {
            if (o.reachGoal) {
                HelpToTheGoal(game, tailGiven);
            }
            if (script) {
                // The || stops calling Step once it has returned false, so a finished script is
                // not stepped again if another frame still begins.
                scriptEnded = scriptEnded || !script->Step();
            }
        };
        // Asked by the window whether to stop, and used for two more jobs: the first call logs the
        // start-up time, counted from kProcessStart, and each call copies the game's request into
        // asked. The copy made last is what the exit status and EndRun go by after the window has
        // closed.
        window.shouldQuit = [&asked, &scriptEnded, shown = false]() mutable {
            if (!shown) {
                shown = true;
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - kProcessStart);
                tv::Log::Info("Window: first frame shown " + std::to_string(ms.count()) + " ms after start");
            }
            asked = tv::Services::app().request();
            return asked != tv::AppRequest::None || scriptEnded;
        };
        exitCode = tv::sdl::RunWindow(scene, window) == 0 ? 0 : kExitRunFailed;
        // GOOGLE_PLAY is the signed-in flag, so a quit while it is unset means the sign-in did not
        // succeed. This replaces even a failure status from the window.
        if (asked == tv::AppRequest::Quit && !tv::GameData::Instance().GOOGLE_PLAY) {
            exitCode = kExitSignInFailed;
        }
        // A window failure or a failed sign-in has already set exitCode, and it outranks the
        // script's own result. Abort has to come before ScriptExit, which reads the runner's
        // outcome.
        if (script && exitCode == 0) {
            script->Abort(asked != tv::AppRequest::None ? "the game quit before the script ended"
                                                        : "the window closed before the script ended");
            exitCode = ScriptExit(*script, exitCode, report);
            // A scripted demo ends with its script; starting again would play it again.
            asked = asked == tv::AppRequest::Restart ? tv::AppRequest::None : asked;
        }
        tv::Services::app().ClearRequest();
    }
    // Done after the scene is gone and before EndRun, which may replace the process.
    tv::AudioOutput::SetBackend(nullptr);
    exitCode = EndRun(session, asked, argv, exitCode);
    // Comes last so that a script's failure is not buried under the shut-down's log lines. A
    // restart cannot swallow it: a report exists only for scripted runs, and for those a restart
    // request was turned into None above.
    std::cerr << report;
    return exitCode;
}
#endif

// Runs the game frame by frame on the virtual clock. Each pass presses what is due, runs one
// frame, records it in the trace and then looks for a request from the game. The loop ends when
// the script is done, the frame budget is used up or the game asks to quit or restart. The exit
// status, the summary line and the screenshot follow while the scene still exists, and EndRun
// closes the session.
int RunHeadless(const Options& o, char** argv) {
    const std::string table = tv::LoadStageTableAsset(o.assets);
    if (table.empty()) {
        std::cerr << "turrevane: no stage table in " << o.assets << "\n";
        return kExitRunFailed;
    }
    tv::RunTrace trace(o.trace);
    // The trace is opened before the session, so a path that cannot be written is reported before
    // any server starts. Being declared out here, it also outlives the scene that reports to it.
    if (!trace.ok()) {
        std::cerr << "turrevane: cannot write the trace file " << o.trace << "\n";
        return kExitRunFailed;
    }

    std::string error;
    std::unique_ptr<tv::GameSession> session = OpenSession(o, error);
    if (!session) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    if (!InstallAds(o, error)) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }

    int exitCode = 0;
    tv::AppRequest asked = tv::AppRequest::None;
    std::string report;
    {
        if (o.stage) {
            tv::GameData::Instance().USER_CURRENT_LEVEL = *o.stage;
        }
        if (!o.screenshot.empty() || o.script) {
            // Lay the screen out at the shot's size from the first frame.
            tv::Screen::SetResolution(o.shotWidth, o.shotHeight);
        }
        tv::Scene scene;
        tv::GameSceneDef def{table};
        def.connectToServer = true;
#if TURREVANE_DESKTOP
        def.barColourOfChapter = BarColourOfChapter;
#endif
        tv::GameScene game = tv::BuildGameScene(scene, def);
        if (o.stage && game.ui) {
            game.ui->fixedStage = *o.stage;
        }
        trace.Attach(game.controller->run);
        // Hooked up before the first frame, so requests made from then on reach the trace. The
        // reference stays good because trace is destroyed after the scene's block.
        game.api->onRequest = [&trace](const tv::APIManager::RequestNote& note) { trace.Request(note); };

        tv::HeadlessRunner runner(scene, 1.0f / 60.0f);
        tv::GameSession::HoldClockForRequests(runner);
        tv::DebugOverlay overlay;
        if (o.overlay) {
            overlay.SetVisible(scene, true);
        }
        if (o.reachGoal && game.controller) {
            game.controller->IsShotDistance = true;
        }
        std::optional<tv::ScriptRunner> script;
        if (o.script) {
            script.emplace(scene, *o.script, ScriptDrawing(scene, overlay, o.shotWidth, o.shotHeight));
        }
        // Adding 0.5 rounds to the nearest frame. As a float 1/60 is slightly too large, so the
        // default 60 seconds divide to about 3599.9998, which a plain cast would cut to 3599; with
        // the 0.5 it becomes 3600. A scripted run does not use this number.
        const long budget =
            o.frames ? *o.frames
                     : static_cast<long>((o.seconds ? *o.seconds : 60.0) / runner.frameTime() + 0.5);
        bool pressed = false;
        bool backPressed = false;
        bool tailGiven = false;
        size_t toastsTraced = 0;
        // With a script, Step runs before each frame and its false ends the loop without another
        // frame. Without one, --frames 0 runs no frame at all, and the code below still reports
        // and exits.
        while (script ? script->Step() : runner.framesRun() < budget) {
            // pressed takes the result of the press itself, so a press that does not land is tried
            // again on the next frame. It also decides after the loop whether play was ever
            // reached.
            if (!script && !o.lobby && !pressed && runner.IsButtonInteractive("PlayButton")) {
                pressed = runner.PressButton("PlayButton");
            }
            // The play button becoming pressable is the sign that the lobby is live. --back also
            // sets lobby, so the branch above leaves that button alone, and backPressed keeps the
            // key to a single press.
            if (o.back && !backPressed && runner.IsButtonInteractive("PlayButton")) {
                runner.Back();
                backPressed = true;
            }
            // Comes before the frame runs, so the flag it sets already holds during that frame.
            if (o.reachGoal) {
                HelpToTheGoal(game, tailGiven);
            }
            // One frame at a time, because the presses above and the request check below have to
            // happen between frames.
            runner.RunFrames(1);
            trace.Frame(game);
            if (overlay.visible()) {
                overlay.Sample(scene, runner.frameTime());
            }
            if (game.toasts) {
                // Continues where the last frame stopped, so several toasts in one frame are all
                // traced, each of them once. This relies on shown growing only at its end.
                for (; toastsTraced < game.toasts->shown.size(); ++toastsTraced) {
                    trace.Toast(game.toasts->shown[toastsTraced]);
                }
            }
            // Read after the frame, so a request made during it ends the run at once. The value is
            // kept in asked because the service's own copy is cleared a few lines on.
            asked = tv::Services::app().request();
            if (asked != tv::AppRequest::None) {
                trace.AppRequest(asked == tv::AppRequest::Quit ? "quit" : "restart");
                tv::Services::app().ClearRequest();
                if (script) {
                    script->Abort(asked == tv::AppRequest::Quit
                                      ? "the game quit before the script ended"
                                      : "the game restarted before the script ended");
                    // Starting again would play the script again.
                    asked = asked == tv::AppRequest::Restart ? tv::AppRequest::None : asked;
                }
                break;
            }
        }
        const bool signedIn = tv::GameData::Instance().GOOGLE_PLAY;
        // The order decides which failure is told. A quit without a sign-in comes first, even in a
        // scripted run, and then the script's result. The play button is blamed only when the game
        // made no request and neither a script nor --lobby kept it from being pressed; a budget
        // that ends before the button is ready also counts.
        if (asked == tv::AppRequest::Quit && !signedIn) {
            exitCode = kExitSignInFailed;
        } else if (script) {
            exitCode = ScriptExit(*script, exitCode, report);
        } else if (asked == tv::AppRequest::None && !pressed && !o.lobby) {
            tv::Log::Error("the play button never became pressable");
            exitCode = kExitNeverPlayed;
        }
        std::cout << "state=" << tv::ToString(game.controller->gameState)
                  << " score=" << game.controller->SCORE.value()
                  << " percent=" << (game.controller ? game.controller->Percent : 0.0f)
                  << " frames=" << runner.framesRun() << " signedIn=" << (signedIn ? "yes" : "no") << "\n";
#if TURREVANE_DESKTOP
        // Drawn after the last frame and inside the block, while the scene still exists. A picture
        // that cannot be saved replaces whatever status was set above, so it hides a 3, 4 or 5.
        if (!o.screenshot.empty()) {
            tv::art::RegisterSpriteRecipes(tv::sdl::RecipeBook::Shared());
            tv::sdl::OffscreenRenderer shot(o.shotWidth, o.shotHeight);
            bool saved = false;
            if (shot.ok()) {
                // Times only the drawing of the scene. The figure is added before the overlay is
                // drawn, and the overlay's own drawing is not part of it.
                const auto drawFrom = std::chrono::steady_clock::now();
                shot.Draw(scene);
                if (overlay.visible()) {
                    overlay.AddDrawing(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - drawFrom).count());
                    tv::DrawDebugOverlay(overlay, shot.renderer());
                }
                saved = shot.SavePng(o.screenshot);
            }
            if (!saved) {
                std::cerr << "turrevane: cannot write the screenshot " << o.screenshot << "\n";
                exitCode = kExitRunFailed;
            }
        }
#endif
        for (const std::string& line : overlay.lines()) {
            std::cout << "overlay: " << line << "\n";
        }
    }
    // The scene's block has ended, so the game's objects are gone before the session closes. With
    // a restart request this call does not return unless the restart fails.
    exitCode = EndRun(session, asked, argv, exitCode);
    std::cerr << report;
    return exitCode;
}

// Plays a recording back with this command line's options, apart from the profile, and sends what
// the playback prints to standard output. The caller has already made sure that the run is
// headless and not an autoplay.
int RunReplayCommand(const Options& o) {
    const std::string table = tv::LoadStageTableAsset(o.assets);
    if (table.empty()) {
        std::cerr << "turrevane: no stage table in " << o.assets << "\n";
        return kExitRunFailed;
    }
    tv::SessionOptions session = SessionOptionsOf(o);
    // A replay starts from the recorded profile files in a folder of its own, never from the
    // player's profile.
    const std::filesystem::path temporary =
        std::filesystem::temp_directory_path() / ("turrevane-replay-" + std::to_string(::getpid()));
    std::error_code cleared;
    // Process ids are reused, so an earlier replay that was cut short may have left a folder of
    // this name; its files must not mix with the recorded ones.
    std::filesystem::remove_all(temporary, cleared);
    session.profile = temporary;
    std::string error;
    const bool ok = tv::ReplayRecording(o.replay, session, table, o.trace, std::cout, error);
    // Runs before ok is looked at, so the folder goes after a failed replay too.
    std::filesystem::remove_all(temporary, cleared);
    if (!ok) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    return 0;
}

// Copies the options over, lets RunAutoplay play the stages and then writes the results. The table
// is printed as soon as the run itself has worked, so the stages are still shown when the
// screenshot or the report fails afterwards.
int RunAutoplayCommand(const Options& o) {
    tv::AutoplayOptions autoplay;
    autoplay.session = SessionOptionsOf(o);
    autoplay.stageTable = tv::LoadStageTableAsset(o.assets);
    if (autoplay.stageTable.empty()) {
        std::cerr << "turrevane: no stage table in " << o.assets << "\n";
        return kExitRunFailed;
    }
    autoplay.stage = o.stage;
    autoplay.stages = o.stages;
    autoplay.report = o.report;
    autoplay.seconds = o.seconds;
    autoplay.trace = o.trace;
    autoplay.record = o.record;
    // The atEnd callback returns nothing, so it reports through this variable, which has to live
    // until RunAutoplay returns. It stays false when no screenshot was asked for.
    bool shotFailed = false;
#if TURREVANE_DESKTOP
    if (!o.screenshot.empty()) {
        tv::Screen::SetResolution(kShotWidth, kShotHeight);
        // Draws from inside the run because the scene belongs to RunAutoplay and is not available
        // here afterwards. If the renderer could not be made, the || skips the save and counts the
        // shot as failed.
        autoplay.atEnd = [&o, &shotFailed](tv::Scene& scene) {
            tv::art::RegisterSpriteRecipes(tv::sdl::RecipeBook::Shared());
            tv::sdl::OffscreenRenderer shot(kShotWidth, kShotHeight);
            if (shot.ok()) {
                shot.Draw(scene);
            }
            shotFailed = !shot.ok() || !shot.SavePng(o.screenshot);
        };
    }
#endif
    std::string error;
    const std::vector<tv::AutoplayStage> stages = tv::RunAutoplay(autoplay, error);
    // The text decides, not the list: an empty error means the run worked, even if fewer stages
    // came back than were asked for.
    if (!error.empty()) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    tv::PrintAutoplayTable(std::cout, stages);
    if (shotFailed) {
        std::cerr << "turrevane: cannot write the screenshot " << o.screenshot << "\n";
        return kExitRunFailed;
    }
    // Takes the seed from the session options and not from --seed, so the report names the seed
    // that was used even when none was given.
    if (!o.report.empty() && !tv::WriteAutoplayReport(o.report, autoplay.session.seed, stages)) {
        std::cerr << "turrevane: cannot write the report " << o.report << "\n";
        return kExitRunFailed;
    }
    // Fewer stages than asked for is a failure: --stages 5 with three results exits with 1.
    return static_cast<int>(stages.size()) == o.stages ? 0 : kExitRunFailed;
}

} // namespace

// Settles the options, the data folder and the changed economy, in that order, and then picks one
// way to run: replay first, then autoplay, then the window, and the plain headless run when
// nothing else applies. Combinations that concern the choice of run are refused here with the
// usage status; the others were refused in ParseArgs.
int main(int argc, char** argv) {
    std::optional<Options> options = ParseArgs(argc, argv);
    if (!options) {
        return kExitUsage;
    }
    std::string error;
    const std::filesystem::path assets = tv::FindAssetsDir(options->assets, "stage_table.csv", error);
    if (assets.empty()) {
        std::cerr << "turrevane: " << error << "\n";
        return kExitRunFailed;
    }
    // From here on assets holds the folder that was found and not what was typed, which may have
    // been nothing. WriteChangedEconomy and each of the runs read their files from it.
    options->assets = assets.string();
    // A setting that does not fit the rules is a mistake on the command line, so it ends with 2
    // and not with the set-up failure's 1.
    if (!WriteChangedEconomy(*options)) {
        return kExitUsage;
    }
    if (!options->replay.empty()) {
        // Refused and not quietly corrected: without --headless the user would expect a window,
        // and --autoplay would ask for a second kind of run.
        if (!options->headless || options->autoplay) {
            std::cerr << "turrevane: --replay plays headless, without --autoplay\n";
            return kExitUsage;
        }
        return RunReplayCommand(*options);
    }
    if (!options->record.empty() && !options->autoplay) {
        std::cerr << "turrevane: --record keeps an --autoplay run\n";
        return kExitUsage;
    }
    // Tested before the window branch, so --autoplay without --headless gets its own message and
    // does not open the game.
    if (options->autoplay) {
        if (!options->headless) {
            std::cerr << "turrevane: --autoplay runs headless; add --headless\n";
            return kExitUsage;
        }
        return RunAutoplayCommand(*options);
    }
    if (!options->headless) {
#if TURREVANE_DESKTOP
        return RunWindowed(*options, argv);
#else
        std::cerr << "turrevane: this build has no desktop backend; run with --headless\n";
        return kExitUsage;
#endif
    }
    return RunHeadless(*options, argv);
}
