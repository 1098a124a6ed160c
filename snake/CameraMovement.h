// The camera's follow of the snake's head, and its return to the start between runs.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

class SnakeMovement;

class CameraMovement : public Behaviour {
public:
    static constexpr float kFollowFactor = 0.05f;
    // The head sits this fraction of the view's height above the centre line.
    static constexpr float kHeadOffset = 0.25f;

    void Start() override;
    void LateUpdate() override;

    // Jumps back to the position the camera started at.
    void SetInitCameraPos();
    // Where the follow heads for with the head at headY.
    Vector3 FollowTarget(float headY) const;

    Ref<SnakeMovement> snakeMovement;
    Vector3 initialCameraPos{};
};

// Spherical interpolation of two points seen as vectors from the origin: the direction turns by t of
// the angle between them and the length moves t of the way.
Vector3 SlerpVector(Vector3 from, Vector3 to, float t);

} // namespace tv
