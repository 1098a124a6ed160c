// A list of listeners that a UI control calls, such as a button's click.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tv {

// Listeners run in the order they were added. A listener may add or remove listeners while the event
// runs: added ones wait for the next call, removed ones do not run again.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a handle for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int handle) {
        for (auto& l : listeners_) {
            if (l.id == handle) {
                l.fn = nullptr;
            }
        }
    }
    void RemoveAllListeners() {
        for (auto& l : listeners_) {
            l.fn = nullptr;
        }
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& l : listeners_) {
            n += l.fn ? 1 : 0;
        }
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        size_t count = listeners_.size();
        for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
            if (listeners_[i].fn) {
                Listener fn = listeners_[i].fn; // the call may grow the list
                fn(args...);
            }
        }
        if (--depth_ == 0) {
            std::erase_if(listeners_, [](const Entry& l) { return !l.fn; });
        }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    int depth_ = 0;
};

} // namespace tv
