// The game flow: the game state machine, the per-frame play loop, stage set-up and game over.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "server/APIManager.h"
#include "services/AdType.h"
#include "services/RunState.h"

#include <functional>
#include <string>
#include <vector>

namespace tv {

class SnakeMovement;
class BlocksManager;
class BGImageManager;
class FoodManager;
class CanvasGroup;
class Text;
class Image;
class Button;
class CameraMovement;

class GameController : public Behaviour {
public:
    // Percent of the course at which the run counts as cleared.
    static constexpr float kClearPercent = 1.02f;
    static constexpr float kGoalStep = 0.1f;
    // The clearing trigger stands this far before the goal.
    static constexpr float kDeleteObjOffset = 11.0f;
    static constexpr float kShotDistance = 10.0f;
    static constexpr int kSpeedStepScore = 150;
    static constexpr float kSpeedStep = 1.0f;

    // The scene's GameController, or null.
    static GameController* Instance() { return SceneInstance<GameController>::Get(); }

    // Built in a scene (the current one), whose run state it drives.
    GameController();
    GameController(const GameController&) = default;
    ~GameController() override = default;

    void Awake() override;
    void Update() override;

    // Start requests of the lobby's play button, the clear pop-up's next stage and the game-over
    // pop-up's play again.
    void BtnToPlay();
    void PrepareSetGame();
    void SetReStart();
    // Carries out the accepted start once the bead request succeeded.
    void SetInvokePlay();
    void InvokeEnableToPlay();
    void SetGame();
    void MoveToGame();
    void SetGameover();
    // A floating score text under parent; index picks the castle reward point outside the game.
    void SetScoreText(int score, Transform* parent, int index);
    // Resets the course and the snake for a new run.
    void InitGame();
    static void EnableCG(CanvasGroup* group);
    static void DisableCG(CanvasGroup* group);

    // Entering the lobby and going back to it. Once the player is signed in, each entry asks the
    // server for the lobby's data.
    void SetMenu();
    void PrepareSetMenu();
    // The player-info reply has been read: the play button takes presses from now on. Until then
    // the lobby shows no account and play stays shut.
    void SetAccountRead();
    bool AccountRead = false;
    // The quit confirmation over the lobby: the back key opens it and, pressed again, closes it.
    void SetExitMenu(bool open);
    // Ends the app (the quit confirmation's confirm button).
    void BtnToGameExit();
    // The lobby's numbers: gold, stage and the stage marks of the chapter.
    void USER_DATA_UPDATE();
    void SetLevelBar();
    // The loading indicator over the lobby, or over the castle view while one shows.
    void Loading_Start();
    void Loading_Stop();
    // Loading_Stop 2 s later.
    void InvokeStop();
    // The castle's build button is locked by isUpgrade until SetUpgradeOn, 0.5 s after InvokeSetUpgradeOn.
    void SetUpgradeOn();
    void InvokeSetUpgradeOn();
    // Starts the clear sequence once the head reached the finish point: the tail is counted into
    // gold, the snake leaves, the win animation plays and the game log goes to the server.
    void CoClearToSnake();
    void SetVictory();
    // State GAMECLEAR and the game log of a normal clear (sent once per clear).
    void SetGameClear();
    // The game log was taken: the clear pop-up opens and the stage advances.
    void SetEnableGameClear();
    // The game log failed: the pop-up offers a retry and the way back to the lobby, and the gold the
    // server did not pay is taken back off the display.
    void OnGameLogFailed();
    void BtnToRetryGameLog();
    void BtnToClearToLobby();
    // Removes everything beyond the goal line (once per run; the caller clears IsRemove).
    void DeleteToAllObj();
    // The revive watch: for 3 s, clears beyond the goal once the run passes 70 % while IsRemove holds.
    Coroutine CoCheckDeleteObj();
    // Removes the whole course on the way back to the lobby.
    void DeleteToMoveMenu();
    // Freeze (false) or release (true) the numbered blocks and barriers, and the rocks.
    void EnableToMoveObj(bool isEnable);
    void EnableToRock(bool isEnable);
    // Timed call the frame after the game log's reply was handled.
    void CheckGameLogReply();
    bool GameLogPending() const { return gameLogPending_; }

    int ChapterIndex() const;

    // Revive, results and rewards (GameController_Revive.cpp).
    // The game-over pop-up's revive for gold; one request at a time.
    void BtnToReviveWithGold();
    // Every rewarded ad of the game goes through here: refused by the device-side limits, or fetched and
    // shown, one at a time.
    void BtnToRewardAd(AD_TYPE type);
    // The ad's outcome: a watched ad is reported to the server, whose reply pays; nothing else pays.
    void AdEndFunction(AD_TYPE type);
    // Revives the lost run, paid with gold or with an ad; only while a game over waits for it.
    void SetREVIVE(bool isGold);
    // Doubles this clear's gold (once per clear) and logs the double reward.
    void SetDoubleReward();
    // The server took the double reward's game log.
    void OnDoubleRewardLogged();
    // Timed call the frame after a revive or double-reward reply was handled.
    void CheckRewardReplies();
    // A rewarded ad is being fetched or shown.
    bool bIsSendAd = false;

    // The run's shared values and events, kept in the scene's run state so the subsystems read
    // them without the controller.
    RunState& run;
    Watched<GameState>& gameState;
    Watched<SetGameState>& playState;
    Watched<int>& SCORE;
    int& STARSCORE;
    int& BESTSCORE;
    int& level;
    float& Percent;
    bool& IsRemove;
    bool& IsREVIVE;
    int& ReviveCount;
    // The stage index the last clear was logged for.
    int& ClearedLevel;
    GameEvent& GameStage;
    Ref<SnakeMovement> SM;
    Ref<BlocksManager> BM;
    Ref<BGImageManager> BGIM;
    Ref<FoodManager> FM;
    Ref<CameraMovement> CM;
    Ref<CanvasGroup> MENU_CG;
    Ref<CanvasGroup> GAME_CG;
    Ref<CanvasGroup> GAMEOVER_CG;
    Ref<CanvasGroup> GAMECLEAR_CG;
    Ref<CanvasGroup> SKIN_SHOP_CG;
    Ref<CanvasGroup> LUCKY_WHEEL_CG;
    Ref<Text> ScoreText;
    Ref<Text> MenuScoreText;
    Ref<Text> BestScoreText;
    Ref<Text> LevelText;
    Ref<Text> TextStage[2];
    Ref<Image> ImageGuageBar;
    Ref<GameObject> LevelBarGroups;
    std::string SpriteBars[2];
    Ref<GameObject> ScoreTextObj;
    float ScoreSize = 1.0f;
    float ScoreTime = 1.0f;
    Ref<GameObject> TrFinishLine;
    Ref<GameObject> TrDeleteObj;
    Ref<GameObject> TrGAMECLEAR;
    Ref<GameObject> TrFinishMovePos;
    Ref<GameObject> GameObject_Loading;
    Ref<GameObject> SimCity_Loading;
    // The two castle views; a view whose parent object is active is showing.
    Ref<Behaviour> ScSimCity[2];
    // The first player-info reply since the app started has arrived.
    bool FirstMyInfoDone = false;
    bool isUpgrade = false;
    // Trace lines of the start-up, for the on-screen debug label.
    std::string DebugText;
    bool IsShotDistance = false;
    Vector2 StartPos{};
    Vector2 FinishPos{};
    float GoalDistance = 0.0f;
    bool speedAdded = false;
    Ref<Button> AdButton;
    Ref<Button> ReviveButton;
    Ref<Button> GoldButton;
    Ref<Button> StartButton;
    Ref<GameObject> TrExitMenu;
    Ref<GameObject> TrSimExitMenu;
    // The two castle views; the back key opens the castle's quit confirmation while one shows.
    Ref<GameObject> TrSimCity[2];
    bool bIsRewardAd = false;

    // The clear sequence: total count-down time, gold per counted tail part and per star.
    float FinishEffectTime = 1.5f;
    int FoodCoinMoeny = 10;
    int StarCoinMoney = 5;
    int InputCoinMoney = 0;
    // Tail parts counted in the last clear.
    int ClearPartCount = 0;
    // The clear pop-up's tally lines.
    Ref<Text> ScoreNumberText01;
    Ref<Text> ScoreText01;
    Ref<Text> ScoreNumberText02;
    Ref<Text> ScoreText02;
    Ref<Text> SocreSumText;
    Ref<Text> AdMoneyText;
    // The pop-up's buttons after a logged clear, and the retry group after a failed log.
    Ref<GameObject> TrClearButtons;
    Ref<GameObject> TrClearFailed;

private:
    // The controller's side of the run's events: game over, the clear, the clean-up beyond the
    // goal, floating scores and revives.
    void SubscribeToTheRun();
    bool CastleViewShowing() const;
    // SetGame's parts: the course's start, goal line and clearing trigger for the stage's length
    // (and the chapter's background), then the run's counters and offers back to a fresh start.
    void PlaceCourse(int chapter);
    void ResetRunForStage();
    bool StartRequest(SetGameState kind);
    void RefuseStart(SetGameState kind);
    Coroutine MoveScoreText(Ref<Text> text, bool destroy, int index);
    void ResetCourse();
    Coroutine ClearToSnake();
    void SendGameLog();
    // Watches the request layer's reply notes for the replies the flow waits on.
    void WatchReplies();
    void OnRewardReplyNote(const APIManager::RequestNote& note);
    // Clears the course containers; beyond the goal only, or everything.
    void ClearCourseObjects(bool beyondGoalOnly);
    void ShowClearPopUp(bool logged);

    bool reviveGoldPending_ = false;
    bool doubleLogPending_ = false;
    bool doubleLogAnswered_ = false;
    int goldBeforeDouble_ = 0;
    bool clearRunning_ = false;
    bool gameLogPending_ = false;
    // The server took this run's clear; set up again by SetGame.
    bool clearLogged_ = false;
    int goldBeforeClear_ = 0;
    Ref<Behaviour> watchedApi_;
};

} // namespace tv
