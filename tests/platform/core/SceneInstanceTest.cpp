/*
 * Checks the per-scene instance slot and the contract macros. Manager registers itself from Awake,
 * so adding the component is enough to fill the slot of the current scene. Scenes nest: the newest
 * one is current, and the older one takes over again when it ends. The macro tests swap the log
 * sink to see what a failed check reports.
 */
#include "platform/core/SceneInstance.h"

#include "platform/core/Contract.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

struct Manager : Behaviour {
    static Manager* Instance() { return SceneInstance<Manager>::Get(); }
    void Awake() override { SceneInstance<Manager>::Set(*this); }
};

TEST(SceneInstance, BelongsToItsSceneAndGoesWithIt) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    Manager* first = nullptr;
    {
        Scene scene;
        EXPECT_EQ(Manager::Instance(), nullptr) << "a fresh scene starts with no instance";
        first = scene.CreateGameObject("Manager")->AddComponent<Manager>();
        EXPECT_EQ(Manager::Instance(), first);
        {
            Scene newer;
            EXPECT_EQ(Manager::Instance(), nullptr) << "the newest scene has its own slot";
            Manager* second = newer.CreateGameObject("Manager")->AddComponent<Manager>();
            EXPECT_EQ(Manager::Instance(), second);
        }
        EXPECT_EQ(Manager::Instance(), first) << "the older scene is current again";
    }
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(SceneInstance, ReadsEmptyOnceItsObjectIsFreed) {
    Scene scene;
    GameObject* object = scene.CreateGameObject("Manager");
    object->AddComponent<Manager>();
    scene.Destroy(object);
    EXPECT_NE(Manager::Instance(), nullptr) << "a destroyed object stays until the end of the frame";
    // Destroy has only queued the object; the end of this frame frees it, and the slot then reads
    // null instead of keeping a stale pointer.
    scene.Tick(0.02f);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(Contract, FailNullLogsAndReturns) {
    std::vector<std::string> errors;
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view m) {
        errors.emplace_back(std::string(m));
        (void)level;
    });
    auto read = [](const int* p) {
        TV_FAIL_NULL_V(p, -1, "Reader: null value!!");
        return *p;
    };
    // Counts the calls that get past the null check, so a result of 1 from two calls shows that
    // the null one returned early.
    int reached = 0;
    auto touch = [&](const int* p) {
        TV_FAIL_NULL(p, "Toucher: null value!!");
        ++reached;
    };
    const int seven = 7;
    EXPECT_EQ(read(&seven), 7);
    EXPECT_EQ(read(nullptr), -1);
    touch(nullptr);
    touch(&seven);
    // The sink writes to a local vector by reference, so the earlier sink must be back before the
    // test returns.
    Log::SetSink(previous);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(errors, (std::vector<std::string>{"Reader: null value!!", "Toucher: null value!!"}));
}

#ifndef NDEBUG
TEST(ContractDeathTest, ABrokenInvariantAbortsInCheckedBuilds) {
    // The expected text is a regular expression, so the plus sign is escaped to match literally.
    EXPECT_DEATH(TV_ASSERT(1 + 1 == 3), "contract broken: 1 \\+ 1 == 3");
}
#endif

} // namespace
} // namespace tv
