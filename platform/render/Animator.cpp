/*
 * Plays a list of timed states. SetTrigger only raises a flag; Update calls Advance, which takes
 * at most one matching transition and then spends the frame's time over the passes and states it
 * covers, running events on the way. A state is entered only through Enter, whose serial number
 * tells FireEvents that a callback has moved the animator, so the step stops there. Events and the
 * current state refer to states by index, so the state list must keep its order.
 */
#include "platform/render/Animator.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace tv {

namespace {
const std::string kNoState;
}

// The copy shares the controller, so the copied events' state indices still match. Playback is not
// copied: state_ starts at -1 with no trigger set, and OnEnable enters the default state.
Animator::Animator(const Animator& other)
    : Behaviour(other), speed(other.speed), updateMode(other.updateMode), controller_(other.controller_),
      triggerNames_(other.triggerNames_), triggers_(other.triggerNames_.size(), 0), events_(other.events_) {}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    triggerNames_.clear();
    if (controller_) {
        for (const AnimatorTransition& t : controller_->transitions) {
            // Transitions with the same trigger name share one flag; triggers_ runs parallel to
            // this list.
            if (std::find(triggerNames_.begin(), triggerNames_.end(), t.trigger) == triggerNames_.end()) {
                triggerNames_.push_back(t.trigger);
            }
        }
    }
    triggers_.assign(triggerNames_.size(), 0);
    state_ = -1;
    if (controller_ && !controller_->states.empty()) {
        Enter(0, 0.0f);
    }
}

AnimatorController& Animator::Editable() {
    // Copy on write: other holders of a shared controller must not see this edit. A sole owner is
    // edited in place.
    if (!controller_ || controller_.use_count() > 1) {
        controller_ = std::make_shared<AnimatorController>(controller_ ? *controller_ : AnimatorController{});
    }
    return const_cast<AnimatorController&>(*controller_);
}

void Animator::AddState(AnimatorState state) {
    Editable().states.push_back(std::move(state));
    // The first state added becomes current at once; later ones leave playback alone.
    if (state_ < 0) {
        Enter(0, 0.0f);
    }
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to) {
    if (std::find(triggerNames_.begin(), triggerNames_.end(), trigger) == triggerNames_.end()) {
        triggerNames_.push_back(trigger);
        triggers_.push_back(0);
    }
    Editable().transitions.push_back({std::move(from), std::move(trigger), std::move(to)});
}

void Animator::AddEvent(std::string_view state, float normalizedTime, std::function<void()> callback) {
    int index = FindState(state);
    if (index < 0) {
        Log::Error("Animator: no state " + std::string(state) + " for an event on " + name());
        return;
    }
    events_.push_back({index, Mathf::Clamp01(normalizedTime), std::move(callback)});
}

int Animator::FindState(std::string_view name) const {
    if (!controller_) {
        return -1;
    }
    const auto& states = controller_->states;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Animator::FindTrigger(std::string_view name) const {
    for (size_t i = 0; i < triggerNames_.size(); ++i) {
        if (triggerNames_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::SetTrigger(std::string_view name) {
    int index = FindTrigger(name);
    if (index < 0) {
        Log::Error("Animator: no trigger " + std::string(name) + " on " + (gameObject() ? this->name() : ""));
        return;
    }
    triggers_[static_cast<size_t>(index)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    int index = FindTrigger(name);
    if (index >= 0) {
        triggers_[static_cast<size_t>(index)] = 0;
    }
}

bool Animator::IsTriggerSet(std::string_view name) const {
    int index = FindTrigger(name);
    return index >= 0 && triggers_[static_cast<size_t>(index)] != 0;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    int index = FindState(state);
    if (index < 0) {
        Log::Error("Animator: no state " + std::string(state) + " on " + (gameObject() ? name() : ""));
        return;
    }
    Enter(index, normalizedTime);
}

const std::string& Animator::currentStateName() const {
    return state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].name : kNoState;
}

float Animator::normalizedTime() const {
    if (state_ < 0) {
        return 0.0f;
    }
    float length = controller_->states[static_cast<size_t>(state_)].length;
    // A state without length counts as finished.
    return length > 0.0f ? stateTime_ / length : 1.0f;
}

// Raises serial_ even when the same state is entered again, so FireEvents can tell. No event runs
// here; those at the entry time wait for Advance. Entering a 2-second state at 0.25 starts its
// clock at 0.5 seconds.
void Animator::Enter(int state, float normalizedTime) {
    state_ = state;
    float length = controller_->states[static_cast<size_t>(state)].length;
    stateTime_ = std::max(0.0f, normalizedTime) * std::max(length, 0.0f);
    entered_ = true;
    holding_ = false;
    ++serial_;
}

// Events run in the order they were added, not in order of their times.
bool Animator::FireEvents(float from, float to, bool inclusiveFrom) {
    unsigned serial = serial_;
    // By index: a callback may register more events.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        if (e.state != state_) {
            continue;
        }
        // The start is normally open, because an event exactly where the last step ended has
        // already run.
        bool after = inclusiveFrom ? e.time >= from : e.time > from;
        if (after && e.time <= to) {
            auto callback = e.callback; // the list may grow under the call
            if (callback) {
                callback();
            }
            if (serial != serial_ || !controller_) {
                return false;
            }
        }
    }
    return true;
}

namespace {
// A named list of the same type lets the conditional in Advance refer to either list without
// copying it.
const std::vector<AnimatorTransition> kNoTransitions;
} // namespace

void Animator::Advance(float dt) {
    if (!controller_ || state_ < 0) {
        return;
    }
    // Triggers first, so a trigger set this frame changes state this frame. Most frames carry no
    // trigger, and then no transition's names need comparing.
    const bool anyTrigger =
        std::any_of(triggers_.begin(), triggers_.end(), [](auto set) { return set != 0; });
    // The first usable transition in list order wins. A trigger with no transition from the
    // current state stays set for later updates.
    for (const AnimatorTransition& t : anyTrigger ? controller_->transitions : kNoTransitions) {
        if (!t.from.empty() && t.from != currentStateName()) {
            continue;
        }
        int trigger = FindTrigger(t.trigger);
        if (trigger < 0 || !triggers_[static_cast<size_t>(trigger)]) {
            continue;
        }
        int to = FindState(t.to);
        if (to < 0) {
            continue;
        }
        triggers_[static_cast<size_t>(trigger)] = 0;
        Enter(to, 0.0f);
        break;
    }

    // Playback may pass the end of a short state several times in one step; bound the work per update.
    float remaining = std::max(0.0f, dt * speed);
    // Each turn plays to the end of one pass or uses up the step. A looping 0.5-second state just
    // entered, with 1.2 seconds to play at rate 1, runs two full passes, leaving 0.7 and then 0.2.
    // The third turn ends at 0.4 of a pass, with stateTime_ at 1.2.
    for (int guard = 0; guard < 64; ++guard) {
        const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
        bool inclusive = entered_;
        entered_ = false;
        if (holding_) {
            return;
        }
        // Copied out: an event callback may edit the controller.
        const float rate = std::max(0.0f, s.speed);
        const float length = s.length;
        const bool loop = s.loop;
        // An unknown name also gives -1, so the state holds at its end as if it had no next.
        const int next = s.next.empty() ? -1 : FindState(s.next);
        // These defaults put a state without length at its end already; it uses none of the step,
        // and its loop flag has no effect.
        float local = 1.0f;
        float base = 0.0f;
        if (length > 0.0f) {
            float pos = stateTime_ / length;
            base = loop ? std::floor(pos) : 0.0f;
            local = pos - base;
            float end = local + remaining * rate / length;
            if (end < 1.0f) {
                // If a callback switched state, Enter has already set the new state's clock, so
                // this step's time must not be added to it.
                if (FireEvents(local, end, inclusive)) {
                    stateTime_ += remaining * rate;
                }
                return;
            }
        }
        if (!FireEvents(local, 1.0f, inclusive)) {
            return;
        }
        // The pass is over; what is left of the step carries into the next pass or state.
        if (length > 0.0f) {
            remaining = rate > 0.0f ? std::max(0.0f, remaining - (1.0f - local) * length / rate) : 0.0f;
        }
        if (loop && length > 0.0f) {
            // Set to the pass boundary, and marked as entered so that events at time 0 run again
            // on each loop.
            stateTime_ = (base + 1.0f) * length;
            entered_ = true;
        } else if (next >= 0) {
            Enter(next, 0.0f);
        } else {
            stateTime_ = std::max(length, 0.0f);
            holding_ = true;
            return;
        }
        if (remaining <= 0.0f) {
            return;
        }
    }
}

void Animator::OnEnable() {
    // Triggers left from before are dropped, so they cannot pull the animator straight out of its
    // default state.
    std::fill(triggers_.begin(), triggers_.end(), 0);
    if (controller_ && !controller_->states.empty()) {
        Enter(0, 0.0f);
    }
}

void Animator::Update() {
    Advance(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

} // namespace tv
