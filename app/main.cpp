// The game executable. Headless mode plays a stage with no window on a virtual clock.
#include "app/GameScene.h"
#include "app/OfflineLink.h"
#include "app/RunTrace.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifndef TURREVANE_ASSETS_DIR
#define TURREVANE_ASSETS_DIR "assets"
#endif

namespace {

struct Options {
    bool headless = false;
    int stage = 0;
    int seed = 1;
    std::string player = "local-player";
    std::string profile;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string trace;
    std::string assets = TURREVANE_ASSETS_DIR;
};

void Usage() {
    std::cerr << "usage: turrevane --headless [--stage N] [--seed S] [--player ID] [--profile DIR]\n"
                 "                 [--frames N | --seconds T] [--trace FILE] [--assets DIR]\n";
}

template <class T> bool ParseNumber(std::string_view text, T& out) {
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
    return err == std::errc{} && end == text.data() + text.size();
}

// Reads the command line; reports the first bad argument and returns nullopt.
std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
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
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            std::exit(0);
        } else if (arg == "--stage") {
            if (!value(v) || !ParseNumber(v, o.stage) || o.stage < 0 || o.stage > 199) {
                std::cerr << "turrevane: --stage takes a stage index from 0 to 199\n";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) {
                std::cerr << "turrevane: --seed takes an integer\n";
                return std::nullopt;
            }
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
        } else if (arg == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) {
                std::cerr << "turrevane: --frames takes a count of frames\n";
                return std::nullopt;
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || !(s >= 0.0)) {
                std::cerr << "turrevane: --seconds takes a non-negative number of seconds\n";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (arg == "--trace") {
            if (!value(v) || v.empty()) {
                std::cerr << "turrevane: --trace takes a file\n";
                return std::nullopt;
            }
            o.trace = v;
        } else if (arg == "--assets") {
            if (!value(v)) {
                return std::nullopt;
            }
            o.assets = v;
        } else {
            std::cerr << "turrevane: unknown argument " << arg << "\n";
            Usage();
            return std::nullopt;
        }
    }
    if (o.frames && o.seconds) {
        std::cerr << "turrevane: give --frames or --seconds, not both\n";
        return std::nullopt;
    }
    return o;
}

int RunHeadless(const Options& o) {
    std::unique_ptr<tv::PreferenceStore> store;
    if (!o.profile.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.profile, ec);
        if (ec) {
            std::cerr << "turrevane: cannot use profile folder " << o.profile << ": " << ec.message() << "\n";
            return 1;
        }
        store = tv::PreferenceStore::Open(std::filesystem::path(o.profile) / "preferences.json");
        tv::Preferences::Bind(store.get());
    }
    tv::Random::InitState(o.seed);

    const std::string table = tv::LoadStageTableAsset(o.assets);
    if (table.empty()) {
        std::cerr << "turrevane: no stage table in " << o.assets << "\n";
        return 1;
    }
    tv::RunTrace trace(o.trace);
    if (!trace.ok()) {
        std::cerr << "turrevane: cannot write the trace file " << o.trace << "\n";
        return 1;
    }

    int exitCode = 0;
    {
        tv::Scene scene;
        tv::GameScene game = tv::BuildGameScene(scene, {table});
        trace.Attach();
        tv::OfflineAccount account;
        account.playerId = o.player;
        account.stage = o.stage;
        tv::StartOffline(game, account,
                         [&trace](const std::string& name, int value) { trace.Request(name, value); });

        tv::HeadlessRunner runner(scene, 1.0f / 60.0f);
        const long budget =
            o.frames ? *o.frames
                     : static_cast<long>((o.seconds ? *o.seconds : 60.0) / runner.frameTime() + 0.5);
        bool pressed = false;
        while (runner.framesRun() < budget) {
            if (!pressed && runner.IsButtonInteractive("PlayButton")) {
                pressed = runner.PressButton("PlayButton");
            }
            runner.RunFrames(1);
        }
        if (!pressed) {
            tv::Log::Error("the play button never became pressable");
            exitCode = 3;
        }
        std::cout << "state=" << tv::ToString(tv::GameController::gameState)
                  << " score=" << tv::GameController::SCORE.value()
                  << " percent=" << (game.controller ? game.controller->Percent : 0.0f)
                  << " frames=" << runner.framesRun() << "\n";
    }
    tv::Preferences::Save();
    tv::Preferences::Bind(nullptr);
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseArgs(argc, argv);
    if (!options) {
        return 2;
    }
    if (!options->headless) {
        std::cerr << "turrevane: the desktop window is not built yet; run with --headless\n";
        return 2;
    }
    return RunHeadless(*options);
}
