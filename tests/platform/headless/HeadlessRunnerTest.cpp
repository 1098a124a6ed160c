/*
 * Drives a scene through HeadlessRunner in virtual time, with no window, and checks frame
 * counting, button presses and drags. The fixture builds a canvas with one button and a separate
 * probe that reads the pointer as the play field would. Comparing the click count with the probe's
 * counters shows which of the two received the input.
 */
#include "platform/headless/HeadlessRunner.h"

#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Records what the play field sees of the pointer.
struct FieldProbe : Behaviour {
    int downs = 0;
    float travel = 0;
    float lastX = 0;
    void Update() override {
        // The press frame only sets the starting point. Later held frames add their difference
        // from the last one, so the sum is the last held position minus the pressed one, and
        // movement on the release frame is not counted.
        if (Input::GetMouseButtonDown(0)) {
            ++downs;
            lastX = Input::mousePosition().x;
        } else if (Input::GetMouseButton(0)) {
            travel += Input::mousePosition().x - lastX;
            lastX = Input::mousePosition().x;
        }
    }
};

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(1080, 1920);
        GameObject* canvas = scene.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = scene.CreateGameObject("BtnPlay", &canvas->transform());
        RectTransform* rt = RectTransform::Ensure(*go);
        rt->SetSizeDelta({300, 120});
        rt->SetAnchoredPosition({0, -600});
        go->AddComponent<Image>();
        button = go->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        group = go->AddComponent<CanvasGroup>();
        probe = scene.CreateGameObject("Field")->AddComponent<FieldProbe>();
    }

    Scene scene;
    // Bound to the scene declared above it, which is therefore built first and destroyed last.
    HeadlessRunner runner{scene};
    Button* button = nullptr;
    CanvasGroup* group = nullptr;
    FieldProbe* probe = nullptr;
    int clicks = 0;
};

TEST_F(Headless, RunForCountsWholeFramesOfVirtualTime) {
    runner.RunFor(3.0);
    // Three seconds give 180 frames, so one frame is 1/60 s. The next calls add 6 frames and 0.05
    // * 60 = 3 more, making 189.
    EXPECT_EQ(runner.framesRun(), 180);
    EXPECT_NEAR(Time::unscaledTime(), 3.0f, 1e-4f);
    runner.RunFrames(6);
    runner.RunFor(0.05); // rounds up to whole frames
    EXPECT_EQ(runner.framesRun(), 189);
    int hookCalls = 0;
    runner.SetBeforeFrame([&] { ++hookCalls; });
    // Four frames fit easily into the limit of one second; the call after it shows that a
    // condition that never holds ends with false.
    EXPECT_TRUE(runner.RunUntil([&] { return hookCalls == 4; }, 1.0));
    EXPECT_FALSE(runner.RunUntil([] { return false; }, 0.1));
}

TEST_F(Headless, PressButtonGoesThroughTheHitTestAndNeverReachesTheField) {
    EXPECT_TRUE(runner.PressButton("BtnPlay"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->downs, 0);

    group->interactable = false; // shown but not pressable
    EXPECT_FALSE(runner.IsButtonInteractive("BtnPlay"));
    EXPECT_FALSE(runner.PressButton("BtnPlay"));
    EXPECT_FALSE(runner.PressButton("NoSuchButton"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Headless, DragOnTheFieldMovesThePointerOverFrames) {
    runner.Drag({540, 960}, {-200, 0}, 0.5);
    EXPECT_EQ(probe->downs, 1);
    // The full -200 must arrive while the button is still held, or the probe would miss the last
    // part.
    EXPECT_NEAR(probe->travel, -200.0f, 1e-3f);
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace tv
