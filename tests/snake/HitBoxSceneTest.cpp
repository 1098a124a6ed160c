/*
 * Plays the snake into blocks, barriers, rocks, walls, the goal line, food, a star and the
 * clearing trigger, and checks what each contact costs or gives. A test calls PlayQuietly first,
 * since objects are then placed relative to the live head, and runs frames until the climbing head
 * meets them. Lost parts are read from hits and their times from hitTimes, next to the snake's
 * parts and the run's state.
 */
#include "SceneFixture.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodBehavior.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "snake/HitBoxBehavior.h"

#include <vector>

namespace tv {
namespace {

using testing::SceneFixture;

class HitBoxScene : public SceneFixture {
protected:
    // Plays into the run with the spawner held and the course emptied, recording every lost part.
    void PlayQuietly(int parts = 5) { SceneFixture::PlayQuietly(parts, false); }

    // A trigger object of this tag dy above the head.
    GameObject* TriggerAhead(const char* tag, float dy) {
        const Vector3 h = Part(0)->transform().position();
        GameObject* o = scene->CreateGameObject(tag);
        o->SetTag(tag);
        o->transform().SetPosition({h.x, h.y + dy, 0.0f});
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize({0.4f, 0.4f});
        // A trigger reports the overlap without standing in the head's way.
        box->SetIsTrigger(true);
        return o;
    }
};

TEST_F(HitBoxScene, AHeadPressedOnABlockOfThreeLosesThreePartsAtTheCoolDownRate) {
    PlayQuietly(5);
    AutoDestroy* block = BlockAhead(3, 1.2f);
    // The Ref is taken while the block lives, because the raw block pointer must not be used once
    // the block has burst.
    Ref<GameObject> blockObject = block->gameObject();
    ASSERT_TRUE(runner->RunUntil([&] { return hits.size() >= 3; }, 3.0));
    runner->RunFrames(2);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(run().SCORE, 3);
    EXPECT_EQ(snake().BodyParts.size(), 2u);
    // Three hits have two gaps between them, so at 0.1 s a gap they span at least 0.2 s; the 1e-6
    // absorbs rounding.
    EXPECT_GE(hitTimes[2] - hitTimes[0], 0.2 - 1e-6);
    for (size_t i = 1; i < hitTimes.size(); ++i) {
        EXPECT_GE(hitTimes[i] - hitTimes[i - 1], 0.1 - 1e-6);
    }
    // The recorded life is the value after the hit, so a block of three reads 2, 1, 0 while the
    // snake goes from 5 parts to 2.
    EXPECT_EQ(hits[0].life, 2);
    EXPECT_EQ(hits[2].life, 0) << "the third hit empties the block";
    EXPECT_EQ(hits[2].tag, "Box");
    EXPECT_EQ(hits[2].partsLeft, 2);
    runner->RunFor(0.2);
    EXPECT_EQ(blockObject.Get(), nullptr) << "the emptied block bursts and goes";
    // Only the new head keeps its contact shapes.
    EXPECT_TRUE(Part(0)->GetComponent<CircleCollider2D>()->enabled());
    EXPECT_FALSE(Part(1)->GetComponent<CircleCollider2D>()->enabled());
    EXPECT_EQ(snake().PartsAmountTextMesh->transform().parent(), &Part(0)->transform());
}

TEST_F(HitBoxScene, WhileBoostingTheSameBlockCostsItsPartsTwiceAsFast) {
    PlayQuietly(5);
    // A boosted snake climbs fast enough for the next part to reach the block within the cool-down.
    snake().IsBooster = true;
    snake().speed = 12.0f;
    BlockAhead(3, 1.2f);
    ASSERT_TRUE(runner->RunUntil([&] { return hits.size() >= 3; }, 3.0));
    for (size_t i = 1; i < hitTimes.size(); ++i) {
        EXPECT_GE(hitTimes[i] - hitTimes[i - 1], 0.05 - 1e-6);
    }
    // Two gaps at the normal rate need 0.2 s or more, so a shorter span proves that the boosted
    // spacing was used.
    EXPECT_LT(hitTimes[2] - hitTimes[0], 0.2 - 1e-6) << "faster than the unboosted 0.1 s spacing";
}

TEST_F(HitBoxScene, BarriersAndRocksCostAPartAndNoScore) {
    PlayQuietly(5);
    AutoDestroy* barrier = BlockAhead(1, 1.0f, "Barrier");
    ASSERT_TRUE(runner->RunUntil([&] { return !hits.empty(); }, 2.0));
    EXPECT_EQ(hits[0].tag, "Barrier");
    EXPECT_EQ(run().SCORE, 0);
    // The barrier is removed by hand so that it cannot cost another part, and two frames pass
    // before the size is read as the new baseline.
    scene->Destroy(barrier->gameObject());
    runner->RunFrames(2);
    const size_t before = snake().BodyParts.size();
    AutoDestroy* rock = BlockAhead(1, 1.0f, "Rock");
    ASSERT_TRUE(runner->RunUntil([&] { return hits.size() >= 2; }, 2.0));
    EXPECT_EQ(hits[1].tag, "Rock");
    EXPECT_EQ(snake().BodyParts.size(), before - 1);
    EXPECT_EQ(run().SCORE, 0);
    EXPECT_FLOAT_EQ(snake().PartsAmountTextMesh->transform().localScale().x, SnakeMovement::kLabelScale);
    (void)rock;
}

TEST_F(HitBoxScene, InGodModeTheLookAheadTakesTheBlocksShapeAndNothingIsLost) {
    PlayQuietly(5);
    // Only the flag is set, without SetOffIsPowerUpSpeed, so this test starts no countdown that
    // could end god mode during the run.
    snake().isPowerUpSpeed = true;
    AutoDestroy* block = BlockAhead(3, 1.2f);
    AutoDestroy* barrier = BlockAhead(1, 3.0f, "Barrier");
    runner->RunFor(1.2);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(snake().BodyParts.size(), 5u);
    EXPECT_FALSE(block->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_FALSE(barrier->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_EQ(block->life, 3);
    EXPECT_FALSE(snake().isCollision) << "the god-mode pass starts no cool-down";
}

TEST_F(HitBoxScene, AWallInGodModeCostsNothingButStartsTheCoolDown) {
    PlayQuietly(5);
    snake().isPowerUpSpeed = true;
    AutoDestroy* wall = BlockAhead(1, 1.0f, "Wall");
    bool coolDown = false;
    // The cool-down may begin and end between two looks at the final state, so the predicate
    // latches it. Returning false makes the run last the full 0.8 s, which also gives a late hit
    // time to show up.
    runner->RunUntil(
        [&] {
            coolDown = coolDown || snake().isCollision;
            return false;
        },
        0.8);
    EXPECT_TRUE(coolDown);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(snake().BodyParts.size(), 5u);
    EXPECT_TRUE(wall->GetComponent<BoxCollider2D>()->enabled()) << "walls stay solid";
}

TEST_F(HitBoxScene, TheLastPartLostOnABlockEndsTheRunAndLeavesTheLabelBehind) {
    PlayQuietly(1);
    ASSERT_EQ(snake().BodyParts.size(), 1u);
    // With five lives against one part the block outlasts the snake, so something is still there
    // to touch when the count of hits is checked below.
    BlockAhead(5, 1.0f);
    ASSERT_TRUE(runner->RunUntil([&] { return !hits.empty(); }, 2.0));
    EXPECT_TRUE(snake().BodyParts.empty());
    EXPECT_EQ(snake().PartsAmountTextMesh->transform().parent(), nullptr);
    runner->RunFrames(1);
    EXPECT_EQ(run().gameState, GameState::GAMEOVER);
    EXPECT_EQ(hits.size(), 1u) << "contacts after the last part do nothing";
}

TEST_F(HitBoxScene, TheGoalLineClearsTheStageAndSwitchesEverySnakeShapeOff) {
    PlayQuietly(4);
    GameObject* line = gc().TrFinishLine.Get();
    const Vector3 h = Part(0)->transform().position();
    // The scene's own line is moved rather than a new one made, and it keeps its z.
    line->transform().SetPosition({0.0f, h.y + 1.0f, line->transform().position().z});
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAMECLEAR; }, 2.0));
    for (GameObject* part : snake().BodyParts) {
        EXPECT_FALSE(part->GetComponent<CircleCollider2D>()->enabled());
    }
}

TEST_F(HitBoxScene, FoodGrowsTheSnakeAndStarsCountApartFromTheScore) {
    PlayQuietly(3);
    GameObject* food = TriggerAhead("Food", 0.8f);
    food->AddComponent<FoodBehavior>()->foodAmount = 5;
    // Three parts and a food of 5 make 8. Waiting for at least 8 and then checking for exactly 8 a
    // frame later also catches a snake that grows too far.
    ASSERT_TRUE(runner->RunUntil([&] { return snake().BodyParts.size() >= 8; }, 1.0));
    runner->RunFrames(1);
    EXPECT_EQ(snake().BodyParts.size(), 8u);
    size_t plusFive = 0;
    std::vector<Text*> texts;
    gc().GAME_CG->gameObject()->GetComponentsInChildren<Text>(texts, true);
    for (Text* t : texts) {
        plusFive += t->text == "+5" ? 1 : 0;
    }
    EXPECT_EQ(plusFive, 5u);
    scene->Destroy(food);

    TriggerAhead("Star", 0.8f);
    ASSERT_TRUE(runner->RunUntil([this] { return run().STARSCORE == 1; }, 1.0));
    EXPECT_EQ(run().SCORE, 0);
}

TEST_F(HitBoxScene, TheClearingTriggerStopsTheSpawners) {
    PlayQuietly(4);
    // Without this check the wait below could succeed at once, with the trigger never touched.
    ASSERT_TRUE(gc().IsRemove);
    TriggerAhead("DeleteObj", 0.8f);
    ASSERT_TRUE(runner->RunUntil([this] { return !gc().IsRemove; }, 1.0));
}

} // namespace
} // namespace tv
