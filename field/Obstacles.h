// The obstacles' own components: the rolling rock and the two side-to-side movers. The spawner sets
// their parameters before they start; the hit box code holds a rock still while the head pushes it.
#pragma once

#include "platform/core/Behaviour.h"
#include "snake/HeadTargets.h"

namespace tv {

class SnakeMovement;
class AutoDestroy;

class Rock : public PushedTarget {
public:
    Rock();
    Rock(const Rock&) = default;

    void OnEnable() override;
    // Holds the rock still; it is released 0.1 s after the last call.
    void SetCollisionOn();
    void OnHeadPush() override { SetCollisionOn(); }
    void SetCollisionOff();

    bool isCollision = false;
    Ref<SnakeMovement> SM;
    float distance = 0.0f;
    bool isPlaySound = false;
};

// A single numbered block's mover: speed range and screen fit come from the spawner.
class MoveObj : public Behaviour {
public:
    MoveObj() = default;
    MoveObj(const MoveObj&) = default;

    void OnEnable() override;

    float moveObjMinSpeed = 0.0f;
    float moveObjMaxSpeed = 0.0f;
    float currentAspect = 1.0f;
    Ref<AutoDestroy> autoDestroy;
    float distance = 2.0f;
    float speed = 0.0f;
    float rndTime = 0.0f;
    bool isRight = true;
};

// A defence barrier's mover.
class Barrier : public Behaviour {
public:
    Barrier() = default;
    Barrier(const Barrier&) = default;

    float moveObjMinSpeed = 0.0f;
    float moveObjMaxSpeed = 0.0f;
    float currentAspect = 1.0f;
    Ref<AutoDestroy> autoDestroy;
    float distance = 2.0f;
    float speed = 0.0f;
    float rndTime = 0.0f;
    bool isRight = true;
};

} // namespace tv
