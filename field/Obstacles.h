// The obstacles' own components: the rolling rock, the two side-to-side movers and the wall segment's
// lava effects. The spawner sets their parameters before they start; the hit box code holds a rock
// still while the head pushes it.
#pragma once

#include "platform/core/Behaviour.h"

#include <array>

namespace tv {

class SnakeMovement;
class AutoDestroy;
class SpriteRenderer;

// Rolls down the course towards the snake and rumbles once when the head comes near.
class Rock : public Behaviour {
public:
    // Roll speed, world units per second, and the head distance at which the rumble plays.
    static constexpr float kRollSpeed = 3.0f;
    static constexpr float kRumbleDistance = 8.0f;
    static constexpr float kReleaseDelay = 0.1f;

    Rock();
    Rock(const Rock&) = default;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    // Holds the rock still; it is released 0.1 s after the last call.
    void SetCollisionOn();
    void SetCollisionOff();
    void PlaySound();

    bool isCollision = false;
    Ref<SnakeMovement> SM;
    float distance = 0.0f;
    // Set by the first rumble and never cleared, so a pooled rock rumbles once in its life.
    bool isPlaySound = false;
};

// What both side-to-side movers share: the start-up draws, the pause and the turn at the path's ends.
class SideMover : public Behaviour {
public:
    // The longest pause at a turn, seconds.
    static constexpr float kMaxPause = 1.0f;

    SideMover() = default;
    SideMover(const SideMover&) = default;

    void Start() override;
    void Update() override;

    float moveObjMinSpeed = 0.0f;
    float moveObjMaxSpeed = 0.0f;
    float currentAspect = 1.0f;
    Ref<AutoDestroy> autoDestroy;
    float distance = 2.0f;
    float speed = 0.0f;
    float rndTime = 0.0f;
    bool isRight = true;

protected:
    // Turns towards isRight and pauses for a draw from [0, 1] seconds.
    void Turn(bool right);
    // The other object's side when it is a wall: +1 to the right, -1 to the left, 0 for no wall.
    int WallSide(const GameObject* other) const;
};

// A single numbered block's mover: it moves away from a wall it touches.
class MoveObj : public SideMover {
public:
    MoveObj() = default;
    MoveObj(const MoveObj&) = default;

    void OnEnable() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void SetMove(bool right);

private:
    void AwayFromWall(const GameObject* other);
};

// A defence barrier's mover: it flips its direction on a wall.
class Barrier : public SideMover {
public:
    Barrier() = default;
    Barrier(const Barrier&) = default;

    void OnTriggerEnter2D(Collider2D* other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void SetMove();
};

// A wall segment; a lava segment lights the effect of its place in the wall.
class Wall : public Behaviour {
public:
    // The lava sprites of the bottom, middle and top segments, matched to trEffect in that order.
    static constexpr std::array<const char*, 3> kLavaSprites{"way_lava_01", "way_lava_02", "way_lava_03"};

    Wall() = default;
    Wall(const Wall&) = default;

    void Awake() override;
    // Lights the effect that matches the sprite shown, after switching all of them off.
    void SetEffectSprite();
    void OffEffectSpirte();

    std::array<Ref<GameObject>, 3> trEffect{};
    Ref<SpriteRenderer> spriteRenderer;
};

} // namespace tv
