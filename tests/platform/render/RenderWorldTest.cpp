/*
 * Checks which renderers a scene's RenderWorld lists for drawing, and in what order. Renderers are
 * added, switched off, re-sorted and destroyed through the scene, and the list is then read again,
 * so a change has to show at the next read without any extra call. The second test covers
 * templates, the copies made from them, and the size a sprite gets from its transform's scale.
 */
#include "platform/render/RenderWorld.h"

#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

std::vector<std::string> Names(RenderWorld& world) {
    std::vector<std::string> out;
    for (Renderer* r : world.SortedRenderers()) {
        out.push_back(r->gameObject()->name());
    }
    return out;
}

TEST(RenderWorld, SortsByLayerThenOrderThenHierarchy) {
    Scene scene;
    auto sprite = [&](const char* name, int order, Transform* parent = nullptr) {
        auto* r = scene.CreateGameObject(name, parent)->AddComponent<SpriteRenderer>();
        r->SetSortingOrder(order);
        return r;
    };
    SpriteRenderer* block = sprite("block", 0);
    sprite("face", 0, &block->transform());
    sprite("background", -10);
    sprite("snake", 5);
    GameObject* number = scene.CreateGameObject("number", &block->transform());
    number->AddComponent<TextLabel>()->SetSortingOrder(1);
    SpriteRenderer* effect = sprite("effect", 0);
    effect->SetSortingLayer(1);

    RenderWorld& world = scene.GetSystem<RenderWorld>();
    // Layer outranks order: effect has order 0 but sits in layer 1, so it follows snake with order
    // 5 in layer 0. block and face tie on both, and the parent then comes before its child.
    EXPECT_EQ(Names(world),
              (std::vector<std::string>{"background", "block", "face", "number", "snake", "effect"}));

    // Leaving and re-joining and order changes show in the next read.
    block->SetEnabled(false);
    // number leaves through its game object, block through its component alone. That is why face
    // stays listed although it is a child of block.
    number->SetActive(false);
    effect->SetSortingLayer(0);
    effect->SetSortingOrder(-20);
    EXPECT_EQ(Names(world), (std::vector<std::string>{"effect", "background", "face", "snake"}));
    block->SetEnabled(true);
    scene.DestroyImmediate(scene.Find("snake"));
    EXPECT_EQ(Names(world), (std::vector<std::string>{"effect", "background", "block", "face"}));
}

TEST(RenderWorld, CopiesJoinTheListAndTheirSizeFollowsTheScale) {
    Scene scene;
    GameObject* tpl = scene.CreateTemplate("Food");
    auto* r = tpl->AddComponent<SpriteRenderer>();
    r->sprite = "food";
    r->size = {0.5f, 0.25f};
    RenderWorld& world = scene.GetSystem<RenderWorld>();
    // The template's own renderer must not be listed; only its copy joins below.
    EXPECT_EQ(world.SortedRenderers().size(), 0u);
    GameObject* copy = scene.Instantiate(*tpl, {1, 2, 0}, Quaternion::Identity());
    copy->transform().SetLocalScale({2.0f, -2.0f, 1.0f});
    ASSERT_EQ(world.SortedRenderers().size(), 1u);
    auto* drawn = static_cast<SpriteRenderer*>(world.SortedRenderers()[0]);
    EXPECT_EQ(drawn->sprite, "food");
    EXPECT_FLOAT_EQ(drawn->worldSize().x, 1.0f);
    // A mirrored axis still gives a positive size: 0.25 times -2 is reported as 0.5.
    EXPECT_FLOAT_EQ(drawn->worldSize().y, 0.5f);
}

} // namespace
} // namespace tv
