// The game states every component reads each frame, and the pending kind of game start.
#pragma once

#include <functional>

namespace tv {

enum class GameState : int { MENU = 0, GAMEREADY = 1, GAME = 2, GAMECLEAR = 3, GAMEOVER = 4 };
enum class SetGameState : int { NONE = 0, PLAY_BUTTON = 1, NEXT_LEVEL = 2, RESTART = 3 };

const char* ToString(GameState state);
const char* ToString(SetGameState state);

// A shared value that reads and assigns like a plain one and tells a listener about each change,
// so a run can be traced without every writer having to report.
template <class T>
class Watched {
public:
    using Listener = std::function<void(T before, T after)>;

    constexpr Watched() = default;
    constexpr explicit Watched(T value) : value_(value) {}
    Watched(const Watched&) = delete;

    operator T() const { return value_; }
    T value() const { return value_; }
    Watched& operator=(T value) {
        T before = value_;
        value_ = value;
        if (listener_ && before != value) {
            listener_(before, value);
        }
        return *this;
    }
    Watched& operator+=(T delta) { return *this = value_ + delta; }
    Watched& operator++() { return *this = value_ + 1; }
    void SetListener(Listener listener) { listener_ = std::move(listener); }

private:
    T value_{};
    Listener listener_;
};

} // namespace tv
