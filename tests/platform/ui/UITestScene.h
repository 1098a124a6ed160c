// A fresh scene with one root canvas and helpers that build UI nodes for the UI tests.
#pragma once

#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

namespace tv {

// The scene is a member, so each test gets its own. The screen resolution is static and is set
// again around each test.
class UITestScene : public ::testing::Test {
protected:
    void SetUp() override {
        // At this size one canvas unit is one pixel and the centre is 540, 960, so a node at 100,
        // 0 is tapped at 640, 960.
        Screen::SetResolution(1080, 1920);
        canvasObject = scene.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::SetResolution(1080, 1920); }

    // A node centred at anchoredPosition with the given size, anchors at the parent's centre.
    RectTransform* Node(const char* name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        // Without a parent the node goes directly under the root canvas.
        GameObject* go = scene.CreateGameObject(name, parent ? parent : &canvasObject->transform());
        RectTransform* rt = RectTransform::Ensure(*go);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }
    Image* Panel(const char* name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        return Node(name, position, size, parent)->gameObject()->AddComponent<Image>();
    }
    // The counter is held by pointer and must outlive any click; pass null for a button that
    // counts nothing.
    Button* MakeButton(const char* name, Vector2 position, Vector2 size, int* clicks,
                       Transform* parent = nullptr) {
        GameObject* go = Panel(name, position, size, parent)->gameObject();
        auto* b = go->AddComponent<Button>();
        if (clicks) {
            b->onClick.AddListener([clicks] { ++*clicks; });
        }
        return b;
    }

    // Input is only queued here and takes effect at the next Frame. Events pushed without a Frame
    // between them are handled in the same tick.
    void Down(Vector2 p) { scene.input().Push({InputEvent::Kind::PointerDown, p}); }
    void Move(Vector2 p) { scene.input().Push({InputEvent::Kind::PointerMove, p}); }
    void Up(Vector2 p) { scene.input().Push({InputEvent::Kind::PointerUp, p}); }
    void Type(std::string text) { scene.input().Push({InputEvent::Kind::Text, {}, std::move(text)}); }
    void Frame() { scene.Tick(1.0f / 60.0f); }
    // Press and release get a frame each, so the pressed state exists between them.
    void Tap(Vector2 p) {
        Down(p);
        Frame();
        Up(p);
        Frame();
    }
    UISystem& ui() { return scene.GetSystem<UISystem>(); }

    Scene scene;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace tv
