/*
 * Turns what happens in a run into lines of JSON, each stamped with time and frame. Events arrive
 * by two routes: Attach hooks into the game state, score, hits and pick-ups, while requests,
 * toasts, app requests and frames are handed in by calls. Both routes build an object with Base
 * and end in Write, which drops the line when no trace is wanted or the stream has failed. Frame
 * alone keeps state between calls: a countdown for the view lines and a table of rows already seen
 * or met.
 */
#include "app/RunTrace.h"

#include "field/FoodManager.h"
#include "flow/GameController.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "snake/HitBoxBehavior.h"
#include "snake/SnakeMovement.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace tv {

namespace {
// A braced list whose entries are all pairs starting with a string becomes a JSON object, not an
// array. Callers add their own fields to it.
nlohmann::json Base(const char* event) {
    return {{"t", Time::time()}, {"frame", Time::frameCount()}, {"event", event}};
}
} // namespace

RunTrace::RunTrace(const std::string& path) : wanted_(!path.empty()) {
    if (wanted_) {
        // An earlier trace at the same path is emptied. A failed open is not reported here but
        // shows in ok().
        out_.open(path, std::ios::trunc);
    }
}

// The hooks capture this and are reached through static members, so they must be emptied before
// the object goes. They are cleared even if Attach was never called.
RunTrace::~RunTrace() {
    GameController::gameState.SetListener({});
    GameController::SCORE.SetListener({});
    HitBoxBehavior::onHit = {};
    FoodManager::onSpawn = {};
    FoodManager::onTaken = {};
}

void RunTrace::Write(const std::string& line) {
    if (wanted_ && out_) {
        out_ << line << '\n';
        // Flushing after each line hands it to the system at once, so the lines written before a
        // crash are not lost in the stream's buffer.
        out_.flush();
    }
}

void RunTrace::Attach() {
    GameController::gameState.SetListener([this](GameState before, GameState after) {
        auto j = Base("state");
        j["from"] = ToString(before);
        j["to"] = ToString(after);
        // Text that is not valid UTF-8 would make a plain dump throw; the replace handler puts a
        // substitute character there. The indent of -1 keeps the object on one line.
        Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
    GameController::SCORE.SetListener([this](int before, int after) {
        // Only a rise counts: 12 to 13 writes a hit with score 13, while a reset from 13 to 0
        // writes nothing.
        if (after > before) {
            auto j = Base("hit");
            j["score"] = after;
            Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
    });
    // Every part lost on an obstacle: what it was, a block's number after the hit, score, parts left.
    HitBoxBehavior::onHit = [this](const HitBoxBehavior::Hit& hit) {
        auto j = Base("damage");
        j["tag"] = hit.tag;
        // A negative life means there is no number to report, so the field is left out; 0 is still
        // written.
        if (hit.life >= 0) {
            j["life"] = hit.life;
        }
        j["score"] = hit.score;
        j["parts"] = hit.partsLeft;
        Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    };
    // Every pick-up placed (tag, position, a food's worth) and taken (tag, worth, parts after).
    FoodManager::onSpawn = [this](const FoodManager::Note& note) {
        auto j = Base("spawn");
        j["tag"] = note.tag;
        j["x"] = note.at.x;
        j["y"] = note.at.y;
        if (note.amount > 0) {
            j["amount"] = note.amount;
        }
        Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    };
    FoodManager::onTaken = [this](const FoodManager::Note& note) {
        auto j = Base("pickup");
        j["tag"] = note.tag;
        if (note.amount > 0) {
            j["amount"] = note.amount;
        }
        j["parts"] = note.parts;
        Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    };
}

void RunTrace::Request(const APIManager::RequestNote& note) {
    auto j = Base(note.done ? "reply" : "request");
    j["path"] = note.path;
    if (!note.done) {
        // Starting from an empty object makes a request without values print {} and not null.
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [name, value] : note.params) {
            params[name] = value;
        }
        j["params"] = std::move(params);
    } else {
        j["status"] = note.status;
        // A reply carries either the error or the result, never both; the status is written in
        // both cases.
        if (note.networkError || note.httpError) {
            j["error"] = note.error;
        } else {
            j["result"] = note.result;
        }
    }
    Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RunTrace::Toast(const std::string& text) {
    auto j = Base("toast");
    j["text"] = text;
    Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RunTrace::AppRequest(const char* what) {
    auto j = Base("app");
    j["request"] = what;
    Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RunTrace::Frame(const GameScene& game) {
    // Leaving here also skips the countdown below, so it stands still while the game is out of
    // play.
    if (!wanted_ || !game.camera || !game.snake || game.snake->BodyParts.empty() ||
        GameController::gameState != GameState::GAME) {
        return;
    }
    const float half = game.camera->orthographicSize;
    const float cameraY = game.camera->transform().position().y;
    const float headY = game.snake->BodyParts.front()->transform().position().y;
    const float viewTop = cameraY + half;
    // The countdown starts at 0, so the first frame in play writes a line and then every 30th
    // does, half a second at 60 frames a second. With half 5, the camera at 4 and the head at 2,
    // the head value is (2 - (-1)) / 10 = 0.3.
    if (--framesToView_ <= 0) {
        framesToView_ = 30;
        auto j = Base("view");
        j["head"] = (headY - (cameraY - half)) / (2.0f * half);
        j["speed"] = game.snake->speed;
        Write(j.dump());
    }
    // Row blocks are squares of about 1.4 units; a row is met when the head touches its lower edge.
    constexpr float kHalfBlock = 0.7f;
    // Equal to scene::kPartRadius, the head's contact circle; the two need to change together.
    constexpr float kHeadReach = 0.16f;
    std::vector<GameObject*> boxes;
    game.camera->gameObject()->scene().FindGameObjectsWithTag("Box", boxes);
    for (GameObject* box : boxes) {
        if (!box->activeInHierarchy()) {
            continue;
        }
        const float y = box->transform().position().y;
        // Blocks of one row share a key, so a row of four gives one line: heights 12.34 and 12.31
        // both round to 123.
        const int key = static_cast<int>(std::lround(y * 10.0f));
        Row& row = rows_[key];
        // A row already met, or whose upper edge is below the head's centre, is passed over; the
        // latter gets no line if it was not met before.
        if (row.done || y + kHalfBlock < headY) {
            continue;
        }
        // The negative start value marks a row not yet seen, so only the first sighting sets the
        // time. With the view's top at 9, a block at 9.6 counts, as its lower edge is at 8.9.
        if (row.seenAt < 0.0f && y - kHalfBlock <= viewTop) {
            row.seenAt = Time::time();
        }
        // This follows the sighting test, so a row seen and met in the same frame is still
        // written, with a warning of 0.
        if (row.seenAt >= 0.0f && headY + kHeadReach >= y - kHalfBlock) {
            row.done = true;
            auto j = Base("row");
            j["y"] = y;
            j["warning"] = Time::time() - row.seenAt;
            j["speed"] = game.snake->speed;
            Write(j.dump());
        }
    }
}

} // namespace tv
