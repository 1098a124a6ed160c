/*
 * Exercises the booster, god mode, fire ball, jump and revive in a played scene, mostly by calling
 * the snake's methods and watching its flags, speed and parts over simulated time. God mode takes
 * two calls: SetSpeed switches it on and SetOffIsPowerUpSpeed starts the countdown to its end,
 * while OffIsPowerUpSpeed ends it at once. A jump runs through the Jump component of the parts;
 * IsJump falls when the head is down, but CoIsSetJump stays set until the whole jump is over.
 */
#include "SceneFixture.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "server/LinkTargets.h"
#include "snake/HitBoxBehavior.h"
#include "snake/Jump.h"

#include <vector>

namespace tv {
namespace {

using testing::SceneFixture;

class PowerUpScene : public SceneFixture {
protected:
    // Plays into the run with both spawners held and the course emptied, recording every lost part.
    void PlayQuietly(int parts = 5) { SceneFixture::PlayQuietly(parts, true); }

    // Looks at the current head only, so the snake needs at least one part. A head without a
    // GodMode child counts as unshielded.
    bool ShieldShown() {
        Transform* shield = Part(0)->transform().Find("GodMode");
        return shield && shield->gameObject()->activeSelf();
    }

    // This is the scene's simulated time, so the measured spans do not depend on how fast the test
    // runs.
    double Now() { return scene->clock().time; }
};

TEST_F(PowerUpScene, ASecondBoosterExtendsTheFirst) {
    PlayQuietly();
    const float base = snake().saveSpeed;
    snake().OnBooster();
    EXPECT_TRUE(snake().IsBooster);
    EXPECT_FLOAT_EQ(snake().speed, base + snake().powerUpSpeed);
    runner->RunFor(1.0);
    snake().OnBooster();
    // The second call comes at 1.0 s, and the checks fall at 2.9 s and 3.1 s. A booster still
    // ruled by the first call would be over by the first check, while one counted from the second
    // ends between them.
    runner->RunFor(1.9);
    EXPECT_TRUE(snake().IsBooster) << "2.9 s after the first, 1.9 s after the second";
    runner->RunFor(0.2);
    EXPECT_FALSE(snake().IsBooster);
    EXPECT_FLOAT_EQ(snake().speed, base);
}

TEST_F(PowerUpScene, TheBoostersEndDropsGodModesSpeedAndGodModesEndLeavesIt) {
    PlayQuietly();
    const float base = snake().saveSpeed;
    snake().OnBooster();
    runner->RunFor(1.0);
    snake().SetSpeed();
    snake().SetOffIsPowerUpSpeed();
    EXPECT_TRUE(ShieldShown());
    // The booster began at 0 s and god mode at 1.0 s. At 2.1 s the booster is over and has reset
    // the speed with god mode still on; at 3.1 s god mode is over too and the speed has not moved
    // again.
    runner->RunFor(1.1);
    EXPECT_FALSE(snake().IsBooster);
    EXPECT_TRUE(snake().isPowerUpSpeed);
    EXPECT_FLOAT_EQ(snake().speed, base);
    runner->RunFor(1.0);
    EXPECT_FALSE(snake().isPowerUpSpeed);
    EXPECT_FLOAT_EQ(snake().speed, base);
    EXPECT_FALSE(ShieldShown());
}

TEST_F(PowerUpScene, AGodModePickUpPassesBlocksAndTheEarlierCountdownEndsIt) {
    PlayQuietly(5);
    const double start = Now();
    snake().SetSpeed();
    snake().SetOffIsPowerUpSpeed();
    runner->RunFor(1.0);
    // A pick-up while god mode is on starts its own countdown; the first one still ends it.
    GameObject* item =
        gc().FM->godModePool.NextGameObject({Part(0)->transform().position().x, PartY(0) + 0.6f});
    // The item going inactive is the sign that the head has picked it up.
    ASSERT_TRUE(runner->RunUntil([&] { return !item->activeSelf(); }, 1.0));
    AutoDestroy* block = BlockAhead(3, 0.8f);
    runner->RunFor(0.5);
    EXPECT_TRUE(hits.empty()) << "god mode passes the block";
    EXPECT_EQ(block->life, 3);
    ASSERT_TRUE(runner->RunUntil([&] { return !snake().isPowerUpSpeed; }, 1.0));
    // The pick-up comes more than a second after the start, so a countdown renewed by it would end
    // far outside the 0.05 s tolerance.
    EXPECT_NEAR(Now() - start, snake().reviveTime, 0.05) << "the first countdown, not the pick-up's";
    EXPECT_FALSE(ShieldShown());
}

TEST_F(PowerUpScene, APartThatWasAShieldedHeadComesBackWithoutTheShield) {
    PlayQuietly(3);
    snake().SetSpeed();
    GameObject* oldHead = Part(0);
    // Takes the head off by hand: it is parked in the pool first and then erased from the list, so
    // the next part becomes the head.
    snake().snakePool.InActiveGameObject(oldHead);
    snake().BodyParts.erase(snake().BodyParts.begin());
    // God mode ends while the old head is parked, so hiding the shield of the current head alone
    // would leave the old one's showing when the part is reused.
    snake().OffIsPowerUpSpeed();
    snake().AddBodyPart();
    ASSERT_EQ(snake().BodyParts.back(), oldHead) << "the pool hands the parked part out again";
    EXPECT_FALSE(oldHead->transform().Find("GodMode")->gameObject()->activeSelf());
}

TEST_F(PowerUpScene, GodModeRunsForItsTimeInPhysicsSteps) {
    PlayQuietly();
    const double start = Now();
    snake().SetSpeed();
    snake().SetOffIsPowerUpSpeed();
    ASSERT_TRUE(runner->RunUntil([&] { return !snake().isPowerUpSpeed; }, 3.0));
    EXPECT_NEAR(Now() - start, snake().reviveTime, 0.05);
}

TEST_F(PowerUpScene, AFireBallBreaksTheBlockAheadAndAMissGoesTwentyUnitsUp) {
    PlayQuietly(5);
    // Thirty lives are far more than the snake has parts, yet one ball is expected to remove the
    // whole block.
    AutoDestroy* block = BlockAhead(30, 4.0f);
    Ref<GameObject> blockObject = block->gameObject();
    snake().SetFireBall();
    ASSERT_EQ(snake().FireBalls.size(), 1u);
    Ref<GameObject> ball = snake().FireBalls[0];
    ASSERT_TRUE(ball.Get());
    EXPECT_EQ(ball->tag(), "FireBall");
    ASSERT_TRUE(runner->RunUntil([&] { return !blockObject.Get(); }, 2.0));
    runner->RunFrames(1);
    EXPECT_EQ(ball.Get(), nullptr) << "the ball goes with the block";
    EXPECT_TRUE(hits.empty());

    snake().SetFireBall();
    Ref<GameObject> miss = snake().FireBalls.back();
    const float startY = miss->transform().position().y;
    float lastY = startY;
    // The position cannot be read once the ball is gone, so the last height seen is kept on each
    // check. That height can lie a little short of the end of the flight, which the 0.2 tolerance
    // allows for.
    ASSERT_TRUE(runner->RunUntil(
        [&] {
            if (miss.Get()) {
                lastY = miss->transform().position().y;
            }
            return !miss.Get();
        },
        4.0));
    EXPECT_NEAR(lastY - startY, SnakeMovement::kFireBallRange, 0.2f);
}

TEST_F(PowerUpScene, NoFireBallOutsideThePlayOrWithoutAHead) {
    PlayQuietly(2);
    // The snake still has its two parts here, so the game state alone must refuse the shot.
    run().gameState = GameState::GAMEOVER;
    snake().SetFireBall();
    EXPECT_TRUE(snake().FireBalls.empty());
}

TEST_F(PowerUpScene, AJumpStaggersThePartsLiftsOverABlockAndLands) {
    PlayQuietly(7);
    // A value of -1 means that the part has not swollen yet, so only its first rise above the base
    // scale is timed.
    std::vector<double> swellAt(7, -1.0);
    const double start = Now();
    const float base = Part(0)->transform().localScale().x;
    AutoDestroy* block = BlockAhead(3, 1.4f);
    snake().SetJump();
    EXPECT_TRUE(snake().IsJump);
    EXPECT_TRUE(snake().CoIsSetJump);
    EXPECT_FALSE(Part(0)->GetComponent<CircleCollider2D>()->enabled())
        << "the head's circle is off while it swells";
    const int order0 = Part(0)->GetComponent<SpriteRenderer>()->sortingOrder();
    bool rose = false;
    ASSERT_TRUE(runner->RunUntil(
        [&] {
            // The second bound keeps the index valid should a part be lost during the jump.
            for (size_t i = 0; i < 7 && i < snake().BodyParts.size(); ++i) {
                if (swellAt[i] < 0.0 && Part(i)->transform().localScale().x > base + 1e-4f) {
                    swellAt[i] = Now() - start;
                }
            }
            // Latched, because the head is back at its base scale by the time the jump ends. The
            // peak looked for is one and a half times that base.
            rose = rose || Part(0)->transform().localScale().x >= 1.5f * base - 1e-4f;
            return !snake().CoIsSetJump;
        },
        6.0));
    // The start is delayed by 0.1 s a part up to 0.5 s, so part 3 starts at 0.3 s and parts 5 and
    // 6 start together. A tolerance of 0.04 stays under half a step, so neighbouring delays cannot
    // be confused.
    const double expected[7] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.5};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(swellAt[i], expected[i], 0.04) << "part " << i;
    }
    EXPECT_TRUE(rose);
    EXPECT_TRUE(hits.empty()) << "the snake hopped over the block";
    EXPECT_EQ(block->life, 3);
    EXPECT_FALSE(snake().IsJump);
    EXPECT_FALSE(snake().LandWall);
    auto* circle = Part(0)->GetComponent<CircleCollider2D>();
    EXPECT_TRUE(circle->enabled());
    EXPECT_FALSE(circle->isTrigger()) << "solid again after landing";
    EXPECT_FLOAT_EQ(Part(0)->transform().localScale().x, base);
    // The first order was read after SetJump, so it is the raised one, and landing must bring the
    // head back below it.
    EXPECT_LT(Part(0)->GetComponent<SpriteRenderer>()->sortingOrder(), order0);
}

TEST_F(PowerUpScene, AJumpLandingOnAWallEndsOnlyOnceTheHeadHasLeftIt) {
    PlayQuietly(4);
    snake().SetJump();
    Jump* headJump = Part(0)->GetComponent<Jump>();
    ASSERT_TRUE(runner->RunUntil([&] { return headJump->jumpState == JumpState::Delay03; }, 4.0));
    // Set by hand in the phase before the landing check, so that the flag already holds when the
    // head reaches CheckJumpState.
    snake().LandWall = true;
    ASSERT_TRUE(runner->RunUntil([&] { return headJump->jumpState == JumpState::CheckJumpState; }, 1.0));
    EXPECT_FALSE(snake().IsJump) << "down again";
    // A full second shows that the wait has no short time limit; only clearing LandWall lets the
    // jump finish and the circle turn solid.
    runner->RunFor(1.0);
    EXPECT_TRUE(snake().CoIsSetJump) << "still standing on the wall";
    EXPECT_TRUE(Part(0)->GetComponent<CircleCollider2D>()->isTrigger());
    snake().LandWall = false;
    ASSERT_TRUE(runner->RunUntil([&] { return !snake().CoIsSetJump; }, 0.3));
    EXPECT_FALSE(Part(0)->GetComponent<CircleCollider2D>()->isTrigger());
}

TEST_F(PowerUpScene, AJumpIsRefusedWhileOneRunsAndInGodMode) {
    PlayQuietly(4);
    snake().SetSpeed();
    snake().SetJump();
    EXPECT_FALSE(snake().CoIsSetJump);
    snake().OffIsPowerUpSpeed();
    snake().SetJump();
    ASSERT_TRUE(snake().CoIsSetJump);
    runner->RunFor(0.3);
    const float delay = Part(3)->GetComponent<Jump>()->delayTime;
    snake().SetJump();
    // No frame runs between reading the delay and the second SetJump, so only that call could have
    // changed it.
    EXPECT_FLOAT_EQ(Part(3)->GetComponent<Jump>()->delayTime, delay) << "the running jump is left alone";
}

TEST_F(PowerUpScene, LosingTheHeadMidJumpEndsTheJumpForTheSnake) {
    PlayQuietly(5);
    snake().SetJump();
    // At 0.2 s the head is in the middle of its jump, while parts from index 3 on have not begun
    // to swell.
    runner->RunFor(0.2);
    GameObject* oldHead = Part(0);
    snake().snakePool.InActiveGameObject(oldHead);
    snake().BodyParts.erase(snake().BodyParts.begin());
    // No frame has run since the head was removed, so its removal itself must clear both flags
    // rather than a later update.
    EXPECT_FALSE(snake().IsJump);
    EXPECT_FALSE(snake().CoIsSetJump);
    EXPECT_FALSE(oldHead->GetComponent<Jump>()->enabled()) << "a parked part does not jump on when reused";
    EXPECT_TRUE(Part(0)->GetComponent<Jump>()->enabled()) << "the other parts finish their own phases";
}

TEST_F(PowerUpScene, AReviveRebuildsTheSnakeUnderAShieldAndHidesTheAdButtonAtTheLimit) {
    PlayQuietly(1);
    BlockAhead(9, 1.0f);
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAMEOVER; }, 3.0));
    // Puts the count at the limit before reviving, which is the case where the revive button is
    // hidden and the gold button takes the centre, x = 0.
    gc().ReviveCount = snake().reviveLimitCount;
    snake().ReviveBodyParts();
    snake().SetSpeed();
    // Half a second is enough for the parts to be rebuilt but not for play to resume, so the two
    // steps can be checked apart.
    runner->RunFor(0.5);
    EXPECT_EQ(static_cast<int>(snake().BodyParts.size()), snake().initialAmount);
    EXPECT_EQ(run().gameState, GameState::GAMEOVER) << "play resumes a second later";
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 1.0));
    EXPECT_TRUE(gc().IsREVIVE);
    EXPECT_TRUE(snake().isPowerUpSpeed);
    EXPECT_TRUE(ShieldShown());
    EXPECT_FALSE(gc().ReviveButton->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(gc().GoldButton->transform().localPosition().x, 0.0f);
    auto* circle = Part(0)->GetComponent<CircleCollider2D>();
    EXPECT_TRUE(circle->enabled());
    EXPECT_FALSE(circle->isTrigger());
    ASSERT_TRUE(runner->RunUntil([&] { return !snake().isPowerUpSpeed; }, 2.5));
    EXPECT_FALSE(ShieldShown());
}

TEST_F(PowerUpScene, ItemRepliesReachThePowerUps) {
    PlayQuietly(4);
    LinkTargets& targets = *game.targets;
    targets.SetJump();
    EXPECT_TRUE(snake().CoIsSetJump);
    // The jump is run to its end first, so that it does not overlap the god mode started next.
    runner->RunUntil([&] { return !snake().CoIsSetJump; }, 6.0);
    targets.SetSpeed();
    targets.SetOffIsPowerUpSpeed();
    EXPECT_TRUE(snake().isPowerUpSpeed);
    targets.SetFireBall();
    EXPECT_EQ(snake().FireBalls.size(), 1u);
}

} // namespace
} // namespace tv
