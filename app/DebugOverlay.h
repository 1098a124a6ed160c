// The developer's figures over the game: frame rate, a frame-time graph, what logic, physics and drawing
// cost, what is alive, the game state and the network. Hidden it measures nothing.
#pragma once

#include "platform/core/Scene.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tv {

// One frame's figures.
struct DebugReadings {
    // Seconds since the previous frame began: real time in the window, the virtual frame headless.
    double frameSeconds = 0.0;
    FrameCost cost;
    size_t objects = 0;
    size_t bodies = 0;
    const char* state = "";
    size_t requestsInFlight = 0;
    // Seconds the last completed request took; negative before any.
    double lastReplySeconds = -1.0;
};

class DebugOverlay {
public:
    // Frames the graph keeps: four seconds at 60 frames per second.
    static constexpr size_t kHistory = 240;
    // Seconds between refreshes of the text, so the figures can be read and no text is drawn anew
    // every frame.
    static constexpr double kTextPeriod = 0.25;

    bool visible() const { return visible_; }
    // Shows or hides the overlay and turns the scene's cost measuring with it; hiding drops the history.
    void SetVisible(Scene& scene, bool on);
    void Toggle(Scene& scene) { SetVisible(scene, !visible_); }

    // Reads this frame's figures off the scene, the game and the network and records them. Call once
    // a frame, after the scene's tick, and only while visible.
    void Sample(Scene& scene, double frameSeconds);
    void Record(const DebugReadings& readings);
    // Adds drawing done after the frame's tick (an off-screen shot) to the newest frame.
    void AddDrawing(double seconds);

    // Frames per second over the newest second of the history; 0 with no history.
    double fps() const;
    // The longest frame in the history, in seconds.
    double worstFrame() const;
    size_t historySize() const { return count_; }
    // The i-th frame of the history, 0 the oldest.
    const DebugReadings& historyAt(size_t i) const;
    const DebugReadings& newest() const;
    // The text the overlay shows, as of its last refresh.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void RefreshLines();

    bool visible_ = false;
    std::array<DebugReadings, kHistory> history_{};
    size_t next_ = 0;
    size_t count_ = 0;
    double sinceText_ = 0.0;
    std::vector<std::string> lines_;
};

} // namespace tv
