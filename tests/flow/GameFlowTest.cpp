/*
 * Drives a built scene through a run, from the lobby press through ready and play to game over or
 * clear, and checks what the controller, snake, camera and UI hold at each point. Tests put their
 * inputs into shared state (the GameData singleton, GameController statics, the stage table) and
 * then advance frames or seconds through the runner, so a write has to come before the frame or
 * SetGame call that reads it. Several delays are checked from both sides, once shortly before the
 * moment and once shortly after. Item requests show up as strings in the fixture's requests list.
 */
#include "SceneFixture.h"
#include "field/FoodManager.h"
#include "lobby/ToastManager.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "snake/CameraMovement.h"

namespace tv {
namespace {

using testing::SceneFixture;

class GameFlow : public SceneFixture {
protected:
    void SetUp() override { Build(); }
    LevelDesign& design() { return *game.levelDesign; }
    // Loses the head as a block hit does, until count parts are gone.
    void LoseHeads(size_t count) {
        // The part goes to the pool while it is still at the front of the list; after an erase,
        // front() would name the next part or nothing at all. The empty check allows a count above
        // the length, and callers may pass BodyParts.size() because count is a copy that does not
        // shrink with the list.
        for (size_t i = 0; i < count && !snake().BodyParts.empty(); ++i) {
            snake().snakePool.InActiveGameObject(snake().BodyParts.front());
            snake().BodyParts.erase(snake().BodyParts.begin());
        }
    }
};

TEST_F(GameFlow, CourseOfTwentyFiveOhFivePutsTheGoalOnTheNextTenthAbove) {
    // 25.05 lies between two tenths, so the two results must part: GoalDistance keeps 25.05 while
    // the finish stands 25.1 above the start.
    design().STAGE_INFO[0].STAGE_UNIT.Distance = 25.05f;
    runner->RunFrames(2);
    gc().SetGame();
    EXPECT_EQ(GameController::gameState, GameState::GAMEREADY);
    EXPECT_FLOAT_EQ(gc().GoalDistance, 25.05f);
    EXPECT_NEAR(gc().FinishPos.y - gc().StartPos.y, 25.1f, 1e-3f);
    EXPECT_EQ(gc().FinishPos.x, gc().StartPos.x);
    EXPECT_TRUE(game.finishLine->activeSelf());
    EXPECT_NEAR(game.finishLine->transform().position().y, gc().FinishPos.y, 1e-5f);
    // The offset counts from the rounded finish, which puts this object 25.1 - 11 = 14.1 above the
    // start.
    EXPECT_NEAR(game.deleteObj->transform().position().y, gc().FinishPos.y - 11.0f, 1e-5f);
}

TEST_F(GameFlow, ChapterTwelveTakesSpeedAndLengthFromTheTenthChapterEntry) {
    // Level 125 is chapter 12 at ten stages each (125 / 10), yet its speed and distance are
    // expected from index 9. The speed must reach both speed and saveSpeed.
    design().STAGE_INFO[9].STAGE_UNIT.SnakeSpeed = 7.25f;
    design().STAGE_INFO[9].STAGE_UNIT.Distance = 77.0f;
    GameData::Instance().USER_CURRENT_LEVEL = 125;
    runner->RunFrames(2);
    gc().SetGame();
    EXPECT_FLOAT_EQ(snake().speed, 7.25f);
    EXPECT_FLOAT_EQ(snake().saveSpeed, 7.25f);
    EXPECT_FLOAT_EQ(gc().GoalDistance, 77.0f);
}

TEST_F(GameFlow, SetUpResetsTheRunAndLabelsTheStage) {
    // Levels count from zero and labels from one, so 14 reads as 15, with 16 for the stage after
    // it. Stage 14 lies below the account's 20, and AlreadyClear is expected to be 1; the default
    // of -1 would show that the key was not written.
    GameData::Instance().USER_CURRENT_LEVEL = 14;
    GameData::Instance().USER_LEVEL = 20;
    GameController::SCORE = 9;
    GameController::STARSCORE = 3;
    runner->RunFrames(2);
    gc().SetGame();
    EXPECT_EQ(GameController::SCORE, 0);
    EXPECT_EQ(GameController::STARSCORE, 0);
    EXPECT_EQ(GameController::playState, SetGameState::NONE);
    EXPECT_EQ(gc().TextStage[0]->text, "15");
    EXPECT_EQ(gc().TextStage[1]->text, "16");
    EXPECT_EQ(gc().LevelText->text, "Lv. 15");
    EXPECT_EQ(Preferences::GetInt("AlreadyClear", -1), 1);
    EXPECT_TRUE(gc().IsRemove);
}

TEST_F(GameFlow, ScoreOverOneFiftyRaisesTheSpeedOnceAndLeavesTheStageSpeed) {
    PlayToGame();
    const float stageSpeed = snake().speed;
    // The limit is exclusive: 150 leaves the speed alone and 151 adds 1. The three frames at 400
    // would expose a raise that repeats each frame, since the speed would then pass stageSpeed +
    // 1.
    GameController::SCORE = 150;
    runner->RunFrames(1);
    EXPECT_FLOAT_EQ(snake().speed, stageSpeed);
    GameController::SCORE = 151;
    runner->RunFrames(1);
    EXPECT_FLOAT_EQ(snake().speed, stageSpeed + 1.0f);
    GameController::SCORE = 400;
    runner->RunFrames(3);
    EXPECT_FLOAT_EQ(snake().speed, stageSpeed + 1.0f);
    EXPECT_FLOAT_EQ(snake().saveSpeed, stageSpeed) << "a power-up ends at the stage speed";
    EXPECT_EQ(GameController::BESTSCORE, 400);
}

TEST_F(GameFlow, TwoPressesBeforeTheReplySendOneRequest) {
    runner->RunFrames(2);
    // This handler records the call and gives no answer, so the first press is still pending when
    // the second arrives. The button has to stay disabled and the state at PLAY_BUTTON for as long
    // as the reply is outstanding.
    UIManager::useItemRequest = [this](int item) { requests.push_back("held:" + std::to_string(item)); };
    gc().BtnToPlay();
    gc().BtnToPlay();
    EXPECT_EQ(requests, (std::vector<std::string>{"held:500"}));
    EXPECT_FALSE(gc().StartButton->interactable);
    EXPECT_EQ(GameController::playState, SetGameState::PLAY_BUTTON);
}

TEST_F(GameFlow, WithoutABeadThePlayButtonToastsAndWorksAgainASecondLater) {
    GameData::Instance().DicSkillItemList[DetailShop_TYPE::TICKET] = 0;
    runner->RunFrames(2);
    gc().BtnToPlay();
    ASSERT_FALSE(game.toasts->shown.empty());
    EXPECT_EQ(game.toasts->shown.back(), "No Have Bead ! Try to but magic bead !");
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(GameData::Instance().LOBBY_MESSAGE_TYPE, LOBBY_MESSAGE_TYPE::NEED_BEAD);
    // The checks fall 0.9 s and then 1.1 s after the press, on either side of the one-second
    // reset. The toast itself and the NEED_BEAD message are expected at once, without a frame in
    // between.
    runner->RunFor(0.9);
    EXPECT_EQ(GameController::playState, SetGameState::PLAY_BUTTON);
    runner->RunFor(0.2);
    EXPECT_EQ(GameController::playState, SetGameState::NONE);
}

TEST_F(GameFlow, AnOpenFreePlayWindowStartsWithoutABead) {
    GameData& data = GameData::Instance();
    // With no ticket left, the request can only go out because of the free window, whose start is
    // set 60 seconds back.
    data.DicSkillItemList[DetailShop_TYPE::TICKET] = 0;
    data.TICKET_FREE_TIME = DateTime::Now().AddSeconds(-60.0);
    data.TICKET_FREETIME = 30;
    runner->RunFrames(2);
    gc().BtnToPlay();
    EXPECT_EQ(requests, (std::vector<std::string>{"APICalls_UseItem:500"}));
}

TEST_F(GameFlow, PlayPressReachesTheGameThreeSecondsLater) {
    runner->RunFrames(2);
    ASSERT_TRUE(runner->IsButtonInteractive("PlayButton"));
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    // Both waits are measured from this one time stamp, so the 3.0 includes the ready phase: about
    // 1 s to GAMEREADY, then 2 s more to GAME. The RunUntil limits count from their own calls and
    // are only upper bounds.
    const double pressed = scene->clock().time;
    EXPECT_EQ(requests, (std::vector<std::string>{"APICalls_UseItem:500"}));
    EXPECT_EQ(GameData::Instance().SkillItemCount(DetailShop_TYPE::TICKET), 4);
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAMEREADY; }, 2.0));
    EXPECT_NEAR(scene->clock().time - pressed, 1.0, 0.05);
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAME; }, 3.0));
    EXPECT_NEAR(scene->clock().time - pressed, 3.0, 0.05);
    EXPECT_EQ(gc().GAME_CG->alpha, 1.0f);
    EXPECT_EQ(gc().MENU_CG->alpha, 0.0f);
    EXPECT_FALSE(gc().MENU_CG->blocksRaycasts);
}

TEST_F(GameFlow, LosingEveryPartEndsTheRunAndShowsTheGameOverLayer) {
    PlayToGame();
    LoseHeads(snake().BodyParts.size());
    // LoseHeads only empties the list; the state changes when the next frame finds no parts left.
    runner->RunFrames(1);
    EXPECT_EQ(GameController::gameState, GameState::GAMEOVER);
    EXPECT_EQ(gc().GAMEOVER_CG->alpha, 1.0f);
    EXPECT_TRUE(gc().GAMEOVER_CG->interactable);
    EXPECT_EQ(gc().GAME_CG->alpha, 0.0f);
    // Held as a copy, so movement during the following half second shows up as a difference.
    const Vector3 camera = game.camera->transform().position();
    runner->RunFor(0.5);
    EXPECT_EQ(game.camera->transform().position(), camera) << "the camera stands still after the run";
}

TEST_F(GameFlow, PlayAgainAfterGameOverRebuildsTheSnakeAndReturnsToPlay) {
    PlayToGame();
    LoseHeads(snake().BodyParts.size());
    runner->RunFrames(1);
    ASSERT_EQ(GameController::gameState, GameState::GAMEOVER);
    ASSERT_TRUE(runner->PressButton("RestartButton"));
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAME; }, 3.0));
    // The list was empty at the restart, so all five parts must come from the rebuild. The camera
    // has to be back within half a unit of its initial height.
    EXPECT_EQ(snake().BodyParts.size(), 5u);
    EXPECT_NEAR(game.camera->transform().position().y, game.cameraMovement->initialCameraPos.y, 0.5f);
}

TEST_F(GameFlow, ReachingTheEndOfTheCourseClearsTheStage) {
    gc().IsShotDistance = true;
    PlayToGame();
    // God mode takes the blocks on the way out of the unsteered snake's path.
    snake().isPowerUpSpeed = true;
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAMECLEAR; }, 8.0));
    // The clear is expected past 1.0, not at it, and by then the parts still listed have their
    // colliders off.
    EXPECT_GE(gc().Percent, 1.02f);
    for (GameObject* part : snake().BodyParts) {
        EXPECT_FALSE(part->GetComponent<CircleCollider2D>()->enabled());
    }
    // The GAMECLEAR state comes before the layer is fully shown, so the layer needs a wait of its
    // own.
    ASSERT_TRUE(runner->RunUntil([this] { return gc().GAMECLEAR_CG->alpha == 1.0f; }, 8.0));
    EXPECT_FALSE(snake().isFinish01) << "the head walked to the finish point";
}

TEST_F(GameFlow, FloatingScoreTextsTakeTheirColourFromTheLobbyTable) {
    PlayToGame();
    Transform* layer = &gc().GAME_CG->transform();
    // New texts are appended to the layer, so the old child count is the index of the first one
    // and before + 1 that of the second.
    const int before = layer->childCount();
    gc().SetScoreText(-1, layer, 0);
    gc().SetScoreText(3, layer, 0);
    ASSERT_EQ(layer->childCount(), before + 2);
    Text* minus = layer->GetChild(before)->gameObject()->GetComponent<Text>();
    Text* plus = layer->GetChild(before + 1)->gameObject()->GetComponent<Text>();
    EXPECT_EQ(minus->text, "-1");
    EXPECT_EQ(minus->color, game.ui->Colors[5].color);
    EXPECT_EQ(plus->text, "+3");
    EXPECT_EQ(plus->color, game.ui->Colors[4].color);
    runner->RunFor(1.1);
    EXPECT_EQ(layer->childCount(), before) << "texts go after ScoreTime";
}

TEST_F(GameFlow, TheLobbyNumbersShowTheStageAndLightItsMarks) {
    GameData::Instance().USER_LEVEL = 17;
    GameData::Instance().USER_CURRENT_LEVEL = 17;
    GameData::Instance().USER_GOLD = 740;
    runner->RunFrames(1);
    gc().USER_DATA_UPDATE();
    EXPECT_EQ(gc().LevelText->text, "Lv. 18");
    runner->RunFor(1.0); // the readout counts up to the sum
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, "740");
    const auto& marks = gc().LevelBarGroups->transform().children();
    ASSERT_EQ(marks.size(), 10u);
    // Level 17 is the eighth stage of its ten (17 % 10 = 7), so marks 0 to 7 carry the first
    // sprite and marks 8 and 9 the second.
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i]->gameObject()->GetComponent<Image>()->sprite, gc().SpriteBars[i <= 7 ? 0 : 1])
            << i;
    }
}

TEST_F(GameFlow, TheLoadingIndicatorCoversTheCastleViewWhileOneShowsAndInvokeStopEndsItTwoSecondsLater) {
    GameObject* lobbyLoading = gc().GameObject_Loading.Get();
    ASSERT_TRUE(lobbyLoading);
    GameObject* castleLoading = scene->CreateGameObject("SimCity_Loading");
    castleLoading->SetActive(false);
    gc().SimCity_Loading = castleLoading;
    GameObject* castleParent = scene->CreateGameObject("SimCityParent");
    GameObject* castleView = scene->CreateGameObject("SimCity", &castleParent->transform());
    gc().ScSimCity[1] = castleView->AddComponent<Behaviour>();
    // Only the parent is switched off; the view's own flag stays on. Loading_Start must therefore
    // go by whether the view is active in the hierarchy, or it would pick the castle indicator
    // here.
    castleParent->SetActive(false);

    gc().Loading_Start();
    EXPECT_TRUE(lobbyLoading->activeSelf());
    EXPECT_FALSE(runner->IsButtonInteractive("PlayButton")) << "the indicator takes the presses";
    gc().InvokeStop();
    runner->RunFor(1.9);
    EXPECT_TRUE(lobbyLoading->activeSelf());
    runner->RunFor(0.2);
    EXPECT_FALSE(lobbyLoading->activeSelf());

    castleParent->SetActive(true);
    gc().Loading_Start();
    EXPECT_TRUE(castleLoading->activeSelf());
    // The choice is exclusive: with the castle view showing, the lobby indicator has to stay off.
    EXPECT_FALSE(lobbyLoading->activeSelf());
    gc().Loading_Stop();
    EXPECT_FALSE(castleLoading->activeSelf());
}

TEST_F(GameFlow, TheUpgradeLockClearsHalfASecondAfterInvokeSetUpgradeOn) {
    gc().isUpgrade = true;
    gc().InvokeSetUpgradeOn();
    // 0.45 s and then 0.55 s in total bracket the half-second delay.
    runner->RunFor(0.45);
    EXPECT_TRUE(gc().isUpgrade);
    runner->RunFor(0.1);
    EXPECT_FALSE(gc().isUpgrade);
}

} // namespace
} // namespace tv
