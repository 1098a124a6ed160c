// A state machine of named animation states, switched by triggers, with callbacks at set times.
#pragma once

#include "platform/core/Behaviour.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// One animation state: it lasts `length` seconds at speed 1, then moves on to `next`, starts over when
// it loops, or else holds its last pose.
struct AnimatorState {
    std::string name;
    float length = 1.0f;
    std::string next;
    bool loop = false;
    float speed = 1.0f;
};

// Firing `trigger` while in state `from` (or in any state when from is empty) enters state `to`.
struct AnimatorTransition {
    std::string from;
    std::string trigger;
    std::string to;
};

// The states and transitions, shared by every copy of an animator; the first state is the default.
struct AnimatorController {
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

// Plays one state at a time. A trigger stays set until a transition uses it or ResetTrigger clears
// it; at most one transition is taken per update. Events registered at a normalized time of a state
// (0 on entry, 1 at its end) run when playback passes that time, once per pass through the state.
// Re-activating the object restarts the default state. Advances in Update by the scaled frame time
// times speed, or by the unscaled frame time in UpdateMode::UnscaledTime.
class Animator : public Behaviour {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    float speed = 1.0f;
    UpdateMode updateMode = UpdateMode::Normal;

    Animator() = default;
    Animator(const Animator& other);

    // Shares a controller between many animators; the edits below copy it first when it is shared.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    void AddState(AnimatorState state);
    void AddTransition(std::string from, std::string trigger, std::string to);

    // Runs callback when the state's playback passes normalizedTime (clamped to 0..1).
    void AddEvent(std::string_view state, float normalizedTime, std::function<void()> callback);
    void AddEndEvent(std::string_view state, std::function<void()> callback) {
        AddEvent(state, 1.0f, std::move(callback));
    }
    void ClearEvents() { events_.clear(); }

    // An unknown trigger name is logged and ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Enters the state at once at the given normalized time; an unknown state is logged and ignored.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    const std::string& currentStateName() const;
    bool IsInState(std::string_view state) const { return currentStateName() == state; }
    // Time in the current state over its length; counts on past 1 across loops.
    float normalizedTime() const;

    // Advances by dt seconds of animation time (before speed).
    void Advance(float dt);

    void OnEnable() override;
    void Update() override;

private:
    struct Event {
        int state;
        float time;
        std::function<void()> callback;
    };
    AnimatorController& Editable();
    int FindState(std::string_view name) const;
    int FindTrigger(std::string_view name) const;
    void Enter(int state, float normalizedTime);
    // Runs events of the current state in (from, to], or [from, to] right after entering; false when a
    // callback switched state, so the caller must stop.
    bool FireEvents(float from, float to, bool inclusiveFrom);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::string> triggerNames_;
    std::vector<char> triggers_;
    std::vector<Event> events_;
    int state_ = -1;
    float stateTime_ = 0.0f; // seconds into the current state, across loops
    bool entered_ = false;   // no update has run since entering, so events at the entry time are due
    bool holding_ = false;   // a non-looping state with no next state has reached its end
    unsigned serial_ = 0;    // changes on every state entry
};

} // namespace tv
