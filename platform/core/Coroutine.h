// Timed sequences as C++20 coroutines: a function returning Coroutine that co_awaits engine waits.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace tv {

// Resumes at the first frame whose scaled time has advanced by the given seconds.
struct WaitForSeconds {
    float seconds;
};
// Like WaitForSeconds, on unscaled time, so it runs while the time scale is 0.
struct WaitForSecondsRealtime {
    float seconds;
};
// Resumes right after the next physics step.
struct WaitForFixedUpdate {};
// Resumes in the next frame.
struct NextFrame {};
// Resumes in the first later frame in which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
};

// Names a running sequence; awaiting it waits until that sequence has finished or was stopped.
struct CoroutineRef {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineRef&) const = default;
};

// Anything that reports completion can be awaited, such as a web request.
template <class T>
concept AsyncOperation = requires(const T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, FixedUpdate, Until, Sequence };

// What a suspended sequence waits for; the scene reads it to decide when to resume.
struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    int64_t setFrame = 0;
    uint64_t setFixedStep = 0;
    uint64_t sequence = 0;
    const std::function<bool()>* predicate = nullptr;
    bool (*poll)(const void*) = nullptr;
    const void* pollTarget = nullptr;
};

// Fills a WaitState from the current scene clock; defined by the scene.
void PrepareWait(WaitState& state, WaitKind kind, double seconds);

class Coroutine {
public:
    struct promise_type {
        WaitState wait;

        Coroutine get_return_object() {
            return Coroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };

        Suspend await_transform(WaitForSeconds w) {
            PrepareWait(wait, WaitKind::Seconds, w.seconds);
            return {};
        }
        Suspend await_transform(WaitForSecondsRealtime w) {
            PrepareWait(wait, WaitKind::SecondsRealtime, w.seconds);
            return {};
        }
        Suspend await_transform(WaitForFixedUpdate) {
            PrepareWait(wait, WaitKind::FixedUpdate, 0.0);
            return {};
        }
        Suspend await_transform(NextFrame) {
            PrepareWait(wait, WaitKind::NextFrame, 0.0);
            return {};
        }
        Suspend await_transform(const WaitUntil& w) {
            PrepareWait(wait, WaitKind::Until, 0.0);
            wait.predicate = &w.predicate;
            return {};
        }
        Suspend await_transform(CoroutineRef ref) {
            PrepareWait(wait, WaitKind::Sequence, 0.0);
            wait.sequence = ref.id;
            return {};
        }
        template <AsyncOperation Op>
        Suspend await_transform(const Op& op) {
            PrepareWait(wait, WaitKind::Until, 0.0);
            wait.poll = [](const void* p) { return static_cast<const Op*>(p)->IsDone(); };
            wait.pollTarget = &op;
            return {};
        }
        template <AsyncOperation Op>
        Suspend await_transform(Op* op) {
            return await_transform(*op);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (handle_) {
                handle_.destroy();
            }
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() {
        if (handle_) {
            handle_.destroy();
        }
    }

    // Hands the frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

} // namespace tv
