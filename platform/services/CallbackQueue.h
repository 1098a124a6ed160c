// Results of device services handed back on the main thread, never inside the call that asked for them.
#pragma once

#include "platform/core/Scene.h"

#include <functional>
#include <memory>

namespace tv {

// A callback posted during frame N runs at the start of a later frame, before the frame's fixed steps,
// so a service's answer always arrives after the frame that asked. Posting is safe from any thread.
class CallbackQueue;

// Lets a posted callback tell whether the object that posted it still exists. A copy is a new token.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) : alive_(std::make_shared<char>()) {}
    LifeToken& operator=(const LifeToken&) { return *this; }

private:
    friend class CallbackQueue;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

class CallbackQueue {
public:
    static void Post(std::function<void()> callback);
    // Runs the callback only if the owner of token still exists when it is due.
    static void Post(const LifeToken& token, std::function<void()> callback);
    // Runs the callbacks posted before the current frame of the current scene (or all of them when no
    // scene exists); callbacks they post wait for the next pump.
    static void Pump();
    static size_t pendingCount();
    // Drops everything pending; for test tear-down.
    static void Clear();
};

// Pumps the CallbackQueue once per frame of its scene. Posting creates it in the current scene.
class CallbackQueueSystem : public SceneSystem {
public:
    explicit CallbackQueueSystem(Scene&) {}
    void OnInput(InputState& input) override;
};

} // namespace tv
