// The run trace: one JSON object per line for every game-state change, score rise, part lost on an
// obstacle, request, reply, toast and quit.
#pragma once

#include "app/GameScene.h"
#include "server/APIManager.h"

#include <fstream>
#include <map>
#include <string>

namespace tv {

class RunTrace {
public:
    // Opens path for writing; an empty path traces nothing.
    explicit RunTrace(const std::string& path);
    ~RunTrace();
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    bool ok() const { return !wanted_ || out_.good(); }
    // Starts listening to the game state and the score.
    void Attach();
    // A request as it goes out ("request": its path and values) or as its reply is handled ("reply":
    // its path, the reply's result and the transport's status). Never a key, a token or an account id.
    void Request(const APIManager::RequestNote& note);
    void Toast(const std::string& text);
    // The game asked to quit or restart.
    void AppRequest(const char* what);
    // Called once a frame in play. Every half second a "view" line gives where the head sits in the
    // camera's view (0 at the bottom edge, 1 at the top) and the climbing speed. For each row of
    // blocks, a "row" line when the head reaches it gives its warning time: how long since the row's
    // lower edge came in at the top of the view.
    void Frame(const GameScene& game);

private:
    void Write(const std::string& line);

    bool wanted_ = false;
    std::ofstream out_;
    // Rows by tenth of a unit of height: when they came into view; done once the head met them.
    struct Row {
        float seenAt = -1.0f;
        bool done = false;
    };
    std::map<int, Row> rows_;
    int framesToView_ = 0;
};

} // namespace tv
