/*
 * These tests push raw pointer and back-key events into the input queue and check what one frame's
 * sample shows, first through a ticking scene and the static Input calls, then on an InputState
 * alone.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Input, PressAndReleaseInOneFrameBothShowAndClaimHidesThem) {
    Scene scene;
    scene.input().Push({InputEvent::Kind::PointerDown, {10, 20}});
    scene.input().Push({InputEvent::Kind::PointerUp, {12, 20}});
    scene.Tick(0.016f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The position is that of the last event taken in the frame, the release at 12, not the press
    // at 10.
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 12.0f);
    scene.Tick(0.016f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    scene.input().Push({InputEvent::Kind::PointerDown, {0, 0}});
    scene.Tick(0.016f);
    scene.input().Claim(); // as the UI does for a press it takes
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    scene.Tick(0.016f);
    EXPECT_FALSE(Input::GetMouseButton(0)); // the claim lasts while the press is held
    scene.input().Push({InputEvent::Kind::PointerUp, {0, 0}});
    scene.input().Push({InputEvent::Kind::Back, {}});
    scene.Tick(0.016f);
    // The claim also covers the release that ends the press, but not the back key pushed in the
    // same frame.
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetBackKeyDown());
}

TEST(Input, SecondPressInOneFrameWaitsForTheNextFrame) {
    InputState s;
    s.Push({InputEvent::Kind::PointerDown, {1, 1}});
    s.Push({InputEvent::Kind::PointerUp, {1, 1}});
    s.Push({InputEvent::Kind::PointerDown, {5, 5}});
    // The first sample stops before the second press, which would otherwise merge with the first
    // and be lost. The next sample takes it, and with no release queued it reads as held.
    s.Sample();
    EXPECT_TRUE(s.pointerDown());
    EXPECT_TRUE(s.pointerUp());
    s.Sample();
    EXPECT_TRUE(s.pointerDown());
    EXPECT_TRUE(s.pointerHeld());
    EXPECT_FLOAT_EQ(s.pointerPosition().x, 5.0f);
}

} // namespace
} // namespace tv
