/*
 * Drives an Animator with three states through scene ticks and checks which state it is in and
 * when its events fire. SetUp builds the state graph and lets the events write to a log, so a test
 * can compare their order and the frame of the end event. Ticks of 0.125 s make the times exact: a
 * state of one second takes eight frames at normal speed. The tests cover triggers, direct play,
 * speed, frozen time, loops, and copies made from a template.
 */
#include "platform/render/Animator.h"

#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = scene.CreateGameObject("GAME_CG");
        anim = go->AddComponent<Animator>();
        anim->AddState({"Idle", 1.0f, "", true});
        anim->AddState({"Win", 1.0f, "Done"});
        anim->AddState({"Done", 0.5f});
        anim->AddTransition("", "IsWin", "Win");
        // Logs the frame number as well, so the tests can pin the end event to an exact frame.
        anim->AddEndEvent("Win",
                          [this] { log.push_back("end@" + std::to_string(scene.clock().frameCount)); });
        // Registered before the event at 0.0 on purpose or not, it still fires later: events
        // follow the state's time, not the order of these calls.
        anim->AddEvent("Win", 0.5f, [this] { log.push_back("half"); });
        anim->AddEvent("Win", 0.0f, [this] { log.push_back("enter"); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Tick(0.125f); // exact in binary, so pass points land on frames
        }
    }

    Scene scene;
    Animator* anim = nullptr;
    std::vector<std::string> log;
};

TEST_F(AnimatorTest, TriggerEntersTheStateWhoseEndEventFiresOnceThenMovesOn) {
    Frames(3);
    EXPECT_TRUE(anim->IsInState("Idle"));
    anim->SetTrigger("IsWin");
    // Win is entered and also advanced in this frame, so its time is already 0.125 and its event
    // at 0.0 has fired.
    Frames(1); // the trigger is taken in the same update that sees it
    EXPECT_TRUE(anim->IsInState("Win"));
    EXPECT_FALSE(anim->IsTriggerSet("IsWin"));
    EXPECT_EQ(log, (std::vector<std::string>{"enter"}));
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.125f);

    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "half"}));
    // Win began in frame 4 with 0.125 done, so eight frames end it in frame 11: 3 + 1 + 3 + 4.
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "half", "end@11"}));
    EXPECT_TRUE(anim->IsInState("Done"));
    // Ten frames are 1.25 s, well past Done's 0.5 s, yet its time stays at 1.0 and no event
    // repeats.
    Frames(10);
    EXPECT_TRUE(anim->IsInState("Done")); // no next state: it holds its end
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(AnimatorTest, ResetTriggerPlaySpeedAndUnscaledTime) {
    anim->SetTrigger("IsWin");
    anim->ResetTrigger("IsWin");
    Frames(1);
    EXPECT_TRUE(anim->IsInState("Idle"));

    // Play jumps straight in; an unknown name changes nothing.
    anim->Play("Win", 0.5f);
    anim->Play("NoSuchState");
    EXPECT_TRUE(anim->IsInState("Win"));
    anim->speed = 2.0f;
    // The state starts at 0.5 and gains 0.125 * 2 = 0.25 per frame, so it ends on the second
    // frame, the third of the scene. The event at 0.0 was skipped by the late start and is not in
    // the log.
    Frames(2); // a quarter of the state per frame: from the middle to the end
    EXPECT_EQ(log, (std::vector<std::string>{"half", "end@3"}));
    EXPECT_TRUE(anim->IsInState("Done"));

    // Frozen scaled time stops a normal animator but not an unscaled one.
    anim->speed = 1.0f;
    anim->Play("Win");
    scene.clock().timeScale = 0.0f;
    Frames(20);
    EXPECT_TRUE(anim->IsInState("Win"));
    anim->updateMode = Animator::UpdateMode::UnscaledTime;
    // Eight unscaled frames finish the one-second state, and the ninth is spare.
    Frames(9);
    EXPECT_TRUE(anim->IsInState("Done"));
}

TEST_F(AnimatorTest, LoopingStateRunsItsEventsEachPassAndReactivationRestarts) {
    int loops = 0;
    anim->AddEndEvent("Idle", [&] { ++loops; });
    Frames(28); // 3.5 passes of a 1 s loop
    EXPECT_EQ(loops, 3);
    // The time counts whole passes and does not wrap: 28 * 0.125 = 3.5 means three full loops and
    // a half.
    EXPECT_NEAR(anim->normalizedTime(), 3.5f, 1e-3f);

    anim->Play("Done");
    // Switching the object off and on discards the state set by Play and begins again with Idle at
    // time 0.
    anim->gameObject()->SetActive(false);
    anim->gameObject()->SetActive(true);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, CopiesShareStatesButKeepTheirOwnTriggers) {
    GameObject* tpl = scene.CreateTemplate("Box");
    auto* a = tpl->AddComponent<Animator>();
    a->AddState({"Idle", 1.0f, "", true});
    a->AddState({"Monster01", 1.0f, "", true});
    a->AddTransition("", "Monster01", "Monster01");
    GameObject* one = scene.Instantiate(*tpl, {}, Quaternion::Identity());
    GameObject* two = scene.Instantiate(*tpl, {}, Quaternion::Identity());
    one->GetComponent<Animator>()->SetTrigger("Monster01");
    Frames(1);
    EXPECT_TRUE(one->GetComponent<Animator>()->IsInState("Monster01"));
    EXPECT_TRUE(two->GetComponent<Animator>()->IsInState("Idle"));
    // The copies hold the same controller object, so a change to its states would reach both,
    // while the trigger above moved only one.
    EXPECT_EQ(one->GetComponent<Animator>()->controller(), two->GetComponent<Animator>()->controller());
}

} // namespace
} // namespace tv
