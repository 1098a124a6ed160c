/*
 * Keeps a camera listed in its scene's RenderWorld while it is live, and converts points between
 * world, viewport and screen. The conversions go through the viewport: WorldToScreenPoint turns
 * the point into the camera's local frame, divides by the view's size at that depth, then spreads
 * the result over pixelRect. That rectangle is worked out from Screen on each call, so a new
 * resolution takes effect at once.
 */
#include "platform/render/Camera.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Screen.h"

#include <cmath>

namespace tv {

// Copies the settings but leaves world_ null, since the copy is not in any RenderWorld's list
// until it goes live itself.
Camera::Camera(const Camera& other)
    : Component(other), orthographic(other.orthographic), orthographicSize(other.orthographicSize),
      fieldOfView(other.fieldOfView), rect(other.rect), backgroundColor(other.backgroundColor),
      depth(other.depth), drawOffset(other.drawOffset), barColor(other.barColor) {}

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    RenderWorld* world = scene ? scene->FindSystem<RenderWorld>() : nullptr;
    return world ? world->mainCamera() : nullptr;
}

void Camera::OnLive() {
    gameObject()->scene().GetSystem<RenderWorld>().AddCamera(this);
}

void Camera::OnUnlive() {
    if (world_) {
        world_->RemoveCamera(this);
    }
}

Rect Camera::pixelRect() const {
    // The normalized rectangle is clipped to the screen, as a backend draws it.
    float x0 = Mathf::Clamp01(rect.x);
    float y0 = Mathf::Clamp01(rect.y);
    // Clamping both edges, not the width, keeps the visible part in place: x = -0.25 with width 1
    // gives edges 0 and 0.75, which is 810 pixels of a 1080-pixel screen.
    float x1 = Mathf::Clamp01(rect.x + rect.width);
    float y1 = Mathf::Clamp01(rect.y + rect.height);
    auto w = static_cast<float>(Screen::width());
    auto h = static_cast<float>(Screen::height());
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    Rect p = pixelRect();
    return p.height > 0.0f ? p.width / p.height : 0.0f;
}

float Camera::HalfHeightAt(float z) const {
    // The orthographic size ignores z; the perspective one grows with it, so 60 degrees at z = 10
    // gives 10 * tan(30), about 5.77.
    return orthographic ? orthographicSize : z * std::tan(fieldOfView * 0.5f * kDeg2Rad);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    Rect p = pixelRect();
    return {p.width > 0.0f ? (screen.x - p.x) / p.width : 0.0f,
            p.height > 0.0f ? (screen.y - p.y) / p.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    Rect p = pixelRect();
    return {p.x + viewport.x * p.width, p.y + viewport.y * p.height, viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    float halfHeight = HalfHeightAt(viewport.z);
    float halfWidth = halfHeight * aspect();
    Vector3 local{(viewport.x - 0.5f) * 2.0f * halfWidth, (viewport.y - 0.5f) * 2.0f * halfHeight,
                  viewport.z};
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    float halfHeight = HalfHeightAt(local.z);
    float halfWidth = halfHeight * aspect();
    // A perspective view has no height at depth 0 and an empty rectangle has no width; the point
    // is then put at the view's centre instead of dividing by zero.
    if (std::fabs(halfHeight) < 1e-12f || std::fabs(halfWidth) < 1e-12f) {
        return {0.5f, 0.5f, local.z};
    }
    return {local.x / (2.0f * halfWidth) + 0.5f, local.y / (2.0f * halfHeight) + 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

} // namespace tv
