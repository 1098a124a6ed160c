// The camera: what part of the world the screen shows, and conversions between screen and world.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

class RenderWorld;

// Coordinates:
// - world: units, x right, y up; the camera looks along +z from its transform's position;
// - viewport: 0..1 across the camera's own rectangle on screen, origin bottom left;
// - screen: pixels, origin bottom left (see Screen).
// A point's z is its distance in front of the camera. For an orthographic camera the view is
// 2 * orthographicSize world units tall and aspect times that wide.
class Camera : public Component {
public:
    Camera() = default;
    Camera(const Camera& other);

    bool orthographic = true;
    // Half the view's height in world units.
    float orthographicSize = 5.0f;
    // Vertical field of view in degrees, for a perspective camera.
    float fieldOfView = 60.0f;
    // The part of the screen the camera draws into, normalized: x, y, width, height in 0..1.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    // Fills the camera's rectangle before drawing; the backend paints the rest of the screen black.
    Color backgroundColor = Color::Black();
    // Cameras draw in ascending depth.
    float depth = 0.0f;
    // Moves the picture by this many world units when it is drawn (a shake); the camera's position, and
    // everything measured against it, stays where it is.
    Vector2 drawOffset{};
    // Paints the screen outside this camera's rectangle (the letterbox bars) when opaque; otherwise the
    // renderer's own bar colour is used.
    Color barColor = Color(0.0f, 0.0f, 0.0f, 0.0f);

    // The main camera of the current scene: the first live one tagged "MainCamera", else the first live
    // camera, else none.
    static Camera* main();

    // The camera's rectangle in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Pixel width over pixel height of the camera's rectangle; a letterboxed 9:16 view reads 0.5625.
    float aspect() const;

    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

protected:
    void OnLive() override;
    void OnUnlive() override;

private:
    friend class RenderWorld;
    // Half the view's height in world units at distance z in front of the camera.
    float HalfHeightAt(float z) const;
    RenderWorld* world_ = nullptr;
};

} // namespace tv
