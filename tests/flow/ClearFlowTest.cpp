// The clear sequence on the real scene, offline: the tail count-down and its pay, the clear pop-up,
// a game log that cannot be sent, and the clearing of the course beyond the goal and for the lobby.
#include "SceneFixture.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/Obstacles.h"
#include "lobby/RewardEffector.h"
#include "platform/core/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/EmitAnimator.h"
#include "toolkit/GameObjectExtension.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using testing::SceneFixture;

// Enters the clear sequence by setting the state by hand and then follows it through the tally,
// the pop-up and the clearing of the course.
class ClearFlow : public SceneFixture {
protected:
    void SetUp() override { Build(); }

    // A run at the finish point with exactly parts body parts.
    void AtTheFinishWith(size_t parts) {
        PlayToGame();
        while (snake().BodyParts.size() > parts) {
            // The part goes back to the pool before the erase, while the list can still name it;
            // the other way round the front would already be a different part.
            snake().snakePool.InActiveGameObject(snake().BodyParts.front());
            snake().BodyParts.erase(snake().BodyParts.begin());
        }
        while (snake().BodyParts.size() < parts) {
            snake().AddBodyPart();
        }
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on with the wrong number of parts.
        ASSERT_EQ(snake().BodyParts.size(), parts);
        // Puts the run into the clear state without climbing to the line, so the number of parts
        // stays the one just set.
        GameController::gameState = GameState::GAMECLEAR;
        snake().isFinish01 = false;
    }

    // Makes a bare object with a tag and a height and without the components of a real block, so a
    // test that clears it shows that tag, parent and height are enough.
    GameObject* Spawn(Transform& parent, const std::string& tag, float y) {
        GameObject* o = scene->CreateGameObject(tag + "Probe", &parent);
        o->SetTag(tag);
        o->transform().SetPosition({0.0f, y, 0.0f});
        return o;
    }

    float GoalY() { return gc().TrFinishLine->transform().position().y; }
    bool Gone(const Ref<GameObject>& o) { return !o || !o->activeSelf(); }
};

// A snake at the finish, its stars, and how many parts should be counted. The first four parts
// stay: 10 parts count 6, while 4 and 3 count none.
struct TailCase {
    size_t parts;
    int stars;
    int counted;
};

TEST_F(ClearFlow, TheTailBeyondFourPartsAndTheStarsAreCountedIntoGold) {
    for (const TailCase c : {TailCase{3, 2, 0}, TailCase{4, 0, 0}, TailCase{10, 3, 6}}) {
        SCOPED_TRACE(c.parts);
        // Each case gets a scene of its own, taken down at the end of the loop body, so that parts
        // and scheduled calls do not carry over.
        Build();
        GameData::Instance().USER_GOLD = 500;
        AtTheFinishWith(c.parts);
        GameController::STARSCORE = c.stars;
        gc().FoodCoinMoeny = 10;
        gc().StarCoinMoney = 5;
        gc().FinishEffectTime = 1.0f;

        // The time each counted part leaves, from the start of the count-down.
        std::vector<double> left;
        const double start = runner->elapsed();
        size_t seen = snake().BodyParts.size();
        // The hook looks at the length before each frame, so a departure is noted one frame late
        // at the most, which the tolerance further down absorbs.
        runner->SetBeforeFrame([&] {
            if (snake().BodyParts.size() < seen) {
                left.push_back(runner->elapsed() - start);
                seen = snake().BodyParts.size();
            }
        });
        std::vector<Ref<GameObject>> counted;
        // The parts from index 4 on are the ones that will leave the list, so they are remembered
        // here and can still be examined afterwards.
        for (size_t i = 4; i < snake().BodyParts.size(); ++i) {
            counted.emplace_back(snake().BodyParts[i]);
        }
        gc().CoClearToSnake();
        // Stops as soon as SetGameClear is scheduled and before it runs: the tally is complete,
        // but the game log has not been tried.
        ASSERT_TRUE(runner->RunUntil([this] { return gc().IsInvoking("SetGameClear"); }, 5.0));
        // The hook refers to seen and left, which are local to this loop body, so it must be gone
        // before they are.
        runner->SetBeforeFrame({});

        // For 10 parts and 3 stars: 6 parts at 10 make 60 and the stars at 5 make 15, so the pay
        // is 75. The gold goes from 500 to 575, and the advert offers double, 150.
        const int tailGold = 10 * c.counted;
        const int pay = tailGold + 5 * c.stars;
        EXPECT_EQ(gc().ClearPartCount, c.counted);
        EXPECT_EQ(gc().InputCoinMoney, tailGold);
        EXPECT_EQ(GameData::Instance().GAME_RESULT_GOLD, pay);
        EXPECT_EQ(GameData::Instance().USER_GOLD, 500 + pay);
        EXPECT_EQ(snake().BodyParts.size(), std::min<size_t>(c.parts, 4));
        EXPECT_EQ(gc().ScoreNumberText01->text, "x" + std::to_string(c.counted));
        EXPECT_EQ(gc().ScoreText01->text, "+" + std::to_string(tailGold));
        EXPECT_EQ(gc().ScoreNumberText02->text, "x" + std::to_string(c.stars));
        EXPECT_EQ(gc().ScoreText02->text, "+" + std::to_string(5 * c.stars));
        EXPECT_EQ(gc().SocreSumText->text, "+" + std::to_string(pay));
        EXPECT_EQ(gc().AdMoneyText->text, "+" + std::to_string(2 * pay));
        EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, std::to_string(500 + pay));
        ASSERT_EQ(left.size(), static_cast<size_t>(c.counted));
        // Each wait is the count-down time over the parts still on the snake: 1/10, 1/9 ... 1/5.
        double expected = 0.0;
        for (int i = 0; i < c.counted; ++i) {
            // For 10 parts the departures fall at about 0.1, 0.21, 0.34, 0.48, 0.65 and 0.85 s.
            // The tolerance is two and a half frames at 60 a second.
            expected += 1.0 / static_cast<double>(c.parts - static_cast<size_t>(i));
            EXPECT_NEAR(left[static_cast<size_t>(i)], expected, 2.5 / 60.0) << "part " << i;
        }
        for (const Ref<GameObject>& part : counted) {
            ASSERT_TRUE(part);
            EXPECT_FALSE(part->activeSelf()) << "counted parts go back to the pool";
            // Child 0 carries the effect. If it stayed on, the part would show it again when next
            // taken from the pool.
            EXPECT_FALSE(part->transform().GetChild(0)->gameObject()->activeSelf())
                << "and keep no count-down effect";
        }
        TearDown();
    }
}

TEST_F(ClearFlow, TheSnakeStandsDuringTheCountAndLeavesAfterItThenTheGameLogIsDue) {
    AtTheFinishWith(6);
    gc().FinishEffectTime = 1.0f;
    const float headY = PartY(0);
    gc().CoClearToSnake();
    gc().CoClearToSnake(); // a second call starts no second count-down
    // Of six parts two are counted, the first after 1/6 s, so at 0.3 s the count is still running.
    runner->RunFor(0.3);
    EXPECT_FLOAT_EQ(PartY(0), headY) << "still while the tail is counted";
    ASSERT_TRUE(runner->RunUntil([this] { return snake().BodyParts.size() == 4; }, 2.0));
    EXPECT_EQ(gc().ClearPartCount, 2);
    runner->RunFor(1.0);
    EXPECT_GT(PartY(0), headY + 3.0f) << "the exit move climbs at 5 units a second";
    // The game log falls due between 1.0 and 1.5 s after the last counted part, which gives the
    // snake time to leave.
    EXPECT_FALSE(gc().IsInvoking("SetGameClear"));
    ASSERT_TRUE(runner->RunUntil([this] { return gc().IsInvoking("SetGameClear"); }, 0.5));
    EXPECT_EQ(snake().PartsAmountTextMesh->transform().parent(), &snake().transform());
}

TEST_F(ClearFlow, AGameLogThatCannotBeSentOffersARetryAndTheLobbyAndPaysNothing) {
    GameData::Instance().USER_GOLD = 300;
    GameData::Instance().USER_CURRENT_LEVEL = 4;
    AtTheFinishWith(7);
    GameController::STARSCORE = 1;
    gc().CoClearToSnake();
    // Offline there is no request layer: the log fails at once.
    ASSERT_TRUE(runner->RunUntil([this] { return gc().GAMECLEAR_CG->alpha == 1.0f; }, 6.0));
    EXPECT_EQ(GameController::gameState, GameState::GAMECLEAR);
    EXPECT_FALSE(gc().GameLogPending());
    EXPECT_TRUE(gc().TrGAMECLEAR->activeSelf());
    EXPECT_TRUE(gc().TrClearFailed->activeSelf());
    EXPECT_FALSE(gc().TrClearButtons->activeSelf());
    // The tally is added to the gold as the count ends, before the log is tried. The failure must
    // take it back, in the stored gold as well as in the readout.
    EXPECT_EQ(GameData::Instance().USER_GOLD, 300) << "the server paid nothing";
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, "300");
    EXPECT_EQ(GameData::Instance().USER_CURRENT_LEVEL, 4);

    // A retry fails the same way and leaves the gold alone again.
    runner->RunFor(0.5); // the pop-up has popped in
    // The retry repeats the failure. Had the tally been added or taken back a second time, the
    // gold would no longer be 300.
    ASSERT_TRUE(runner->PressButton("RetrySaveButton"));
    EXPECT_TRUE(gc().TrClearFailed->activeSelf());
    EXPECT_EQ(GameData::Instance().USER_GOLD, 300);

    ASSERT_TRUE(runner->PressButton("FailedLobbyButton"));
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::MENU; }, 1.0));
    EXPECT_EQ(gc().MENU_CG->alpha, 1.0f);
    EXPECT_EQ(gc().GAMECLEAR_CG->alpha, 0.0f);
    EXPECT_FALSE(gc().TrFinishLine->activeSelf());
    EXPECT_EQ(GameData::Instance().USER_CURRENT_LEVEL, 4) << "an unsaved clear does not advance the stage";
}

// The stage played, the stage that follows and the tail shown. Stage 19 is the last of chapter 1,
// so play moves on to 20 while the tail is still tail_01; 199 is the end and stays.
struct AdvanceCase {
    int stage;
    int next;
    const char* tail;
};

TEST_F(ClearFlow, TheClearPopUpAdvancesTheStageAndShowsTheTailOfTheChapterPlayed) {
    for (const AdvanceCase c : {AdvanceCase{5, 6, "tail_00"}, AdvanceCase{19, 20, "tail_01"},
                                AdvanceCase{198, 199, "tail_19"}, AdvanceCase{199, 199, "tail_19"}}) {
        SCOPED_TRACE(c.stage);
        Build();
        GameData::Instance().USER_CURRENT_LEVEL = c.stage;
        runner->RunFrames(2);
        gc().SetGame();
        runner->RunFrames(1);
        gc().SetGameClear(); // offline: the log fails, the stage is remembered
        ASSERT_TRUE(gc().TrClearFailed->activeSelf());
        // The reply of a taken log, as the request layer applies it.
        gc().SetEnableGameClear();
        EXPECT_EQ(GameData::Instance().USER_CURRENT_LEVEL, c.next);
        // The new stage is saved as well as held in memory. The default of -1 matches no expected
        // stage, so a missing entry fails the check.
        EXPECT_EQ(Preferences::GetInt("CURRENT_LEVEL", -1), c.next);
        EXPECT_EQ(game.ui->ImageClearTail->sprite, c.tail);
        // Stages count from 0 and the label from 1, and the label names the stage just played:
        // stage 5 shows as Lv. 6 although the current level is already 6.
        EXPECT_EQ(game.ui->ClearStageText->text, "Lv. " + std::to_string(c.stage + 1));
        EXPECT_EQ(gc().GAMECLEAR_CG->alpha, 1.0f);
        EXPECT_EQ(gc().GAME_CG->alpha, 0.0f);
        EXPECT_TRUE(gc().TrClearButtons->activeSelf());
        EXPECT_FALSE(gc().TrClearFailed->activeSelf());
        EXPECT_FALSE(gc().TrFinishLine->activeSelf());
        TearDown();
    }
}

TEST_F(ClearFlow, ThePopUpShowsWhatTheServerPaidWhenItPaidLessThanTheTally) {
    GameData::Instance().USER_GOLD = 100;
    AtTheFinishWith(4);
    GameController::STARSCORE = 60; // 300 gold of stars
    gc().CoClearToSnake();
    ASSERT_TRUE(runner->RunUntil([this] { return gc().IsInvoking("SetGameClear"); }, 3.0));
    EXPECT_EQ(gc().SocreSumText->text, "+300");
    // The server paid its cap of 200 and replied with its gold.
    GameData::Instance().USER_GOLD = 300;
    gc().SetEnableGameClear();
    runner->RunFor(1.5); // the sum counts up
    // The sum shown is the gold now less the gold before the clear, 300 - 100, and no longer the
    // local tally of 300. The advert offer follows it and doubles to 400.
    EXPECT_EQ(gc().SocreSumText->text, "+200");
    EXPECT_EQ(gc().AdMoneyText->text, "+400");
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, "300");
}

TEST_F(ClearFlow, CountedPartsFlyCoinsToTheReadoutAndThePopUpPopsInCountingItsSum) {
    ASSERT_TRUE(game.rewards);
    EmitAnimator2* tailCoins = game.rewards->gameClearCoinEffect.Get();
    ASSERT_TRUE(tailCoins);
    GameData::Instance().USER_GOLD = 100;
    game.ui->SetGoldMoneyText(100);
    AtTheFinishWith(7);
    GameController::STARSCORE = 0;
    gc().FinishEffectTime = 1.0f;
    Text* hudGold = game.ui->GoldMoneyText.at(1).Get();
    gc().CoClearToSnake();
    // The highest number is kept while the frames run, because the coins may all have landed by
    // the time the count is over.
    int mostInFlight = 0;
    ASSERT_TRUE(runner->RunUntil(
        [&] {
            mostInFlight = std::max(mostInFlight, tailCoins->busyCount());
            return gc().IsInvoking("SetGameClear");
        },
        5.0));
    EXPECT_GE(mostInFlight, 1) << "each counted part sends a coin";
    EXPECT_EQ(hudGold->text, "130") << "the in-play readout counted the three parts";

    // The server took the log and paid the tally.
    GameData::Instance().USER_GOLD = 130;
    gc().SetEnableGameClear();
    GameObject* popUp = gc().TrGAMECLEAR.Get();
    EXPECT_LT(popUp->transform().localScale().x, 0.01f) << "the pop-up starts from nothing";
    // The sum starts at 0 when the pop-up opens and counts up, so the same text reads +30 after
    // the 2 s below.
    EXPECT_EQ(gc().SocreSumText->text, "+0");
    EmitAnimator* shower = game.rewards->clearRewardCoinEffect.Get();
    ASSERT_TRUE(shower);
    int flying = 0;
    for (const auto& coin : shower->tempObj) {
        // Coins can be missing from the list, so each is tested before it is asked for its tween;
        // the comparison below then demands that none is missing or at rest.
        flying += coin && GameObjectExtension::IsTweening(coin.Get()) ? 1 : 0;
    }
    EXPECT_EQ(flying, static_cast<int>(shower->tempObj.size())) << "the pop-up's shower flies";
    Text* clearGold = game.rewards->clearGoldText.Get();
    EXPECT_EQ(clearGold->text, "100") << "the clear counter starts from the gold before the clear";
    runner->RunFor(2.0);
    EXPECT_EQ(popUp->transform().localScale(), Vector3::One());
    EXPECT_EQ(gc().SocreSumText->text, "+30");
    EXPECT_EQ(clearGold->text, "130");
}

TEST_F(ClearFlow, ClearingBeyondTheGoalTakesWhatIsAboveItAndBarsUpToThreeBelow) {
    PlayToGame();
    BlocksManager& blocks = *gc().BM;
    FoodManager& food = *gc().FM;
    const float goal = GoalY();
    // One object on each side of every limit. Those made by Spawn belong to no pool, while the
    // wall and the food come from theirs, and the two kinds must be cleared in different ways.
    Ref<GameObject> blockAbove{Spawn(blocks.transform(), "Box", goal + 1.0f)};
    Ref<GameObject> blockBelow{Spawn(blocks.transform(), "Box", goal - 2.0f)};
    Ref<GameObject> wallAbove{blocks.WallPool.NextGameObject({0.0f, goal + 4.0f})};
    Ref<GameObject> barNear{Spawn(blocks.TrBarGroups->transform(), "Bar", goal - 2.0f)};
    Ref<GameObject> barFar{Spawn(blocks.TrBarGroups->transform(), "Bar", goal - 4.0f)};
    Ref<GameObject> foodAbove{food.foodPool.NextGameObject({0.0f, goal + 2.0f})};
    Ref<GameObject> foodBelow{food.foodPool.NextGameObject({0.0f, goal - 2.0f})};
    Ref<GameObject> stranger{Spawn(food.transform(), "Untagged", goal + 3.0f)};
    const size_t wallMembers = blocks.WallPool.GetPoolList().size();

    gc().IsRemove = false;
    gc().DeleteToAllObj();
    // Destruction takes effect with the frame, so the Refs are read after it.
    runner->RunFrames(1);
    EXPECT_FALSE(blockAbove);
    EXPECT_TRUE(blockBelow) << "a block 2 below the goal stays";
    ASSERT_TRUE(wallAbove);
    EXPECT_FALSE(wallAbove->activeSelf()) << "walls go back to their pool";
    // The same number of members means that the wall was neither destroyed nor replaced, just
    // switched off.
    EXPECT_EQ(blocks.WallPool.GetPoolList().size(), wallMembers);
    // Bars are taken from 3 below the goal upwards: the one at 2 below goes and the one at 4 below
    // stays, although a block at 2 below was kept.
    EXPECT_FALSE(barNear) << "a bar 2 below the goal goes";
    EXPECT_TRUE(barFar);
    ASSERT_TRUE(foodAbove);
    EXPECT_FALSE(foodAbove->activeSelf());
    ASSERT_TRUE(foodBelow);
    EXPECT_TRUE(foodBelow->activeSelf());
    // Its tag is not one the clearing knows, so it stays although it lies above the goal and under
    // the food manager.
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(stranger->activeSelf());

    // The lobby takes the rest of the course, but not what it does not know.
    gc().DeleteToMoveMenu();
    runner->RunFrames(1);
    EXPECT_FALSE(blockBelow);
    EXPECT_FALSE(barFar);
    EXPECT_FALSE(foodBelow->activeSelf());
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(stranger->activeSelf());
}

TEST_F(ClearFlow, TheReviveWatchClearsPastSeventyPercentAndGivesUpAfterThreeSeconds) {
    PlayToGame();
    const float goal = GoalY();
    Ref<GameObject> above{Spawn(gc().BM->transform(), "Box", goal + 1.0f)};
    gc().IsRemove = true;
    gc().StartCoroutine(gc().CoCheckDeleteObj());
    // Held below 70 % for longer than the watch lasts: it gives up and later progress clears nothing.
    runner->SetBeforeFrame([this] { gc().Percent = 0.5f; });
    runner->RunFor(3.2);
    // The watch has ended after 3 s, so a progress of 80 % now finds nothing waiting for it, and
    // IsRemove is still set.
    runner->SetBeforeFrame([this] { gc().Percent = 0.8f; });
    runner->RunFrames(3);
    EXPECT_TRUE(gc().IsRemove);
    EXPECT_TRUE(above);

    // A new watch meets 80 % at once, clears what lies above the goal within three frames and
    // resets IsRemove.
    gc().StartCoroutine(gc().CoCheckDeleteObj());
    runner->RunFrames(3);
    runner->SetBeforeFrame({});
    EXPECT_FALSE(gc().IsRemove);
    EXPECT_FALSE(above);
}

TEST_F(ClearFlow, PausingFreezesBlocksAndRocks) {
    PlayToGame();
    // Waits for a block from the game's own spawner, since a bare probe has no AutoDestroy whose
    // pause could be checked.
    ASSERT_TRUE(runner->RunUntil(
        [this] {
            for (int i = 0; i < gc().BM->transform().childCount(); ++i) {
                if (gc().BM->transform().GetChild(i)->gameObject()->tag() == "Box") {
                    return true;
                }
            }
            return false;
        },
        4.0));
    GameObject* rock = gc().BM->RockPool.NextGameObject({0.0f, GoalY() - 20.0f});
    ASSERT_TRUE(rock);
    gc().EnableToMoveObj(false);
    gc().EnableToRock(false);
    int boxes = 0;
    for (int i = 0; i < gc().BM->transform().childCount(); ++i) {
        GameObject* o = gc().BM->transform().GetChild(i)->gameObject();
        if (o->tag() == "Box") {
            ++boxes;
            EXPECT_TRUE(o->GetComponent<AutoDestroy>()->isPasued);
        }
    }
    // Without this the test would pass even if the loop had found no block to check.
    EXPECT_GT(boxes, 0);
    // A rock is paused by switching its component off, whereas a block keeps running with its own
    // pause flag set.
    EXPECT_FALSE(rock->GetComponent<Rock>()->enabled());
    gc().EnableToMoveObj(true);
    gc().EnableToRock(true);
    EXPECT_TRUE(rock->GetComponent<Rock>()->enabled());
}

} // namespace
} // namespace tv
