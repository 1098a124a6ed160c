// Rocks, side-to-side movers and side walls in the real scene, with the spawner's own timers held.
#include "SceneFixture.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/Obstacles.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "server/GameData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace tv {
namespace {

using testing::SceneFixture;

// Puts single obstacles into the built scene by hand. The spawners are held, so what a test counts
// or touches is what it placed itself.
class ObstaclesScene : public SceneFixture {
protected:
    void SetUp() override {
        // The null backend makes no sound but counts plays by clip name, which is how the rumble
        // test hears a rock.
        mixer = std::make_shared<NullAudioBackend>();
        AudioOutput::SetBackend(mixer);
    }
    void TearDown() override {
        // The scene goes down first, while its objects still have an audio backend to reach; then
        // the backend is removed so that it does not leak into later tests.
        SceneFixture::TearDown();
        AudioOutput::SetBackend(nullptr);
    }

    void PlayQuietly(int stage = 0) {
        Build();
        // The stage is set in both places before PlayToGame, so that the run starts on it. The
        // spawners are held and the course emptied only afterwards, once play has begun.
        GameData::Instance().USER_CURRENT_LEVEL = stage;
        UIManager::fixedStage = stage;
        PlayToGame();
        HoldSpawnersAndEmptyCourse(true);
        ParkPickUps();
        runner->RunFrames(1);
    }

    // Read anew on each call, because the head can climb between frames and a stored position
    // would go stale.
    Vector3 Head() { return Part(0)->transform().position(); }

    // Movers start this far above the head, out of its reach for the few seconds a test runs.
    static constexpr float kAbove = 12.0f;

    // A single moving block (or a barrier) at x, a little above the head, with a fixed speed.
    template <class Mover>
    Mover* MoverAt(float x, float speed, float aspect = 1.0f) {
        GameObject* o = nullptr;
        // A moving block is an ordinary block given a MoveObj here, while a barrier comes from its
        // pool with its component already on it.
        if constexpr (std::is_same_v<Mover, MoveObj>) {
            o = BlockAhead(5, kAbove, "SimpleBox")->gameObject();
            o->AddComponent<MoveObj>();
        } else {
            o = blocks().Barrier02Pool.NextGameObject({0.0f, Head().y + kAbove});
            // Scaled from the prefab and not from the pooled object, so a barrier that is used
            // again does not shrink a second time.
            o->transform().SetLocalScale(blocks().BlockPrefab02->transform().localScale() * 0.4f);
        }
        o->transform().SetPosition({x, Head().y + kAbove, 0.0f});
        auto* mover = o->GetComponent<Mover>();
        // Equal bounds make the random speed certain. Speed and aspect are set before the frame
        // below, in which the mover takes them up; direction and pause are overwritten after it,
        // so that no random start can alter the test.
        mover->moveObjMinSpeed = mover->moveObjMaxSpeed = speed;
        mover->currentAspect = aspect;
        runner->RunFrames(1);
        mover->isRight = true;
        mover->rndTime = 0.0f;
        return mover;
    }

    // Puts the plan's reference far below the head, so every slot is due, and steps it slot by slot;
    // returns the walls built (marks used up).
    int StepEverySlot() {
        blocks().previousLeftWallPos.y = blocks().previousRightWallPos.y = Head().y - 100000.0f;
        const auto marks = [this] {
            return std::count(blocks().leftWallBoolList.begin(), blocks().leftWallBoolList.end(), true) +
                   std::count(blocks().rightWallBoolList.begin(), blocks().rightWallBoolList.end(), true);
        };
        const auto before = marks();
        // Forty steps are far more than the single slot a side has where this is used, so it also
        // shows that steps past the last slot build nothing.
        for (int step = 0; step < 40; ++step) {
            blocks().WallStep();
        }
        return static_cast<int>(before - marks());
    }

    // Counts segments, not walls: a wall of length 5 adds 5. The pool's list also holds segments
    // waiting for reuse, which are inactive and must be left out.
    int ActiveWallSegments() {
        int n = 0;
        for (const Ref<GameObject>& o : blocks().WallPool.GetPoolList()) {
            n += o->activeSelf() ? 1 : 0;
        }
        return n;
    }

    // The same backend that AudioOutput uses, kept here so that tests can read its play counts.
    std::shared_ptr<NullAudioBackend> mixer;
};

TEST_F(ObstaclesScene, ARockHeldByTheHeadStaysAndRollsOnAfterTheLastTouch) {
    PlayQuietly();
    // Placed 30 above the head so that the real head does not reach it; the touches come from the
    // calls below alone.
    GameObject* rock = blocks().RockPool.NextGameObject({2.1f, Head().y + 30.0f});
    Rock* r = rock->GetComponent<Rock>();
    // Each touch renews the hold, so the rock must not move for as long as the touches keep
    // coming.
    for (int i = 0; i < 30; ++i) {
        r->SetCollisionOn();
        const float y = rock->transform().position().y;
        runner->RunFrames(1);
        EXPECT_FLOAT_EQ(rock->transform().position().y, y);
    }
    const float held = rock->transform().position().y;
    runner->RunFor(0.08);
    EXPECT_FLOAT_EQ(rock->transform().position().y, held) << "released only 0.1 s after the last touch";
    runner->RunFor(1.0);
    // After the last touch run 0.08 s and 1 s, of which 0.1 s is still the hold; that leaves 0.98
    // s of rolling. The tolerance covers the frames at either end.
    const float rolled = held - rock->transform().position().y;
    EXPECT_NEAR(rolled, Rock::kRollSpeed * 0.98f, 0.15f);

    // Switched off while play is paused, it neither rolls nor rumbles.
    r->SetEnabled(false);
    const float paused = rock->transform().position().y;
    runner->RunFor(0.5);
    EXPECT_FLOAT_EQ(rock->transform().position().y, paused);
}

TEST_F(ObstaclesScene, ARockRumblesOnceWhenTheHeadComesNearEvenWhenReused) {
    PlayQuietly();
    // Off to the side, so it passes the climbing head without touching it.
    GameObject* rock = blocks().RockPool.NextGameObject({2.1f, Head().y + 14.0f});
    Rock* r = rock->GetComponent<Rock>();
    // The lower bound keeps a distance of 0, as it stands before the rock has measured one, from
    // passing for a near head. The wait ends while the rock is still silent.
    ASSERT_TRUE(runner->RunUntil([&] { return r->distance > 0.0f && r->distance <= 8.5f; }, 3.0));
    EXPECT_EQ(mixer->PlayCount("Stone roll"), 0);
    ASSERT_TRUE(runner->RunUntil([&] { return r->isPlaySound; }, 1.0));
    EXPECT_LE(r->distance, Rock::kRumbleDistance);
    EXPECT_EQ(mixer->PlayCount("Stone roll"), 1);
    runner->RunFor(0.5);
    EXPECT_EQ(mixer->PlayCount("Stone roll"), 1);

    // The rock goes back to its pool and is taken out again close to the head. The check that it
    // is the same object matters: a different rock would have its own rumble left, and the count
    // below would prove nothing.
    blocks().RockPool.InActiveGameObject(rock);
    GameObject* again = blocks().RockPool.NextGameObject({2.1f, Head().y + 3.0f});
    ASSERT_EQ(again, rock);
    runner->RunFor(0.3);
    EXPECT_EQ(mixer->PlayCount("Stone roll"), 1) << "a pooled rock rumbles once in its life";
}

TEST_F(ObstaclesScene, MoversTurnAtTheEndsOfAPathThatNarrowsOnTallScreens) {
    PlayQuietly();
    // One screen shape and the distance from the centre at which a mover should turn there: 2.0
    // for an aspect of 1.0, and 1.7 for 0.8.
    struct Case {
        float aspect;
        float halfWidth;
    };
    for (const Case c : {Case{1.0f, 2.0f}, Case{0.8f, 1.7f}}) {
        MoveObj* mover = MoverAt<MoveObj>(0.0f, 3.0f, c.aspect);
        EXPECT_NEAR(mover->distance, c.halfWidth, 1e-5f);
        float most = 0.0f;
        ASSERT_TRUE(runner->RunUntil(
            [&] {
                // The furthest point is recorded inside the condition because it is evaluated as
                // the frames go by; reading the position after the wait could miss it.
                most = std::max(most, mover->transform().localPosition().x);
                return !mover->isRight;
            },
            2.0));
        EXPECT_GT(most, c.halfWidth);
        // At speed 3 this allows 0.1 past the end, so the turn must come before 2.1 on the wide
        // path and before 1.8 on the narrow one.
        EXPECT_LT(most, c.halfWidth + 3.0f / 30.0f) << "turns on the first frame past its end";
        EXPECT_GE(mover->rndTime, 0.0f);
        EXPECT_LE(mover->rndTime, SideMover::kMaxPause);

        // It waits out its pause where it turned, then heads back.
        const float pause = mover->rndTime;
        const float turnedAt = mover->transform().localPosition().x;
        // A shorter pause leaves nothing to observe. For longer ones the check falls 0.04 s before
        // the pause ends, when the mover must still stand where it turned.
        if (pause > 0.05f) {
            runner->RunFor(pause - 0.04);
            EXPECT_FLOAT_EQ(mover->transform().localPosition().x, turnedAt);
        }
        runner->RunFor(0.3);
        EXPECT_LT(mover->transform().localPosition().x, turnedAt);
        // Destroyed, with a frame for that to take effect, so that the next case has its mover to
        // itself.
        Destroy(mover->gameObject());
        runner->RunFrames(1);
    }
}

TEST_F(ObstaclesScene, APausedMoverNeitherMovesNorCountsDownItsPause) {
    PlayQuietly();
    Barrier* mover = MoverAt<Barrier>(0.0f, 2.0f);
    // Half a second is shorter than the 1 s freeze below, so a pause that went on counting would
    // be used up and show.
    mover->rndTime = 0.5f;
    const float x = mover->transform().localPosition().x;
    gc().EnableToMoveObj(false);
    runner->RunFor(1.0);
    EXPECT_FLOAT_EQ(mover->transform().localPosition().x, x);
    EXPECT_FLOAT_EQ(mover->rndTime, 0.5f);
    gc().EnableToMoveObj(true);
    // Takes up the 0.5 s of pause that were kept and leaves about 0.3 s of moving to the right.
    runner->RunFor(0.8);
    EXPECT_GT(mover->transform().localPosition().x, x);
}

TEST_F(ObstaclesScene, AMovingBlockLeavesAWallAndABarrierTurnsOnOne) {
    PlayQuietly();
    // Both move away from a wall on their right: the block keeps going left, the barrier turns.
    MoveObj* block = MoverAt<MoveObj>(0.6f, 0.5f);
    block->isRight = false;
    // Held through a Ref so that a destroyed block reads as empty; the plain pointer would be left
    // dangling.
    Ref<GameObject> blockObject{block->gameObject()};
    Barrier* barrier = MoverAt<Barrier>(-0.6f, 0.5f);
    barrier->isRight = false;
    const float y = block->transform().position().y;
    // Moved 3 above the block so that each meets its own wall. The walls stand 0.7 to the right of
    // the block and 0.8 to the right of the barrier.
    barrier->transform().SetPosition({-0.6f, y + 3.0f, 0.0f});
    ASSERT_TRUE(blocks().WallPool.NextGameObject({1.3f, y}));
    ASSERT_TRUE(blocks().WallPool.NextGameObject({0.2f, y + 3.0f}));
    runner->RunFrames(3);
    ASSERT_TRUE(blockObject.Get()) << "a wall keeps a moving block";
    EXPECT_FALSE(blockObject->isDestroyPending());
    EXPECT_FALSE(block->isRight);
    EXPECT_GE(block->rndTime, 0.0f);
    EXPECT_TRUE(barrier->isRight) << "the barrier flips whatever side the wall is on";

    // A wall on the block's left sends it right.
    ASSERT_TRUE(blocks().WallPool.NextGameObject({block->transform().position().x - 0.9f, y}));
    runner->RunFrames(3);
    EXPECT_TRUE(block->isRight);
}

TEST_F(ObstaclesScene, WallLookFollowsTheStageAndLavaLightsItsSegmentsEffect) {
    struct Case {
        int level;
        const char* bottom;
        const char* middle;
        const char* top;
        bool lava;
    };
    PlayQuietly();
    // At ten levels a chapter these are chapters 0, 2, 8, 15 and 19. Two of them share the lava
    // look, so a look is not tied to a single chapter.
    for (const Case c : {Case{0, "wall_soil_0", "wall_soil_1", "wall_soil_2", false},
                         Case{25, "wall_water_0", "wall_water_1", "wall_water_2", false},
                         Case{85, "way_lava_01", "way_lava_02", "way_lava_03", true},
                         Case{155, "way_lava_01", "way_lava_02", "way_lava_03", true},
                         Case{199, "wall_stone2_0", "wall_stone2_1", "wall_stone2_2", false}}) {
        GameData::Instance().USER_CURRENT_LEVEL = c.level;
        // The upper bound is exclusive, so 3 to 4 gives exactly three segments: one bottom, one
        // middle and one top.
        blocks().minSpawnWallLength = 3;
        blocks().maxSpawnWallLength = 4;
        const std::vector<GameObject*> wall = blocks().SpawnLeftWall();
        ASSERT_EQ(wall.size(), 3u) << c.level;
        const char* expected[3] = {c.bottom, c.middle, c.top};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(wall[i]->GetComponent<SpriteRenderer>()->sprite, expected[i]) << c.level;
            const Wall* w = wall[i]->GetComponent<Wall>();
            for (size_t e = 0; e < 3; ++e) {
                // In a lava wall, segment i lights effect i and leaves the other two dark; in
                // other walls all three are dark.
                EXPECT_EQ(w->trEffect[e]->activeSelf(), c.lava && e == i) << c.level << " " << i << " " << e;
            }
            if (i > 0) {
                EXPECT_NEAR(wall[i]->transform().position().y - wall[i - 1]->transform().position().y, 1.0f,
                            1e-4f);
            }
        }
        EXPECT_LT(wall[0]->transform().position().x, 0.0f);
        EmptyCourse();
    }

    // Switching a segment to another sprite puts its glow out.
    GameObject* segment = blocks().WallPool.NextGameObject({0.0f, Head().y + 5.0f});
    Wall* w = segment->GetComponent<Wall>();
    segment->GetComponent<SpriteRenderer>()->sprite = "way_lava_02";
    // The effect is chosen from the sprite on the renderer, so the sprite has to be set before
    // this call. A change of sprite alone is not enough.
    w->SetEffectSprite();
    EXPECT_TRUE(w->trEffect[1]->activeSelf());
    segment->GetComponent<SpriteRenderer>()->sprite = "wall_soil_1";
    w->SetEffectSprite();
    for (const auto& e : w->trEffect) {
        EXPECT_FALSE(e->activeSelf());
    }
}

TEST_F(ObstaclesScene, AWallOfLengthOneIsASingleBottomSegmentOnTheRight) {
    PlayQuietly();
    // Lengths from 1 up to but not including 2: a single segment, which has no room for a middle
    // or a top and takes the bottom sprite.
    blocks().minSpawnWallLength = 1;
    blocks().maxSpawnWallLength = 2;
    const std::vector<GameObject*> wall = blocks().SpawnRightWall();
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0]->GetComponent<SpriteRenderer>()->sprite, "wall_soil_0");
    EXPECT_GT(wall[0]->transform().position().x, 0.0f);
    EXPECT_NEAR(wall[0]->transform().position().y, Head().y + BlocksManager::kWallAhead - 2.0f, 0.1f);
}

TEST_F(ObstaclesScene, AStageWithoutWallsPlansOneEmptySlotAndBuildsNothing) {
    PlayQuietly();
    // Counts from 0 up to but not including 1, so the number of walls drawn is certain to be 0.
    blocks().minSpawnWallCount = 0;
    blocks().maxSpawnWallCount = 1;
    blocks().LayWallPlan();
    EXPECT_EQ(StepEverySlot(), 0);
    EXPECT_EQ(blocks().wallTotalCount, 0);
    EXPECT_EQ(blocks().leftWallDistList.size(), 1u);
    EXPECT_EQ(blocks().rightWallDistList.size(), 1u);
    // Slot lengths come from dividing the distance by the number of walls, so a count of 0 used as
    // it stands would put the slot at infinity.
    EXPECT_TRUE(std::isfinite(blocks().leftWallDistList[0]));
    EXPECT_EQ(ActiveWallSegments(), 0);
    // An unmarked slot is still passed: the counter moves on although nothing is built.
    EXPECT_EQ(blocks().leftWallDistCount, 1);
    EXPECT_EQ(blocks().rightWallDistCount, 1);
}

TEST_F(ObstaclesScene, TheLongestWallRangeBuildsExactlyItsCountSpreadOverBothSides) {
    PlayQuietly(95);
    for (int seed = 1; seed <= 6; ++seed) {
        Random::InitState(seed);
        blocks().totalDistance = 275.0f;
        // The count is fixed at 7, while the lengths vary from 4 to 7, as both upper bounds are
        // exclusive.
        blocks().minSpawnWallCount = 7;
        blocks().maxSpawnWallCount = 8;
        blocks().minSpawnWallLength = 4;
        blocks().maxSpawnWallLength = 8;
        blocks().LayWallPlan();
        const float slot = 275.0f / 7.0f * BlocksManager::kWallSlotShare;
        for (const auto* list : {&blocks().leftWallDistList, &blocks().rightWallDistList}) {
            ASSERT_EQ(list->size(), 7u);
            EXPECT_GE(list->front(), BlocksManager::kFirstWallDistance);
            // The seventh slot begins six slot lengths along, and its wall may start no later than
            // kLastWallSlot of a slot into it.
            EXPECT_LE(list->back(), slot * 6.0f + slot * BlocksManager::kLastWallSlot);
        }
        const auto marks = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
        // Two sides with seven slots each make 14 places, of which exactly 7 may be marked. An
        // excess on one side must be missing on the other.
        EXPECT_EQ(marks(blocks().leftWallBoolList) + marks(blocks().rightWallBoolList), 7) << seed;

        // Walk every slot: each marked slot is one wall, and a side's next slot waits for its end.
        blocks().previousLeftWallPos.y = blocks().previousRightWallPos.y = Head().y - 100000.0f;
        int walls = 0;
        for (int step = 0; step < 40; ++step) {
            // Slot, mark and segment count are read before WallStep because the step uses up the
            // mark and moves on. The test for left < 7 keeps the index inside the list once the
            // left side is done.
            const int left = blocks().leftWallDistCount;
            const bool leftWall = left < 7 && blocks().leftWallBoolList[static_cast<size_t>(left)];
            const int before = ActiveWallSegments();
            const int marked =
                static_cast<int>(marks(blocks().leftWallBoolList) + marks(blocks().rightWallBoolList));
            blocks().WallStep();
            const int used = marked - static_cast<int>(marks(blocks().leftWallBoolList) +
                                                       marks(blocks().rightWallBoolList));
            walls += used;
            const int built = ActiveWallSegments() - before;
            // One step may build on both sides. One wall adds 4 to 7 segments, two add 8 to 14,
            // and a step without a mark must add none.
            EXPECT_GE(built, used * 4);
            EXPECT_LE(built, used * 7);
            // Once the left side has built, its next slot must lie at or beyond
            // minSpwanLeftWallDist, or two walls of that side would overlap. The last slot has no
            // successor to check.
            if (leftWall && left + 1 < 7) {
                EXPECT_GE(blocks().leftWallDistList[static_cast<size_t>(left + 1)] + 1e-4f,
                          blocks().minSpwanLeftWallDist);
            }
            EmptyCourse();
        }
        EXPECT_EQ(walls, 7) << seed;
        EXPECT_EQ(blocks().leftWallDistCount, 7);
        EXPECT_EQ(blocks().rightWallDistCount, 7);
    }
}

TEST_F(ObstaclesScene, AShortSlotShortensTheWallLengthRange) {
    PlayQuietly();
    Random::InitState(3);
    blocks().totalDistance = 100.0f;
    blocks().minSpawnWallCount = 4;
    blocks().maxSpawnWallCount = 5;
    blocks().minSpawnWallLength = 25;
    blocks().maxSpawnWallLength = 30;
    blocks().LayWallPlan();
    // 100 units over 4 walls leave 25 each, too little for walls of 25 to 29 segments. LayWallPlan
    // writes the shortened range back to the fields, so lengths are then 18 or 19.
    EXPECT_EQ(blocks().maxSpawnWallLength, 20);
    EXPECT_EQ(blocks().minSpawnWallLength, 18);

    // Two to three walls, every stage: exactly two.
    for (int seed = 1; seed <= 5; ++seed) {
        Random::InitState(seed);
        blocks().minSpawnWallCount = 2;
        blocks().maxSpawnWallCount = 3;
        blocks().LayWallPlan();
        EXPECT_EQ(blocks().wallTotalCount, 2);
    }
}

TEST_F(ObstaclesScene, AClimbingRunBuildsTheStagesWallsAboveTheHead) {
    Build();
    PlayToGame();
    // Hold only the numbered blocks and obstacles so the snake climbs freely.
    blocks().minSpawnTime = blocks().maxSpawnTime = 1000.0f;
    blocks().minSpawnDist = 100000;
    blocks().randomRockTime = blocks().randomBarrierTime = 1000.0f;
    blocks().minSpawnRock = blocks().maxSpawnRock = 1000.0f;
    blocks().minSpawnBarrier = blocks().maxSpawnBarrier = 1000.0f;
    blocks().defenceBarrier = false;
    EmptyCourse();
    blocks().thisTime = blocks().thisRockTime = blocks().thisBarrierTime = 0.0f;
    // This wait was drawn before the bounds changed, so it has to be replaced as well or a block
    // could still appear.
    blocks().randomTime = 1000.0f;
    blocks().minSpawnWallCount = 3;
    blocks().maxSpawnWallCount = 4;
    blocks().LayWallPlan();
    float first = 1e9f;
    // Finds the nearest marked slot on either side. Unmarked slots hold a distance too but build
    // nothing, so they are left out.
    for (size_t i = 0; i < 3; ++i) {
        if (blocks().leftWallBoolList[i]) {
            first = std::min(first, blocks().leftWallDistList[i]);
        }
        if (blocks().rightWallBoolList[i]) {
            first = std::min(first, blocks().rightWallDistList[i]);
        }
    }
    ASSERT_LT(first, 1e9f);
    // The time limit allows the distance plus 10 units at 2 units a second: a first wall at 30
    // gets 20 s.
    ASSERT_TRUE(runner->RunUntil([&] { return ActiveWallSegments() > 0; }, (first + 10.0) / 2.0));
    float lowest = 1e9f;
    // The bottom segment is the lowest active one. It is measured right after the wall appears,
    // before the head climbs closer and the gap shrinks.
    for (const Ref<GameObject>& o : blocks().WallPool.GetPoolList()) {
        if (o->activeSelf()) {
            lowest = std::min(lowest, o->transform().position().y);
        }
    }
    EXPECT_NEAR(lowest, Head().y + BlocksManager::kWallAhead - 2.0f, 0.3f);
}

} // namespace
} // namespace tv
