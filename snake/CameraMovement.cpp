/*
 * Eases the camera, in the menu and during play, toward a point set by the height of the snake's
 * head. Start has to store the starting position first, because both the follow target and the
 * reset are built from it.
 */
#include "snake/CameraMovement.h"

#include "platform/render/Camera.h"
#include "services/RunState.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

Vector3 SlerpVector(Vector3 from, Vector3 to, float t) {
    t = Mathf::Clamp01(t);
    const float fromLength = from.Magnitude();
    const float toLength = to.Magnitude();
    // A vector of almost no length has no direction to turn, so the points are blended in a
    // straight line.
    if (fromLength < 1e-6f || toLength < 1e-6f) {
        return Lerp(from, to, t);
    }
    const Vector3 a = from / fromLength;
    const Vector3 b = to / toLength;
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float cosine = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float length = fromLength + (toLength - fromLength) * t;
    // Nearly parallel directions leave no usable plane to turn in, so blending them is enough.
    if (angle < 1e-5f) {
        return Lerp(a, b, t).Normalized() * length;
    }
    // Turn a toward b inside the plane they span.
    Vector3 ortho = b - a * cosine;
    const float orthoLength = ortho.Magnitude();
    if (orthoLength < 1e-6f) {
        // Opposite directions: any perpendicular plane will do.
        ortho = std::fabs(a.x) < 0.9f ? Vector3{0.0f, -a.z, a.y} : Vector3{-a.z, 0.0f, a.x};
        ortho = ortho.Normalized();
    } else {
        ortho = ortho / orthoLength;
    }
    const float turned = angle * t;
    return (a * std::cos(turned) + ortho * std::sin(turned)) * length;
}

void CameraMovement::Start() {
    initialCameraPos = transform().position();
}

void CameraMovement::SetInitCameraPos() {
    transform().SetPosition(initialCameraPos);
}

Vector3 CameraMovement::FollowTarget(float headY) const {
    const Camera* camera = GetComponent<Camera>();
    const float halfHeight = camera ? camera->orthographicSize : 5.0f;
    // With a half height of 5 the offset is 1.25, so a head at y 3 raises the camera 1.75 above
    // its start.
    return initialCameraPos + Vector3{0.0f, headY - kHeadOffset * halfHeight, 0.0f};
}

void CameraMovement::LateUpdate() {
    const GameState state = RunState::Of(*this).gameState;
    if (state != GameState::MENU && state != GameState::GAME) {
        return;
    }
    SnakeMovement* snake = snakeMovement.Get();
    GameObject* head = snake ? snake->head() : nullptr;
    if (!head) {
        return;
    }
    const Vector3 target = FollowTarget(head->transform().position().y);
    transform().SetPosition(SlerpVector(transform().position(), target, kFollowFactor));
}

} // namespace tv
