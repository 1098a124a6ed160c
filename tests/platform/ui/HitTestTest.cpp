#include "UITestScene.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Records what the play field sees of the pointer each frame.
class FieldProbe : public Behaviour {
public:
    void Update() override {
        downs += Input::GetMouseButtonDown(0) ? 1 : 0;
        helds += Input::GetMouseButton(0) ? 1 : 0;
        ups += Input::GetMouseButtonUp(0) ? 1 : 0;
    }
    int downs = 0;
    int helds = 0;
    int ups = 0;
};

class HitTest : public UITestScene {
protected:
    void SetUp() override {
        UITestScene::SetUp();
        probe = scene.CreateGameObject("Field")->AddComponent<FieldProbe>();
    }
    FieldProbe* probe = nullptr;
};

TEST_F(HitTest, TopmostElementTakesThePress) {
    int under = 0, over = 0, popup = 0;
    MakeButton("Under", {0, 0}, {400, 400}, &under);
    MakeButton("Over", {100, 0}, {200, 200}, &over); // later sibling: drawn on top
    // A second canvas earlier in the hierarchy but sorted above the first.
    GameObject* top = scene.CreateGameObject("PopupCanvas");
    top->transform().SetSiblingIndex(0);
    top->AddComponent<Canvas>()->SetSortingOrder(10);
    MakeButton("Popup", {0, -150}, {200, 200}, &popup, &top->transform());
    // A caption over the under button takes no presses.
    Node("Caption", {-100, 0}, {100, 100})->gameObject()->AddComponent<Text>()->text = "PLAY";

    Tap({540 + 150, 960}); // over both: the later sibling wins
    Tap({540 - 100, 960}); // through the caption onto the under button
    Tap({500, 830});       // the popup canvas covers the under button here
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    EXPECT_EQ(popup, 1);
    EXPECT_EQ(probe->downs, 0);
    EXPECT_EQ(ui().ControlAt({540 + 150, 960}), scene.Find("Canvas/Over")->GetComponent<Button>());
}

TEST_F(HitTest, GroupsAndNonInteractableButtonsBlockWithoutClicking) {
    int back = 0, front = 0;
    MakeButton("Back", {0, 0}, {600, 600}, &back);
    Button* frontButton = MakeButton("Front", {0, 0}, {200, 200}, &front);
    auto* layer = frontButton->gameObject()->AddComponent<CanvasGroup>();
    // The scene's hook hears every click of any button (the game's click sound), and nothing else.
    int anyPress = 0;
    ui().onAnyPress = [&anyPress] { ++anyPress; };

    struct Case {
        const char* what;
        bool buttonInteractable, groupInteractable, groupBlocks;
        int backClicks, frontClicks;
    };
    const Case cases[] = {
        {"shown layer", true, true, true, 0, 1},
        {"button not interactable: blocks, no click", false, true, true, 0, 0},
        {"layer not interactable: blocks, no click", true, false, true, 0, 0},
        {"layer off: the press goes through", true, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back = front = anyPress = 0;
        frontButton->interactable = c.buttonInteractable;
        layer->interactable = c.groupInteractable;
        layer->blocksRaycasts = c.groupBlocks;
        Tap({540, 960});
        EXPECT_EQ(back, c.backClicks);
        EXPECT_EQ(front, c.frontClicks);
        EXPECT_EQ(anyPress, c.backClicks + c.frontClicks);
        EXPECT_EQ(ui().IsButtonInteractive("Front"), c.frontClicks == 1);
        EXPECT_EQ(probe->downs, 0); // every one of these presses landed on UI
    }
    std::string why;
    layer->blocksRaycasts = true;
    layer->interactable = true;
    MakeButton("Cover", {0, 0}, {50, 50}, nullptr);
    EXPECT_FALSE(ui().IsButtonInteractive("Front", &why));
    EXPECT_EQ(why, "Front is covered by Cover");
    frontButton->gameObject()->SetActive(false);
    EXPECT_FALSE(ui().IsButtonInteractive("Front", &why));
    EXPECT_EQ(why, "Front is not shown");
    EXPECT_FALSE(ui().IsButtonInteractive("Missing", &why));
}

TEST_F(HitTest, OnlyAnUnclaimedPressReachesThePlayField) {
    int clicks = 0;
    MakeButton("Pause", {0, 800}, {200, 200}, &clicks);

    Down({100, 100}); // empty screen
    Frame();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_FALSE(scene.input().claimedByUI());
    Move({540, 1760}); // dragging over the button does not take the press away from the field
    Frame();
    Up({540, 1760});
    Frame();
    EXPECT_EQ(probe->helds, 2);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(clicks, 0);

    Down({540, 1760}); // on the button: the field sees none of this press
    Frame();
    Move({100, 100});
    Frame();
    Up({100, 100});
    Frame();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->helds, 2);
    EXPECT_EQ(probe->ups, 1);
}

TEST_F(HitTest, ClickNeedsTheReleaseOverTheButtonThatTookThePress) {
    int a = 0, b = 0;
    Button* buttonA = MakeButton("A", {-200, 0}, {200, 200}, &a);
    MakeButton("B", {200, 0}, {200, 200}, &b);
    const Vector2 overA{540 - 200, 960};
    const Vector2 overB{540 + 200, 960};

    Down(overA);
    Frame();
    EXPECT_TRUE(buttonA->isPressed());
    Move(overB);
    Frame();
    EXPECT_FALSE(buttonA->isPressed()); // the pressed tint follows the pointer
    Up(overB);
    Frame();
    EXPECT_EQ(a + b, 0);

    Down(overA); // off and back on again still clicks
    Frame();
    Move(overB);
    Frame();
    Move(overA);
    Frame();
    Up(overA);
    Frame();
    EXPECT_EQ(a, 1);

    Down(overA); // turned off while held: no click
    Frame();
    buttonA->interactable = false;
    Up(overA);
    Frame();
    EXPECT_EQ(a, 1);

    buttonA->interactable = true;
    Down(overA); // press and release within one frame
    Up(overA);
    Frame();
    EXPECT_EQ(a, 2);

    // A listener that hides its own button runs once and leaves the system sound.
    buttonA->onClick.AddListener([&] { buttonA->gameObject()->SetActive(false); });
    Tap(overA);
    EXPECT_EQ(a, 3);
    Tap(overA);
    EXPECT_EQ(a, 3);
    Vector2 centre;
    ASSERT_TRUE(ui().ButtonScreenCenter("B", centre));
    EXPECT_FLOAT_EQ(centre.x, overB.x);
    EXPECT_FLOAT_EQ(centre.y, overB.y);
}

} // namespace
} // namespace tv
