/*
 * Holds callbacks from any thread in one mutex-guarded queue and runs them from a scene's input
 * step. A post made on the main thread is stamped with the current scene and frame, which Pump
 * uses to hold it back; other posts are due at the next pump.
 */
#include "platform/services/CallbackQueue.h"

#include <deque>
#include <mutex>
#include <thread>

namespace tv {
namespace {

struct Pending {
    std::function<void()> callback;
    const Scene* scene = nullptr;
    int64_t frame = 0;
};

struct Queue {
    std::mutex mutex;
    std::deque<Pending> pending;
    // The thread that first touches the queue counts as the main one.
    std::thread::id mainThread = std::this_thread::get_id();
};

Queue& Q() {
    static Queue queue;
    return queue;
}

} // namespace

void CallbackQueue::Post(std::function<void()> callback) {
    if (!callback) {
        return;
    }
    Queue& q = Q();
    Pending p{std::move(callback), nullptr, 0};
    const bool onMain = std::this_thread::get_id() == q.mainThread;
    if (Scene* scene = Scene::Current(); scene && onMain) {
        p.scene = scene;
        p.frame = scene->clock().frameCount;
        scene->GetSystem<CallbackQueueSystem>();
    }
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(p));
}

void CallbackQueue::Post(const LifeToken& token, std::function<void()> callback) {
    if (!callback) {
        return;
    }
    // The weak reference does not keep the token alive, so it expires with its owner.
    Post([alive = std::weak_ptr<char>(token.alive_), callback = std::move(callback)] {
        if (!alive.expired()) {
            callback();
        }
    });
}

void CallbackQueue::Pump() {
    Queue& q = Q();
    Scene* scene = Scene::Current();
    const int64_t frame = scene ? scene->clock().frameCount : 0;
    std::deque<Pending> due;
    {
        std::lock_guard lock(q.mutex);
        std::deque<Pending> keep;
        for (Pending& p : q.pending) {
            // A post stamped frame 7 stays queued when pumped in frame 7 and runs in frame 8.
            const bool sameFrame = scene && p.scene == scene && p.frame >= frame;
            (sameFrame ? keep : due).push_back(std::move(p));
        }
        q.pending.swap(keep);
    }
    // Run with the mutex released, since a callback may post again and would otherwise deadlock.
    for (Pending& p : due) {
        p.callback();
    }
}

size_t CallbackQueue::pendingCount() {
    std::lock_guard lock(Q().mutex);
    return Q().pending.size();
}

void CallbackQueue::Clear() {
    std::lock_guard lock(Q().mutex);
    Q().pending.clear();
}

void CallbackQueueSystem::OnInput(InputState&) {
    CallbackQueue::Pump();
}

} // namespace tv
