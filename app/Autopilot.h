// A player for headless runs: each frame it looks at what the screen shows ahead of the head (blocks
// and their numbers, barriers, rocks, walls, food and items, its own length), picks the lane it would
// aim for, and steers there by dragging the pointer, as a finger would.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace tv {

class HeadlessRunner;
class SnakeMovement;
class Transform;

class Autopilot {
public:
    // What the player sees of one object on the course.
    struct Seen {
        enum class Kind { Block, MovingBlock, Solid, Food, Item };
        Kind kind = Kind::Block;
        Vector2 position;
        float halfWidth = 0.5f;
        // A block's number, or a food piece's worth.
        int number = 0;
    };

    // How far ahead the player looks, and the lanes it weighs across the course.
    static constexpr float kLookAhead = 9.0f;
    static constexpr int kLanes = 41;

    Autopilot(HeadlessRunner& runner, SnakeMovement& snake, Transform& blocks, Transform& food);

    // Steers for the coming frame: call once before each frame of play.
    void Step();
    // Lifts the finger (the run left play).
    void Release();

    // The lane the player aims for given what it sees: pure, so tests can feed it scenes.
    // A head that has stopped climbing (held in a seam or under a rock) gives up the lane it is in,
    // and a side it could not move to (blockedSide +1 right, -1 left) once it has tried for long.
    static float ChooseLane(const std::vector<Seen>& seen, Vector2 head, int parts, float halfWidth,
                            float current, bool stuck = false, int blockedSide = 0);

    // Frames without climbing after which the head counts as stuck.
    static constexpr int kStuckFrames = 30;

private:
    // Fills seen_ with what the screen shows ahead of the head (kept between frames for its memory).
    const std::vector<Seen>& Look();
    void Press(Vector2 screen);

    HeadlessRunner& runner_;
    SnakeMovement& snake_;
    Transform& blocks_;
    Transform& food_;
    std::vector<Seen> seen_;
    bool down_ = false;
    Vector2 pointer_{};
    float target_ = 0.0f;
    float previousX_ = 0.0f;
    bool seenHead_ = false;
    float climbedTo_ = -1e9f;
    int stillFrames_ = 0;
    int partsSeen_ = 0;
    int blockedSide_ = 0;
};

} // namespace tv
