// Headless autoplay: K stages in a row through the real flow (play press, bead request, set-up, play,
// clear pop-up and next stage, or game over and the next try), steered by the autopilot, with one
// table line per stage, a progress line while it runs and a summary; optionally the same as JSON.
#pragma once

#include "app/GameSession.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tv {

class Scene;

struct AutoplayOptions {
    SessionOptions session;
    std::string stageTable;
    // The first stage; without it the run starts where the account stands.
    std::optional<int> stage;
    int stages = 1;
    // Game seconds one stage may take before it is called off.
    double stageSeconds = 600.0;
    std::string report;
    bool progress = true;
    // Stops the whole run after this many game seconds (a stage cut short is "TIMEOUT").
    std::optional<double> seconds;
    // Called with the scene as the run ends, before it is torn down (a screenshot of the last frame).
    std::function<void(Scene&)> atEnd;
    // Writes the run trace (game states, hits, pick-ups, requests and replies) to this file.
    std::string trace;
    // Records the run for --replay to this file.
    std::string record;
};

// One stage's outcome.
struct AutoplayStage {
    int stage = 0;
    // "GAMECLEAR", "GAMEOVER", or "TIMEOUT" / "STUCK" when the flow did not finish it.
    std::string result;
    double gameSeconds = 0.0;
    int score = 0;
    int stars = 0;
    int partsLeft = 0;
    // Gold the server paid, and the clear's own tally of it (paid only for stages the account has
    // unlocked, so a run from a fresh account is measured by the tally).
    int goldWon = 0;
    int goldTally = 0;
    long frames = 0;
    double wallMs = 0.0;
    // Most objects on the course at once during the stage.
    int peakObjects = 0;
};

// Plays the run; returns the stages played (fewer when the flow stuck), with error set when the run
// could not start.
std::vector<AutoplayStage> RunAutoplay(const AutoplayOptions& options, std::string& error);

// Sets the stage the next press plays, as the chapter picker would.
void ChooseAutoplayStage(int stage);

// Plays a recording of an autoplay run back with no server: the same frames, input and replies.
// Prints the end state; with trace set, writes the run trace as the recorded run did. Returns false
// with error set when the recording cannot be read or the run departs from it.
bool ReplayRecording(const std::string& recording, SessionOptions session, const std::string& stageTable,
                     const std::string& trace, std::ostream& out, std::string& error);

// The table, the summary and the JSON report.
void PrintAutoplayTable(std::ostream& out, const std::vector<AutoplayStage>& stages);
bool WriteAutoplayReport(const std::string& path, int seed, const std::vector<AutoplayStage>& stages);

} // namespace tv
