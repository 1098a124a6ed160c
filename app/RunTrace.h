// The run trace: one JSON object per line for every game-state change, score rise, part lost on an
// obstacle, request, reply, toast and quit.
#pragma once

#include "server/APIManager.h"

#include <fstream>
#include <string>

namespace tv {

class RunState;

class RunTrace {
public:
    // Opens path for writing; an empty path traces nothing.
    explicit RunTrace(const std::string& path);
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    bool ok() const { return !wanted_ || out_.good(); }
    // Starts listening to a scene's run: the game state, the score, lost heads and pick-ups. The
    // listeners go with the scene, which the trace outlives.
    void Attach(RunState& run);
    // A request as it goes out ("request": its path and values) or as its reply is handled ("reply":
    // its path, the reply's result and the transport's status). Never a key, a token or an account id.
    void Request(const APIManager::RequestNote& note);
    void Toast(const std::string& text);
    // The game asked to quit or restart.
    void AppRequest(const char* what);

private:
    void Write(const std::string& line);

    bool wanted_ = false;
    std::ofstream out_;
};

} // namespace tv
