// A bare scene stepped at 60 frames a second, for the toolkit's components.
#pragma once

#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv::testing {

class ToolkitScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Tick(kFrame);
        }
    }
    void RunFor(float seconds) { RunFrames(static_cast<int>(seconds / kFrame + 0.5f)); }
    GameObject* Make(const char* name, Transform* parent = nullptr) {
        return scene.CreateGameObject(name, parent);
    }

    Scene scene;
};

} // namespace tv::testing
