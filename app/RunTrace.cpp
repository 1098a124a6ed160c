#include "app/RunTrace.h"

#include "flow/GameController.h"
#include "platform/core/Time.h"

#include <nlohmann/json.hpp>

namespace tv {

namespace {
nlohmann::json Base(const char* event) {
    return {{"t", Time::time()}, {"frame", Time::frameCount()}, {"event", event}};
}
} // namespace

RunTrace::RunTrace(const std::string& path) : wanted_(!path.empty()) {
    if (wanted_) {
        out_.open(path, std::ios::trunc);
    }
}

RunTrace::~RunTrace() {
    GameController::gameState.SetListener({});
    GameController::SCORE.SetListener({});
}

void RunTrace::Write(const std::string& line) {
    if (wanted_ && out_) {
        out_ << line << '\n';
        out_.flush();
    }
}

void RunTrace::Attach() {
    GameController::gameState.SetListener([this](GameState before, GameState after) {
        auto j = Base("state");
        j["from"] = ToString(before);
        j["to"] = ToString(after);
        Write(j.dump());
    });
    GameController::SCORE.SetListener([this](int before, int after) {
        if (after > before) {
            auto j = Base("hit");
            j["score"] = after;
            Write(j.dump());
        }
    });
}

void RunTrace::Request(const std::string& name, int value) {
    auto j = Base("request");
    j["name"] = name;
    j["value"] = value;
    j["server"] = "offline";
    Write(j.dump());
}

} // namespace tv
