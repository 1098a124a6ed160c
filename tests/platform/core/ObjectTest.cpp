/*
 * Checks how game objects, transforms, templates and delayed destruction behave together in a
 * Scene. Tests build small trees in a local Scene, change them through the public calls and read
 * back places, lookups and object counts. Destroy only queues an object, so those tests call Tick
 * to make the removal happen, and they watch through Ref handles, which read as empty afterwards,
 * where a raw pointer would dangle.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

struct Counter : Behaviour {
    int value = 0;
};

TEST(Transform, ChildFollowsParentAndKeepsWorldPlaceWhenReparented) {
    Scene scene;
    GameObject* parent = scene.CreateGameObject("parent");
    GameObject* child = scene.CreateGameObject("child", &parent->transform());
    parent->transform().SetPosition({1, 2, 0});
    parent->transform().SetEulerZ(90);
    child->transform().SetLocalPosition({1, 0, 0});
    // The parent stands at (1, 2) and is turned by 90 degrees, so the local offset (1, 0) points
    // up as (0, 1) and the child lands at (1, 3).
    Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 3.0f, 1e-5f);

    child->transform().SetParent(nullptr, true);
    p = child->transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 3.0f, 1e-5f);
    EXPECT_NEAR(child->transform().eulerZ(), 90.0f, 1e-3f);
    EXPECT_EQ(scene.roots().size(), 2u);

    // With false the local values are kept as they are instead of the world place. The child was a
    // root at world (1, 3), so (1, 3) becomes its local position under the parent.
    child->transform().SetParent(&parent->transform(), false);
    EXPECT_NEAR(child->transform().localPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child->transform().localPosition().y, 3.0f, 1e-5f);
}

TEST(Transform, MovingAnAncestorChangesTheVersionOfDescendants) {
    Scene scene;
    GameObject* a = scene.CreateGameObject("a");
    GameObject* b = scene.CreateGameObject("b", &a->transform());
    // Only inequality with this earlier value is checked, so the test does not depend on how far
    // one move advances the number.
    uint64_t before = b->transform().version();
    a->transform().SetPosition({0, 1, 0});
    EXPECT_NE(b->transform().version(), before);
}

TEST(Transform, FindByNameAndPathIncludesInactiveChildren) {
    Scene scene;
    GameObject* root = scene.CreateGameObject("root");
    GameObject* mid = scene.CreateGameObject("mid", &root->transform());
    GameObject* leaf = scene.CreateGameObject("leaf", &mid->transform());
    mid->SetActive(false);
    EXPECT_EQ(root->transform().Find("mid/leaf"), &leaf->transform());
    EXPECT_EQ(root->transform().Find("leaf"), &leaf->transform());
    EXPECT_EQ(root->transform().Find("mid/none"), nullptr);
    // The scene-wide search sees active objects only.
    EXPECT_EQ(scene.Find("leaf"), nullptr);
    mid->SetActive(true);
    EXPECT_EQ(scene.Find("leaf"), leaf);
    EXPECT_EQ(scene.Find("root/mid/leaf"), leaf);
}

TEST(Instantiate, CopiesTreeComponentsAndTagsButNotState) {
    Scene scene;
    GameObject* templ = scene.CreateTemplate("Part");
    templ->SetTag("Snake");
    templ->AddComponent<Counter>()->value = 7;
    GameObject* box = scene.CreateGameObject("CheckBox", &templ->transform());
    box->transform().SetLocalPosition({0, 0.5f, 0});
    box->AddComponent<Counter>()->value = 3;
    EXPECT_FALSE(templ->activeInHierarchy());
    EXPECT_FALSE(box->activeInHierarchy());
    EXPECT_EQ(scene.Find("CheckBox"), nullptr); // templates are not in the scene

    GameObject* copy = scene.Instantiate(*templ, {2, 0, 0}, Quaternion::Identity());
    EXPECT_EQ(copy->name(), "Part(Clone)");
    EXPECT_EQ(copy->tag(), "Snake");
    EXPECT_TRUE(copy->activeInHierarchy());
    // A different pointer proves that the copy owns its own component. The check is an ASSERT
    // because the next line reads through the pointer.
    ASSERT_NE(copy->GetComponent<Counter>(), templ->GetComponent<Counter>());
    EXPECT_EQ(copy->GetComponent<Counter>()->value, 7);
    Transform* childCopy = copy->transform().Find("CheckBox");
    ASSERT_NE(childCopy, nullptr);
    EXPECT_EQ(childCopy->gameObject()->GetComponent<Counter>()->value, 3);
    // The child keeps its local offset (0, 0.5) below the copy placed at (2, 0), which gives world
    // (2, 0.5).
    EXPECT_NEAR(childCopy->position().x, 2.0f, 1e-6f);
    EXPECT_NEAR(childCopy->position().y, 0.5f, 1e-6f);

    std::vector<GameObject*> tagged;
    scene.FindGameObjectsWithTag("Snake", tagged);
    // The template carries the same tag, so a result holding just the copy also shows that the tag
    // search leaves templates out.
    EXPECT_EQ(tagged, std::vector<GameObject*>{copy});
}

TEST(Destroy, ObjectStaysUntilEndOfFrameThenReferencesEmpty) {
    Scene scene;
    GameObject* a = scene.CreateGameObject("a");
    GameObject* child = scene.CreateGameObject("child", &a->transform());
    Ref<GameObject> ra(a);
    Ref<Counter> rc(child->AddComponent<Counter>());
    scene.Destroy(a);
    EXPECT_TRUE(ra);
    EXPECT_EQ(scene.Find("a"), a);
    scene.Tick(0.016f);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(ra == nullptr);
    EXPECT_FALSE(rc);
    EXPECT_EQ(scene.objectCount(), 0u);

    // A new object reusing the freed slot does not revive old references.
    GameObject* b = scene.CreateGameObject("b");
    EXPECT_FALSE(ra);
    EXPECT_NE(ra, b);
}

TEST(Destroy, ObjectsThatGoEarlierLeaveNoDanglingQueueEntries) {
    Scene scene;
    GameObject* parent = scene.CreateGameObject("parent");
    GameObject* child = scene.CreateGameObject("child", &parent->transform());
    GameObject* other = scene.CreateGameObject("other");
    // The child is queued after its parent, so the parent's removal frees it first.
    scene.Destroy(parent);
    scene.Destroy(child);
    scene.Destroy(other);
    // This object is already queued, so the immediate removal leaves an entry behind that the next
    // Tick has to get past.
    scene.DestroyImmediate(other);
    scene.Tick(0.016f);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST(Destroy, DelayedDestroyWaitsForScaledTime) {
    Scene scene;
    Ref<GameObject> r(scene.CreateGameObject("a"));
    scene.Destroy(r.Get(), 0.5f);
    // After 29 frames 29/60 = 0.483 s have passed, still short of 0.5 s. The two further frames
    // reach 31/60 = 0.517 s, so rounding at exactly 30/60 cannot decide the result.
    for (int i = 0; i < 29; ++i) {
        scene.Tick(1.0f / 60);
    }
    EXPECT_TRUE(r);
    scene.Tick(1.0f / 60);
    scene.Tick(1.0f / 60);
    EXPECT_FALSE(r);
}

} // namespace
} // namespace tv
