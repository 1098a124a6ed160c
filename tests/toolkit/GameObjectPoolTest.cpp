/*
 * Exercises an object pool that hands out members, parks them inactive and hands them out again.
 * The fixture builds a tagged template carrying a probe, and HandOut fills the pool by asking
 * while nothing is parked. From there the tests park, remove or destroy members and check which
 * ones come back, in what order and in what state. Indices count from 0 while names count from 1,
 * so members[3] is Food4.
 */
#include "toolkit/GameObjectPool.h"

#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Records where its object stood when it was activated.
class ActivationProbe : public Behaviour {
public:
    // The position is read at the moment of activation, so a pool that activated first and placed
    // afterwards would leave the old place in enabledAt.
    void OnEnable() override {
        ++enables;
        enabledAt = transform().position();
    }
    int enables = 0;
    Vector3 enabledAt{};
};

class GameObjectPoolTest : public ::testing::Test {
protected:
    GameObjectPoolTest() {
        GameObject* food = scene.CreateTemplate("FoodTemplate");
        food->SetTag("Food");
        food->AddComponent<ActivationProbe>();
        holder = scene.CreateGameObject("Holder");
        pool = GameObjectPool(food, &holder->transform());
    }

    std::vector<GameObject*> HandOut(int count) {
        std::vector<GameObject*> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(pool.NextGameObject({0.0f, 0.0f}));
        }
        return out;
    }

    Scene scene;
    GameObject* holder = nullptr;
    // Assigned in the constructor once the template and the holder exist. Declared after scene, so
    // it is destroyed before it.
    GameObjectPool pool;
};

TEST_F(GameObjectPoolTest, EmptyPoolCreatesMembersNamedAfterTheTag) {
    auto members = HandOut(2);
    EXPECT_EQ(members[0]->name(), "Food1");
    EXPECT_EQ(members[1]->name(), "Food2");
    EXPECT_EQ(members[0]->transform().parent(), &holder->transform());
    EXPECT_TRUE(members[0]->activeInHierarchy());
    EXPECT_EQ(pool.lastIndex(), 2);
}

TEST_F(GameObjectPoolTest, HandsOutOldestParkedFirst) {
    auto members = HandOut(5);
    pool.InActiveGameObject(members[3]);
    pool.InActiveGameObject(members[1]);
    EXPECT_FALSE(members[3]->activeSelf());
    EXPECT_EQ(pool.NextGameObject({1.0f, 2.0f}), members[3]);
    EXPECT_EQ(pool.NextGameObject({1.0f, 2.0f}), members[1]);
    // Both parked members are out again, so a sixth has to be made.
    EXPECT_EQ(pool.NextGameObject({1.0f, 2.0f})->name(), "Food6");
}

TEST_F(GameObjectPoolTest, ParkingTwiceListsTheMemberOnceAndStrangersAreIgnored) {
    auto members = HandOut(2);
    pool.InActiveGameObject(members[0]);
    pool.InActiveGameObject(members[0]);
    GameObject* stranger = scene.CreateGameObject("Stranger");
    pool.InActiveGameObject(stranger);
    EXPECT_EQ(pool.parkedIndices(), (std::vector<int>{0}));
    EXPECT_TRUE(stranger->activeSelf());
}

TEST_F(GameObjectPoolTest, HandOutPlacesTheMemberBeforeActivatingIt) {
    auto members = HandOut(1);
    pool.InActiveGameObject(members[0]);
    GameObject* again = pool.NextGameObject({3.0f, -4.0f});
    auto* probe = again->GetComponent<ActivationProbe>();
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(probe->enabledAt, (Vector3{3.0f, -4.0f, 0.0f}));
    Transform* returned = nullptr;
    pool.InActiveGameObject(again);
    pool.NextGameObject({0.5f, 0.5f}, returned);
    EXPECT_EQ(returned, &again->transform());
}

TEST_F(GameObjectPoolTest, ParkAllGoesInIndexOrderAndSkipsParkedOnes) {
    auto members = HandOut(4);
    pool.InActiveGameObject(members[2]);
    pool.AllObjectToInActive();
    // Member 2 was parked beforehand and keeps its place at the front; 0, 1 and 3 follow.
    EXPECT_EQ(pool.parkedIndices(), (std::vector<int>{2, 0, 1, 3}));
}

TEST_F(GameObjectPoolTest, GetObjectChecksTheIndexAndTheMemberBeingAlive) {
    auto members = HandOut(2);
    GameObject* obj = members[0];
    // With two members, index 2 is one past the end. obj held a member before the call, so the
    // failed look-up must clear it.
    EXPECT_FALSE(pool.GetObject(2, obj));
    EXPECT_EQ(obj, nullptr);
    EXPECT_FALSE(pool.GetObject(-1, obj));
    EXPECT_TRUE(pool.GetObject(1, obj));
    EXPECT_EQ(obj, members[1]);
    scene.DestroyImmediate(members[1]);
    EXPECT_FALSE(pool.GetObject(1, obj));
}

TEST_F(GameObjectPoolTest, RemovingAMemberKeepsTheParkedListPointingAtTheRightMembers) {
    auto members = HandOut(4);
    pool.InActiveGameObject(members[3]);
    pool.InActiveGameObject(members[0]);
    // Members 3 and 0 are parked at this point. Once lastIndex drops to 3, a stored index of 3
    // would lie past the end, so the parked list has to be adjusted along with the members.
    pool.RemoveGameObject(members[1]);
    EXPECT_EQ(pool.lastIndex(), 3);
    EXPECT_EQ(pool.NextGameObject({0, 0}), members[3]);
    EXPECT_EQ(pool.NextGameObject({0, 0}), members[0]);
}

} // namespace
} // namespace tv
