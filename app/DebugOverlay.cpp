/*
 * Keeps recent frame figures in a ring buffer and turns them into a few lines of text. Sample
 * gathers one frame's readings and passes them to Record, which stores them and rebuilds the text
 * once enough time has gone by. The rates and averages walk back from the newest frame, so they
 * depend on the write position and the count staying in step.
 */
#include "app/DebugOverlay.h"

#include "flow/GameController.h"
#include "platform/net/WebRequest.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstdio>

namespace tv {

namespace {

// Text beyond 159 characters is cut off, not overrun.
std::string Format(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

} // namespace

void DebugOverlay::SetVisible(Scene& scene, bool on) {
    visible_ = on;
    scene.SetProfiling(on);
    // The old readings stay in the array but are out of reach with a count of zero. Empty lines
    // make the next Record refresh at once.
    count_ = 0;
    next_ = 0;
    sinceText_ = 0.0;
    lines_.clear();
}

void DebugOverlay::Sample(Scene& scene, double frameSeconds) {
    DebugReadings r;
    r.frameSeconds = frameSeconds;
    r.cost = scene.lastFrameCost();
    r.objects = scene.objectCount();
    if (const PhysicsWorld* physics = scene.FindSystem<PhysicsWorld>()) {
        r.bodies = physics->rigidbodyCount();
    }
    r.state = ToString(GameController::gameState);
    r.requestsInFlight = HttpClient::Instance().inFlight();
    r.lastReplySeconds = HttpClient::Instance().lastReplySeconds();
    Record(r);
}

void DebugOverlay::Record(const DebugReadings& readings) {
    history_[next_] = readings;
    next_ = (next_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
    sinceText_ += readings.frameSeconds;
    if (lines_.empty() || sinceText_ >= kTextPeriod) {
        sinceText_ = 0.0;
        RefreshLines();
    }
}

void DebugOverlay::AddDrawing(double seconds) {
    if (count_ > 0) {
        // The newest frame sits one slot behind the write position. Adding kHistory first keeps
        // the unsigned sum from wrapping: at position 0 it gives slot 239.
        history_[(next_ + kHistory - 1) % kHistory].cost.drawing += seconds;
        RefreshLines();
    }
}

const DebugReadings& DebugOverlay::historyAt(size_t i) const {
    // With 3 frames stored and the write position at 3, index 0 is slot 0. Once full with the
    // position at 5, index 0 is slot 5, the next to be overwritten.
    return history_[(next_ + kHistory - count_ + i) % kHistory];
}

const DebugReadings& DebugOverlay::newest() const {
    return historyAt(count_ > 0 ? count_ - 1 : 0);
}

double DebugOverlay::fps() const {
    double seconds = 0.0;
    size_t frames = 0;
    // The frame that crosses one second is still counted and the true sum divides: frames of 0.4 s
    // give 3 / 1.2 = 2.5.
    for (size_t i = count_; i > 0 && seconds < 1.0; --i) {
        seconds += historyAt(i - 1).frameSeconds;
        ++frames;
    }
    return seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
}

double DebugOverlay::worstFrame() const {
    double worst = 0.0;
    for (size_t i = 0; i < count_; ++i) {
        worst = std::max(worst, historyAt(i).frameSeconds);
    }
    return worst;
}

void DebugOverlay::RefreshLines() {
    lines_.clear();
    if (count_ == 0) {
        return;
    }
    // The costs are averaged over the text period, so one odd frame does not make them jump.
    FrameCost mean;
    size_t frames = 0;
    double seconds = 0.0;
    for (size_t i = count_; i > 0 && (frames == 0 || seconds < kTextPeriod); --i) {
        const DebugReadings& r = historyAt(i - 1);
        mean.logic += r.cost.logic;
        mean.physics += r.cost.physics;
        mean.drawing += r.cost.drawing;
        seconds += r.frameSeconds;
        ++frames;
    }
    // Turns a sum of seconds into mean milliseconds: 0.006 s over 3 frames is 2 ms. The early
    // return above ensures at least one frame.
    const double ms = 1000.0 / static_cast<double>(frames);
    const DebugReadings& now = newest();
    lines_.push_back(Format("%.0f fps   frame %.1f ms   worst %.1f ms", fps(), now.frameSeconds * 1000.0,
                            worstFrame() * 1000.0));
    lines_.push_back(Format("logic %.3f   physics %.3f   drawing %.3f ms", mean.logic * ms, mean.physics * ms,
                            mean.drawing * ms));
    lines_.push_back(Format("objects %zu   bodies %zu   state %s", now.objects, now.bodies, now.state));
    if (now.lastReplySeconds < 0.0) {
        lines_.push_back(Format("requests %zu in flight   no reply yet", now.requestsInFlight));
    } else {
        lines_.push_back(Format("requests %zu in flight   last reply %.1f ms", now.requestsInFlight,
                                now.lastReplySeconds * 1000.0));
    }
}

} // namespace tv
