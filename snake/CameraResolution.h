// Fits the camera's picture into a 9:16 area of the screen, with bars on the long sides.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

class Camera;

class CameraResolution : public Behaviour {
public:
    static constexpr float fullHdAspect = 0.5625f;

    void Awake() override;
    // Sets the camera's viewport for a screen of the given size.
    static void Fit(Camera& camera, int screenWidth, int screenHeight);
};

} // namespace tv
