// The state of the run that the subsystems share with the game flow: the game state, the score and
// stars, the course progress and the removal flag, the stage, and the events of a run. One per
// scene (a scene system), so a fresh scene starts a fresh run and nothing here is process-wide.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "services/GameState.h"

#include <functional>
#include <string>
#include <vector>

namespace tv {

// An event; each subscriber is a behaviour and is skipped (and dropped) once it is gone.
template <class... Args>
class Event {
public:
    void Subscribe(Behaviour* owner, std::function<void(Args...)> handler) {
        handlers_.push_back({Ref<Behaviour>(owner), std::move(handler)});
    }
    void Unsubscribe(Behaviour* owner) {
        std::erase_if(handlers_, [owner](const Handler& h) { return h.owner.Get() == owner || !h.owner; });
    }
    void Raise(Args... args) {
        // A handler may subscribe or unsubscribe; run over a copy.
        const std::vector<Handler> handlers = handlers_;
        for (const Handler& h : handlers) {
            if (h.owner) {
                h.call(args...);
            }
        }
    }
    size_t subscriberCount() const { return handlers_.size(); }

private:
    struct Handler {
        Ref<Behaviour> owner;
        std::function<void(Args...)> call;
    };
    std::vector<Handler> handlers_;
};

using GameEvent = Event<>;

class RunState final : public SceneSystem {
public:
    explicit RunState(Scene& /*scene*/) {}

    // The run state of the object's scene.
    static RunState& Of(const Component& component);
    // The run state of the current scene (the newest alive); null without a scene.
    static RunState* Current();

    Watched<GameState> gameState{GameState::MENU};
    Watched<SetGameState> playState{SetGameState::NONE};
    Watched<int> SCORE{0};
    int STARSCORE = 0;
    int BESTSCORE = 0;
    // Stages per chapter.
    int level = 10;
    // The stage being played, as the player data had it when the run was set up.
    int stage = 0;
    // Course progress: 0 at the start line, 1 at the goal.
    float Percent = 0.0f;
    // Set while a revive may still clear everything beyond the goal; the first to clear resets it.
    bool IsRemove = false;
    bool IsREVIVE = true;
    int ReviveCount = 0;
    // The stage index the last clear was logged for.
    int ClearedLevel = 0;
    // The snake's forward speed of the stage being played.
    float stageSnakeSpeed = 1.0f;
    // The in-game item shop is open, or holds after a purchase: power-up clocks stand still.
    bool itemShopHold = false;

    // A new stage was set up (the spawners and the snake take its rules).
    GameEvent GameStage;
    // The snake has no part left while the run is played.
    GameEvent OutOfParts;
    // The head reached the finish point after the goal line.
    GameEvent FinishReached;
    // Everything beyond the goal line is to be removed (the head touched the clearing trigger, or a
    // jump passed 70 % of the course during a revive).
    GameEvent ClearBeyondGoal;
    // A revive started; true once the revive limit is reached.
    Event<bool> Revived;
    // The course's moving blocks, barriers and rocks are released (true) or frozen (false).
    Event<bool> CourseMoves;
    // A floating score text over the play screen: parts won (or -1 for a lost head).
    Event<int> ScoreShown;

    // What a lost head was lost on: the other object's tag, a block's number after the hit (or -1),
    // the score, and the parts left.
    struct HeadLoss {
        std::string tag;
        int life = -1;
        int score = 0;
        int partsLeft = 0;
    };
    // A pick-up placed (tag, position, a food's worth) or taken (tag, worth, parts after).
    struct PickUp {
        std::string tag;
        Vector2 at{};
        int amount = 0;
        int parts = 0;
    };
    // Trace hooks of this run (the run trace, tests); empty unless someone listens.
    std::function<void(const HeadLoss&)> onHeadLost;
    std::function<void(const PickUp&)> onPickUpSpawned;
    std::function<void(const PickUp&)> onPickUpTaken;

    // Chapter of a stage index, with stagesPerChapter stages to a chapter.
    static int ChapterOf(int stageIndex, int stagesPerChapter) {
        return stagesPerChapter == 0 ? 0 : stageIndex / stagesPerChapter;
    }
};

} // namespace tv
