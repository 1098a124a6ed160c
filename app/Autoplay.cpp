/*
 * Plays stages one after another with no player, or plays a recorded run back, and turns the
 * outcomes into a table and a JSON report. A run opens a session, builds the scene with a trace
 * attached and waits for the lobby. It then repeats one cycle: choose a stage, press the button
 * the last outcome left on offer, steer frame by frame until play ends, and wait for the pop-up.
 * Results come from the shared game state and account data, so they must be read before the next
 * press. A replay writes the recorded profile first, then opens its session on it.
 */
#include "app/Autoplay.h"

#include "app/Autopilot.h"
#include "app/GameScene.h"
#include "app/Replay.h"
#include "app/RunTrace.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "flow/GameController.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tv {

namespace {

// Game seconds the flow may take between two stages (pop-ups, requests, set-up) before it is stuck.
constexpr double kFlowSeconds = 30.0;
// Game seconds between a button becoming pressable and the press.
constexpr double kSettleSeconds = 1.0;

// Counts the active direct children of the two spawners, the same parents the autopilot looks
// through. A missing controller or spawner adds nothing.
int CourseObjects(const GameScene& game) {
    int n = 0;
    for (const Transform* t :
         {game.controller && game.controller->BM ? &game.controller->BM->transform() : nullptr,
          game.controller && game.controller->FM ? &game.controller->FM->transform() : nullptr}) {
        if (!t) {
            continue;
        }
        for (int i = 0; i < t->childCount(); ++i) {
            n += t->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
        }
    }
    return n;
}

// A file that cannot be opened gives an empty string, which WriteFile in turn takes as nothing to
// write.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty text leaves the path untouched, so a profile file that was absent when recording is not
// created as an empty one.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    if (!text.empty()) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
}

// The scene as the game builds it, talking to its server, with the trace listening.
GameScene BuildTracedScene(Scene& scene, const std::string& stageTable, RunTrace& trace) {
    GameSceneDef def{stageTable};
    def.connectToServer = true;
    GameScene game = BuildGameScene(scene, def);
    trace.Attach();
    if (game.api) {
        // The callback holds the trace by reference, so the trace must outlive the scene: both
        // callers declare it first.
        game.api->onRequest = [&trace](const APIManager::RequestNote& note) { trace.Request(note); };
    }
    return game;
}

} // namespace

void ChooseAutoplayStage(int stage) {
    GameData::Instance().USER_CURRENT_LEVEL = stage;
    UIManager::fixedStage = stage;
}

std::vector<AutoplayStage> RunAutoplay(const AutoplayOptions& options, std::string& error) {
    std::vector<AutoplayStage> played;
    // The profile is read before the session opens, so the recording holds the state the run
    // started from and not what play made of it.
    RunRecording recording;
    recording.seed = options.session.seed;
    recording.preferences = ReadFile(options.session.profile / "preferences.json");
    recording.account = ReadFile(options.session.profile / "account.json");
    RunTrace trace(options.trace);
    if (!trace.ok()) {
        error = "cannot write the trace file " + options.trace;
        return played;
    }
    std::unique_ptr<GameSession> session = GameSession::Open(options.session, error);
    if (!session) {
        return played;
    }
    std::unique_ptr<RunRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<RunRecorder>(recording);
    }
    Scene scene;
    GameScene game = BuildTracedScene(scene, options.stageTable, trace);
    HeadlessRunner runner(scene, 1.0f / 60.0f);
    GameSession::HoldClockForRequests(runner);
    if (recorder) {
        recorder->Attach(runner, scene);
    }
    // The stage is set by a direct call and not by a button press, so the recorder has to be told
    // of it separately.
    const auto ChooseStage = [&recorder](int stage) {
        if (recorder) {
            recorder->Stage(stage);
        }
        ChooseAutoplayStage(stage);
    };
    GameController* gc = game.controller;
    // The autopilot takes references to the snake and both spawners' transforms, so all of them
    // must exist before it is built.
    if (!gc || !gc->BM || !gc->FM || !game.snake) {
        error = "the scene has no controller, spawners or snake";
        return played;
    }
    Autopilot pilot(runner, *game.snake, gc->BM->transform(), gc->FM->transform());

    auto runUntil = [&](const std::function<bool()>& done, double seconds) {
        return runner.RunUntil(done, seconds);
    };
    // Sign-in and the lobby.
    if (!runUntil([&] { return runner.IsButtonInteractive("PlayButton"); }, kFlowSeconds)) {
        error = "the play button never became pressable";
        return played;
    }
    // Without a chosen stage the account's level is used, read only now that the lobby is up.
    int stage = options.stage ? *options.stage : GameData::Instance().USER_CURRENT_LEVEL;
    std::string next = "PlayButton";
    // The stage number goes up after a game over too. Starting at 198 with five stages asked for,
    // the loop plays at most 198 and 199.
    for (int k = 0; k < options.stages && stage <= 199; ++k, ++stage) {
        AutoplayStage row;
        row.stage = stage;
        const auto wallStart = std::chrono::steady_clock::now();
        const long frameStart = runner.framesRun();
        // Taken before the press, so the difference at the end covers the whole stage with its
        // pop-up.
        const int goldBefore = GameData::Instance().USER_GOLD;
        ChooseStage(stage);
        // A player presses once the pop-up has settled.
        runner.RunFor(kSettleSeconds);
        // A failed press skips the wait. Either failure leaves a row with just the stage and
        // "STUCK", its figures still zero, and ends the run.
        if (!runner.PressButton(next) ||
            !runUntil([] { return GameController::gameState == GameState::GAME; }, kFlowSeconds)) {
            row.result = "STUCK";
            played.push_back(row);
            break;
        }
        const double playStart = runner.elapsed();
        // The stage limit counts from the start of play, the run limit from the runner's whole
        // clock. With limits of 600 and 60 and play starting at 50, the stage is cut after 10
        // seconds.
        const auto timeLeft = [&] {
            return runner.elapsed() - playStart < options.stageSeconds &&
                   (!options.seconds || runner.elapsed() < *options.seconds);
        };
        while (GameController::gameState == GameState::GAME && timeLeft()) {
            // Steering comes before the frame, so that frame already sees the moved pointer.
            pilot.Step();
            runner.RunFrames(1);
            row.peakObjects = std::max(row.peakObjects, CourseObjects(game));
        }
        // Lifts the pointer before any pop-up is handled and clears the pilot's stuck count for
        // the next stage.
        pilot.Release();
        row.gameSeconds = runner.elapsed() - playStart;
        // Read before the wait below, since the clear sequence turns the parts into gold.
        row.partsLeft = static_cast<int>(game.snake->BodyParts.size());
        const GameState end = GameController::gameState;
        if (end == GameState::GAMECLEAR) {
            row.result = "GAMECLEAR";
            next = "NextButton";
        } else if (end == GameState::GAMEOVER) {
            row.result = "GAMEOVER";
            next = "RestartButton";
        } else {
            // Reached when time ran out with the state still GAME, and for any other state that is
            // neither a clear nor a game over.
            row.result = "TIMEOUT";
        }
        // The clear sequence counts the parts into gold and logs the stage; the pop-up then offers the
        // next stage. A game over offers the next try. A stage the account has not unlocked yet is not
        // logged: the pop-up then offers the lobby, and the next stage starts from there.
        bool ready = false;
        // A timeout takes neither branch, so it stays not ready and ends the whole run, not just
        // its stage.
        if (row.result == "GAMECLEAR") {
            // Looks at the pop-up once a second, as a player waiting for it would.
            for (double waited = 0.0; waited < kFlowSeconds && !ready; waited += kSettleSeconds) {
                runner.RunFor(kSettleSeconds);
                if (runner.IsButtonInteractive("NextButton")) {
                    ready = true;
                } else if (runner.IsButtonInteractive("PlayButton")) {
                    // The next stage now starts from the lobby, so the button chosen for a clear
                    // is replaced.
                    next = "PlayButton";
                    ready = true;
                } else if (runner.IsButtonInteractive("FailedLobbyButton")) {
                    // This press does not make the stage ready: a later look has to find the play
                    // button first.
                    runner.PressButton("FailedLobbyButton");
                }
            }
        } else if (row.result == "GAMEOVER") {
            ready = runUntil([&] { return runner.IsButtonInteractive(next); }, kFlowSeconds);
        }
        row.score = GameController::SCORE.value();
        row.stars = GameController::STARSCORE;
        // Taken after the wait, so gold paid while the pop-up came up is included.
        row.goldWon = GameData::Instance().USER_GOLD - goldBefore;
        // Zero without a clear, so whatever the field holds then stays out of the row.
        row.goldTally = row.result == "GAMECLEAR" ? GameData::Instance().GAME_RESULT_GOLD : 0;
        row.frames = runner.framesRun() - frameStart;
        row.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        // Added only after the checks for "GAMECLEAR" above, which compare the whole string. The
        // summary counts "GAMECLEAR/STUCK" as a result of its own.
        if (!ready && row.result != "TIMEOUT") {
            row.result += "/STUCK";
        }
        played.push_back(row);
        if (options.progress) {
            // The carriage return rewrites the same line, and the trailing spaces cover what a
            // longer result left behind.
            std::fprintf(stderr, "\rautoplay: %d/%d stages, stage %d %s          ", k + 1, options.stages,
                         stage, row.result.c_str());
            std::fflush(stderr);
        }
        if (!ready) {
            break;
        }
    }
    if (options.progress) {
        std::fprintf(stderr, "\n");
    }
    // Also runs after a stuck or timed-out stage, but not after the early returns above.
    if (options.atEnd) {
        options.atEnd(scene);
    }
    if (recorder) {
        // The recorder goes before the save, so nothing it does up to its end can miss the file. A
        // failed save sets the error, yet the rows are still returned.
        recorder.reset();
        if (!recording.Save(options.record)) {
            error = "cannot write the recording " + options.record;
        }
    }
    return played;
}

bool ReplayRecording(const std::string& path, SessionOptions session, const std::string& stageTable,
                     const std::string& tracePath, std::ostream& out, std::string& error) {
    const std::optional<RunRecording> recording = RunRecording::Load(path, error);
    if (!recording) {
        return false;
    }
    // The run starts from the recorded profile, in a folder of its own, and asks no server.
    std::error_code ec;
    std::filesystem::create_directories(session.profile, ec);
    // Both files must be in place before the session opens on this folder.
    WriteFile(session.profile / "preferences.json", recording->preferences);
    WriteFile(session.profile / "account.json", recording->account);
    // The session was passed by value, so replacing its seed and server leaves the caller's
    // options alone.
    session.seed = recording->seed;
    session.serverUrl = "http://127.0.0.1:9/";
    RunTrace trace(tracePath);
    if (!trace.ok()) {
        error = "cannot write the trace file " + tracePath;
        return false;
    }
    std::unique_ptr<GameSession> opened = GameSession::Open(session, error);
    if (!opened) {
        return false;
    }
    bool ok = false;
    {
        // Declared before the scene and runner, so it outlives both.
        RunReplayer replayer(*recording);
        Scene scene;
        BuildTracedScene(scene, stageTable, trace);
        // The same time step as in RunAutoplay: with another one the recorded frames would not
        // line up.
        HeadlessRunner runner(scene, 1.0f / 60.0f);
        replayer.Attach(runner, scene);
        ok = replayer.Play();
        if (!ok) {
            error = replayer.problem();
        }
        // Printed even when the replay failed, to show how far it came.
        out << "state=" << ToString(GameController::gameState) << " score=" << GameController::SCORE.value()
            << " level=" << GameData::Instance().USER_CURRENT_LEVEL
            << " gold=" << GameData::Instance().USER_GOLD << " frames=" << runner.framesRun() << "\n";
    }
    return ok;
}

void PrintAutoplayTable(std::ostream& out, const std::vector<AutoplayStage>& stages) {
    char line[256];
    out << "stage  result      game_s   score  stars  parts   gold   frames   wall_ms\n";
    std::map<std::string, int> results;
    double game = 0.0;
    double wall = 0.0;
    int gold = 0;
    for (const AutoplayStage& s : stages) {
        // The result's width is a minimum: "GAMECLEAR/STUCK" pushes the later columns to the
        // right.
        std::snprintf(line, sizeof line, "%5d  %-10s %7.2f %7d %6d %6d %6d %8ld %9.1f\n", s.stage,
                      s.result.c_str(), s.gameSeconds, s.score, s.stars, s.partsLeft, s.goldWon, s.frames,
                      s.wallMs);
        out << line;
        ++results[s.result];
        game += s.gameSeconds;
        wall += s.wallMs;
        gold += s.goldWon;
    }
    out << "summary: " << stages.size() << " stages";
    for (const auto& [result, count] : results) {
        out << ", " << count << " " << result;
    }
    // Game seconds cover play only, while wall time also covers the pop-ups. 60 game seconds in
    // 1500 ms print as 40x; with no wall time the factor is 0.
    std::snprintf(line, sizeof line, "; %.1f game s, %d gold won; %.0f wall ms (%.0fx real time)\n", game,
                  gold, wall, wall > 0.0 ? game * 1000.0 / wall : 0.0);
    out << line;
}

bool WriteAutoplayReport(const std::string& path, int seed, const std::vector<AutoplayStage>& stages) {
    nlohmann::json report;
    report["seed"] = seed;
    // Made an array explicitly, so a run with no stages reports an empty list and not null.
    nlohmann::json rows = nlohmann::json::array();
    for (const AutoplayStage& s : stages) {
        rows.push_back({{"stage", s.stage},
                        {"result", s.result},
                        {"game_seconds", s.gameSeconds},
                        {"score", s.score},
                        {"stars", s.stars},
                        {"parts_left", s.partsLeft},
                        {"gold_won", s.goldWon},
                        {"gold_tally", s.goldTally},
                        {"frames", s.frames},
                        {"wall_ms", s.wallMs},
                        {"peak_objects", s.peakObjects}});
    }
    report["stages"] = rows;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << report.dump(2) << "\n";
    // False when the file could not be opened, since the stream is then already in a failed state.
    return static_cast<bool>(out);
}

} // namespace tv
