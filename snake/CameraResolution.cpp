/*
 * Shrinks the camera's viewport once, on Awake, so that the picture keeps the fullHdAspect ratio
 * and sits centred on the screen.
 */
#include "snake/CameraResolution.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace tv {

void CameraResolution::Fit(Camera& camera, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) {
        Log::Error("CameraResolution: screen size " + std::to_string(screenWidth) + " x " +
                   std::to_string(screenHeight) + " cannot be fitted");
        return;
    }
    const float s = (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) / fullHdAspect;
    Rect rect = camera.rect;
    // A 1080 x 2400 screen gives s = 0.45 / 0.5625 = 0.8, so height is 0.8 and y 0.1. A 3:4 screen
    // gives 1.33, so width is 0.75 and x 0.125.
    if (s < 1.0f) {
        rect.height = s;
        rect.y = (1.0f - s) / 2.0f;
    } else {
        rect.width = 1.0f / s;
        rect.x = (1.0f - 1.0f / s) / 2.0f;
    }
    camera.rect = rect;
}

void CameraResolution::Awake() {
    if (Camera* camera = GetComponent<Camera>()) {
        Fit(*camera, Screen::width(), Screen::height());
    } else {
        Log::Error("CameraResolution: null Camera!!");
    }
}

} // namespace tv
