/*
 * Carries a run from the lobby through stage set-up and play to game over or the clear threshold,
 * by moving a shared game state and switching the matching canvas groups. A start passes through
 * StartRequest, which checks for free time or a ticket; SetInvokePlay then schedules SetGame,
 * which lays out the stage, and MoveToGame opens play 2 s later. During play, Update turns the
 * camera's travel into course progress. Score, progress and flags live in the scene's run state
 * and are bound here by reference, while events raised on that state come back as calls subscribed
 * in Awake. Several steps are timed calls made by name, so they depend on the constructor's
 * registrations.
 */
#include "flow/GameController.h"

#include "field/BGImageManager.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/LevelDesign.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/core/Contract.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "server/GameData.h"
#include "server/LinkDevice.h"
#include "server/ServerLink.h"
#include "services/SoundManager.h"
#include "services/SystemLanguage.h"
#include "services/Tags.h"
#include "snake/CameraMovement.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

// ---- GameController ----

namespace {
// The controller's members are references and cannot be bound later, so a current run state has to
// exist before the constructor's initializer list runs.
RunState& RunStateOfTheSceneBeingBuilt() {
    RunState* run = RunState::Current();
    TV_ASSERT(run != nullptr);
    return *run;
}
} // namespace

// The other references are bound through run, which works because run is declared ahead of them in
// the class. They cannot be rebound, so one controller stays with one run state for its whole
// life.
GameController::GameController()
    : run(RunStateOfTheSceneBeingBuilt()), gameState(run.gameState), playState(run.playState),
      SCORE(run.SCORE), STARSCORE(run.STARSCORE), BESTSCORE(run.BESTSCORE), level(run.level),
      Percent(run.Percent), IsRemove(run.IsRemove), IsREVIVE(run.IsREVIVE), ReviveCount(run.ReviveCount),
      ClearedLevel(run.ClearedLevel), GameStage(run.GameStage) {
    // Invoke looks a method up by string. Each key here must match the text passed to Invoke
    // exactly, so renaming a timed method means changing both places.
    RegisterInvokable("InvokeEnableToPlay", &GameController::InvokeEnableToPlay);
    RegisterInvokable("SetGame", &GameController::SetGame);
    RegisterInvokable("MoveToGame", &GameController::MoveToGame);
    RegisterInvokable("SetMenu", &GameController::SetMenu);
    RegisterInvokable("PrepareSetMenu", &GameController::PrepareSetMenu);
    RegisterInvokable("SetGameClear", &GameController::SetGameClear);
    RegisterInvokable("CheckGameLogReply", &GameController::CheckGameLogReply);
    RegisterInvokable("Loading_Stop", &GameController::Loading_Stop);
    RegisterInvokable("InvokeStop", &GameController::InvokeStop);
    RegisterInvokable("SetUpgradeOn", &GameController::SetUpgradeOn);
    RegisterInvokable("CheckRewardReplies", &GameController::CheckRewardReplies);
}

void GameController::Awake() {
    // The run state was taken from the scene current at construction; it must be this one's.
    TV_ASSERT(&run == &RunState::Of(*this));
    SceneInstance<GameController>::Set(*this);
    gameState = GameState::MENU;
    playState = SetGameState::NONE;
    SCORE = 0;
    STARSCORE = 0;
    // The best score starts from the stored value, or 0 when there is none; InitGame writes it
    // back under the same key.
    BESTSCORE = Preferences::GetInt("BESTSCORE", 0);
    SubscribeToTheRun();
}

// Turns run events into controller calls, so the code that raises them needs no pointer to this
// class. The lambdas capture this and may run only while the controller exists.
void GameController::SubscribeToTheRun() {
    run.OutOfParts.Subscribe(this, [this] { SetGameover(); });
    run.FinishReached.Subscribe(this, [this] { CoClearToSnake(); });
    run.ClearBeyondGoal.Subscribe(this, [this] { DeleteToAllObj(); });
    run.CourseMoves.Subscribe(this, [this](bool isEnable) {
        EnableToMoveObj(isEnable);
        EnableToRock(isEnable);
    });
    run.ScoreShown.Subscribe(this, [this](int score) {
        // Index 0 has no effect while the game HUD shows; outside it, MoveScoreText uses the index
        // to pick a reward point.
        CanvasGroup* hud = GAME_CG.Get();
        SetScoreText(score, hud ? &hud->transform() : nullptr, 0);
    });
    run.Revived.Subscribe(this, [this](bool limitReached) {
        // Out of ad revives: the ad button goes and the gold button takes the middle.
        if (limitReached) {
            if (Button* ad = ReviveButton.Get()) {
                ad->gameObject()->SetActive(false);
            }
            if (Button* gold = GoldButton.Get()) {
                const Vector3 p = gold->transform().localPosition();
                gold->transform().SetLocalPosition({0.0f, p.y, p.z});
            }
        }
        // Started outside the limit check, so each revive gets its clean-up watch, including the
        // one that uses up the ad offer.
        StartCoroutine(CoCheckDeleteObj());
    });
}

// Worked out from the current stage on each call, so there is no cached chapter to refresh when
// USER_CURRENT_LEVEL changes.
int GameController::ChapterIndex() const {
    return LevelDesign::ChapterOf(GameData::Instance().USER_CURRENT_LEVEL, level);
}

// All three fields change together: with alpha alone, a hidden group would still take presses, or
// a visible one would ignore them. A null group is skipped, so callers can pass an unset
// reference.
void GameController::EnableCG(CanvasGroup* group) {
    if (!group) {
        return;
    }
    group->alpha = 1.0f;
    group->interactable = true;
    group->blocksRaycasts = true;
}

void GameController::DisableCG(CanvasGroup* group) {
    if (!group) {
        return;
    }
    // The group's object stays active. The score text methods read GAME_CG's alpha back and treat
    // exactly 1 as "the HUD shows", so a partial fade here would change their result.
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
}

void GameController::Update() {
    const std::string score = std::to_string(SCORE.value());
    if (Text* t = ScoreText.Get()) {
        t->text = score;
    }
    if (Text* t = MenuScoreText.Get()) {
        t->text = score;
    }
    // The best score follows the running score in memory straight away; InitGame is what saves it
    // to preferences.
    if (SCORE > BESTSCORE) {
        BESTSCORE = SCORE;
    }
    if (Text* t = BestScoreText.Get()) {
        t->text = "BEST SCORE : " + std::to_string(BESTSCORE);
    }
    // The comparison is strict: 150 leaves the speed alone and 151 adds 1. speedAdded keeps the
    // step from being added again on each later frame, and InitGame clears it for a restart.
    if (!speedAdded && SCORE > kSpeedStepScore) {
        if (SnakeMovement* snake = SM.Get()) {
            snake->speed += kSpeedStep;
        }
        speedAdded = true;
    }

    switch (gameState.value()) {
    case GameState::MENU:
        // One press deals with one layer: an open web view closes first, then a showing castle
        // view gets its own quit confirmation, and otherwise the lobby's confirmation toggles.
        if (Input::GetBackKeyDown()) {
            if (GameObject* webView = gameObject()->scene().Find("WebViewObject")) {
                webView->SetActive(false);
            } else if ((TrSimCity[0] && TrSimCity[0]->activeInHierarchy()) ||
                       (TrSimCity[1] && TrSimCity[1]->activeInHierarchy())) {
                if (TrSimExitMenu) {
                    TrSimExitMenu->SetActive(true);
                }
            } else if (TrExitMenu) {
                SetExitMenu(!TrExitMenu->activeSelf());
            }
        }
        break;
    case GameState::GAME:
    case GameState::GAMEOVER: {
        Camera* camera = Camera::main();
        // GoalDistance stays 0 until a playable course is placed, and dividing by it would give a
        // meaningless progress value.
        if (!camera || GoalDistance <= 0.0f) {
            break;
        }
        // Percent is a fraction, not a value up to 100. On a course of 50 units, 25 units of
        // camera travel give 0.5, and the clear comes at 51 units, where the fraction reaches
        // 1.02.
        Percent = Vector2::Distance(camera->transform().position().xy(), StartPos) / GoalDistance;
        if (Image* bar = ImageGuageBar.Get()) {
            bar->SetFillAmount(Percent);
        }
        // The new state matches no case of this switch, so progress stops being measured from the
        // next frame and the collider is switched off just once.
        if (Percent >= kClearPercent) {
            gameState = GameState::GAMECLEAR;
            if (SnakeMovement* snake = SM.Get()) {
                snake->OffCircleCollider2D();
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- starting a game ----

bool GameController::StartRequest(SetGameState kind) {
    // playState doubles as the lock against repeated presses. A second request of the same kind is
    // dropped until InvokeEnableToPlay, SetGame or SetMenu puts it back to NONE. The return value
    // is true only when the start was let through.
    if (playState == kind) {
        return false;
    }
    playState = kind;
    const GameData& data = GameData::Instance();
    // Free play is measured in minutes and includes the last one: with TICKET_FREETIME at 30, a
    // start 12 minutes after TICKET_FREE_TIME is free, while one after 31 minutes needs a ticket.
    const double elapsed = MinutesBetween(data.TICKET_FREE_TIME, DateTime::Now());
    const bool freePlay = elapsed <= static_cast<double>(data.TICKET_FREETIME);
    // This only checks that a ticket is there; the count is not lowered here, and the stage does
    // not start until SetInvokePlay is called.
    if (freePlay || data.SkillItemCount(DetailShop_TYPE::TICKET) > 0) {
        if (kind == SetGameState::PLAY_BUTTON) {
            if (Button* button = StartButton.Get()) {
                button->interactable = false;
            }
        }
        if (UIManager* ui = UIManager::Instance()) {
            // SetUserItem takes no argument, so the item type has to be handed over first.
            ui->InputDetailType(static_cast<int>(DetailShop_TYPE::TICKET));
            ui->SetUserItem();
        } else {
            Log::Error("GameController: null UIManager!!");
        }
        return true;
    }
    RefuseStart(kind);
    return false;
}

// A refused start gives up its playState lock through a timer. The play button is free again after
// 1 s; restart and next level go back to the lobby, where PrepareSetMenu runs after 3 s and
// SetMenu 0.1 s later, so their lock ends after about 3.1 s.
void GameController::RefuseStart(SetGameState kind) {
    if (ToastManager* toast = ToastManager::Instance()) {
        toast->Message(IsSystemLanguageKorean() ? "마법 구슬이 부족합니다. 마법구슬을 구매해 보세요!"
                                                : "No Have Bead ! Try to but magic bead !",
                       2.0f);
    }
    UIManager* ui = UIManager::Instance();
    switch (kind) {
    case SetGameState::PLAY_BUTTON:
        Invoke("InvokeEnableToPlay", 1.0f);
        if (ui) {
            ui->InputLobbyMessageType(static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_BEAD));
            ui->UpdateLobbyMessage();
        }
        break;
    case SetGameState::RESTART:
        Invoke("PrepareSetMenu", 3.0f);
        if (ui) {
            ui->InputLobbyMessageType(static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_BEAD));
            ui->UpdateLobbyMessage();
        }
        break;
    case SetGameState::NEXT_LEVEL:
        Invoke("PrepareSetMenu", 3.0f);
        break;
    case SetGameState::NONE:
        break;
    }
}

void GameController::BtnToPlay() {
    StartRequest(SetGameState::PLAY_BUTTON);
}

void GameController::PrepareSetGame() {
    StartRequest(SetGameState::NEXT_LEVEL);
}

void GameController::SetReStart() {
    StartRequest(SetGameState::RESTART);
}

void GameController::InvokeEnableToPlay() {
    playState = SetGameState::NONE;
}

void GameController::SetInvokePlay() {
    // The kind stored by StartRequest decides the path. If SetMenu has already put it back to
    // NONE, a late call starts nothing.
    switch (playState.value()) {
    case SetGameState::PLAY_BUTTON:
        Invoke("SetGame", 1.0f);
        break;
    case SetGameState::NEXT_LEVEL:
        if (BGImageManager* bg = BGIM.Get()) {
            bg->SetInitBGImagePos();
        }
        if (CameraMovement* camera = CM.Get()) {
            // The camera goes back before SetGame because PlaceCourse takes the start of the
            // course from wherever the camera stands.
            camera->SetInitCameraPos();
        }
        Invoke("SetGame", 0.1f);
        break;
    case SetGameState::RESTART:
        // A restart follows a lost run, so the old course is removed and a new body spawned first;
        // SetGame then finds body parts in place and does not build them again.
        InitGame();
        if (BGImageManager* bg = BGIM.Get()) {
            bg->SetInitBGImagePos();
        }
        if (CameraMovement* camera = CM.Get()) {
            camera->SetInitCameraPos();
        }
        Invoke("SetGame", 0.1f);
        // An account still at level 0 gets the tutorial again when it restarts.
        if (GameData::Instance().USER_LEVEL == 0 && UIManager::Instance()) {
            UIManager::Instance()->OnTutorial(1);
        }
        break;
    case SetGameState::NONE:
        break;
    }
}

// ---- stage set-up ----

void GameController::SetGame() {
    GameData& data = GameData::Instance();
    run.stage = data.USER_CURRENT_LEVEL;
    SetExitMenu(false);
    // GAMEREADY matches no case in Update, so neither progress nor the back key is handled while
    // the stage is set up. It lasts until MoveToGame, 2 s later. Clearing playState lets the next
    // start request through.
    gameState = GameState::GAMEREADY;
    playState = SetGameState::NONE;

    const int chapter = ChapterIndex();
    PlaceCourse(chapter);

    if (const LevelDesign* design = LevelDesign::Instance()) {
        run.stageSnakeSpeed = design->ChapterStageUnit(chapter).SnakeSpeed;
    }
    // Raised after the stage index, course and snake speed are set, so subscribers read this
    // stage's values and not the last one's.
    GameStage.Raise();

    // Stage indexes count from 0 and the labels from 1: index 4 shows "5" and "6" here and "Lv. 5"
    // below.
    if (Text* first = TextStage[0].Get()) {
        first->text = std::to_string(data.USER_CURRENT_LEVEL + 1);
    }
    if (Text* second = TextStage[1].Get()) {
        second->text = std::to_string(data.USER_CURRENT_LEVEL + 2);
    }
    if (Text* t = LevelText.Get()) {
        t->text = "Lv. " + std::to_string(data.USER_CURRENT_LEVEL + 1);
    }

    SnakeMovement* snake = SM.Get();
    if (snake) {
        snake->isFinish01 = true;
        // The lobby return leaves no snake until the player-info reply builds one; a run started
        // without that reply builds its own.
        if (snake->BodyParts.empty()) {
            snake->ResetBodyParts();
        }
    }
    ResetRunForStage();
    if (snake) {
        // Undoes the switch-off that Update makes when a run reaches the clear threshold; without
        // it the next stage would start with that collider still off.
        snake->OnCircleCollider2D();
    }

    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBGM();
        sound->PlayBGM();
    }
    UIManager* ui = UIManager::Instance();
    if (ui) {
        ui->UpdateItem();
        ui->SetInitReviveGoldPos();
    }
    // Marks a replay of a stage below the account's level: level 7 playing stage 5 stores 1, and
    // level 7 playing stage 7 stores 0.
    Preferences::SetInt("AlreadyClear", data.USER_LEVEL - data.USER_CURRENT_LEVEL > 0 ? 1 : 0);
    Invoke("MoveToGame", 2.0f);
    if (ui) {
        ui->OnGameLoading();
        ui->OffLobbyMessage();
    }
    data.REVIVE_AD_COUNT = 0;
    data.REVIVE_GAME_COUNT = 0;
    // Memory is owned deterministically here; there is no collector to ask.
}

void GameController::PlaceCourse(int chapter) {
    const GameData& data = GameData::Instance();
    Camera* camera = Camera::main();
    const Vector2 cameraPos = camera ? camera->transform().position().xy() : Vector2{};
    // The course runs straight up from the camera's current position, so start and finish share
    // the same x.
    StartPos = cameraPos;
    // The background changes only on a chapter's first stage: with level at 10, stage 20 sets it
    // and stage 21 keeps it. The zero check protects the remainder from a division by zero.
    if (level != 0 && data.USER_CURRENT_LEVEL % level == 0) {
        if (BGImageManager* bg = BGIM.Get()) {
            bg->SetBGImage(chapter);
        }
    }
    FinishPos = cameraPos;
    if (IsShotDistance) {
        GoalDistance = kShotDistance;
    } else if (LevelDesign::Instance()) {
        GoalDistance = LevelDesign::Instance()->ChapterStageUnit(chapter).Distance;
    } else {
        Log::Error("GameController: null LevelDesign!!");
        GoalDistance = 0.0f;
    }
    // Written as a negated test so that NaN fails it too. NaN, infinite and negative lengths all
    // become 0; an infinite one would otherwise keep the loop below from ending, and at 0 Update
    // measures no progress.
    if (!(GoalDistance > 0.0f) || !std::isfinite(GoalDistance)) {
        Log::Error("GameController: course length " + std::to_string(GoalDistance) + " is not playable!!");
        GoalDistance = std::isfinite(GoalDistance) ? std::max(GoalDistance, 0.0f) : 0.0f;
    }
    // Stops at the first 0.1 step that reaches the length, so 12.34 puts the line about 12.4 away.
    // Progress is still divided by GoalDistance, not by this rounded distance.
    while (Vector2::Distance(StartPos, FinishPos) < GoalDistance) {
        FinishPos.y += kGoalStep;
    }
    if (GameObject* line = TrFinishLine.Get()) {
        line->SetActive(true);
        // God mode switches off whatever box it passes, the goal's trigger included; each stage
        // starts with the goal able to end the run.
        std::vector<Collider2D*> goalBoxes;
        line->GetComponentsInChildren(goalBoxes, true);
        for (Collider2D* box : goalBoxes) {
            box->SetEnabled(true);
        }
        line->transform().SetPosition({FinishPos.x, FinishPos.y, line->transform().position().z});
    }
    if (GameObject* trigger = TrDeleteObj.Get()) {
        // With the finish at y 60 the trigger stands at y 49, so it is met before the goal. The
        // object keeps its own z.
        trigger->transform().SetPosition(
            {FinishPos.x, FinishPos.y - kDeleteObjOffset, trigger->transform().position().z});
    }
}

// Runs on each stage start, next levels included, so score and stars do not carry over from one
// stage to the next.
void GameController::ResetRunForStage() {
    if (FoodManager* food = FM.Get()) {
        food->starCount = 0;
    }
    ReviveCount = 0;
    SCORE = 0;
    STARSCORE = 0;
    if (Button* ad = AdButton.Get()) {
        ad->interactable = true;
    }
    // Arms the clean-up beyond the goal again, which is meant to run once per run.
    IsRemove = true;
    IsREVIVE = true;
    clearLogged_ = false;
    gameLogPending_ = false;
    bIsRewardAd = false;
    // The Revived handler hides this button when the ad limit is reached, so a new run has to
    // bring it back.
    if (Button* revive = ReviveButton.Get(); revive && !revive->gameObject()->activeSelf()) {
        revive->gameObject()->SetActive(true);
    }
}

void GameController::MoveToGame() {
    // From here Update measures progress. Of the four groups handled below, only the game HUD is
    // left on.
    gameState = GameState::GAME;
    EnableCG(GAME_CG.Get());
    DisableCG(MENU_CG.Get());
    DisableCG(GAMEOVER_CG.Get());
    DisableCG(GAMECLEAR_CG.Get());
    Loading_Stop();
    if (GameObject* clear = TrGAMECLEAR.Get()) {
        clear->SetActive(false);
    }
}

void GameController::SetGameover() {
    // The course is left standing because a revive continues the same run; it is cleared later, by
    // InitGame on a restart or by DeleteToMoveMenu on the way to the lobby.
    gameState = GameState::GAMEOVER;
    EnableCG(GAMEOVER_CG.Get());
    DisableCG(GAME_CG.Get());
    if (UIManager* ui = UIManager::Instance()) {
        ui->UpdateReviveCostText();
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("death", "MainGame");
    }
}

// ---- floating score texts ----

void GameController::SetScoreText(int score, Transform* parent, int index) {
    GameObject* source = ScoreTextObj.Get();
    TV_FAIL_NULL(source, "null ScoreTextObj!!");
    GameObject* copy = gameObject()->scene().Instantiate(*source, parent);
    // ScoreSize multiplies the template's own scale, so 1 keeps the template's size.
    copy->transform().SetLocalScale(copy->transform().localScale() * ScoreSize);
    Text* text = copy->GetComponent<Text>();
    TV_FAIL_NULL(text, "null ScoreText on the score template!!");
    const UIManager* ui = UIManager::Instance();
    // A missing UIManager or a colour list that is too short gives white instead of an
    // out-of-range read.
    auto colour = [ui](size_t entry) {
        return ui && entry < ui->Colors.size() ? ui->Colors[entry].color : Color::White();
    };
    const CanvasGroup* hud = GAME_CG.Get();
    const bool hudShows = hud && hud->alpha == 1.0f;
    // Gains get a plus sign and other values do not: 3 shows "+3" and 0 shows "0". Gains use
    // colour entry 4 over the game HUD and 6 elsewhere.
    if (score <= 0) {
        text->text = std::to_string(score);
        text->color = colour(5);
    } else {
        text->text = "+" + std::to_string(score);
        text->color = colour(hudShows ? 4 : 6);
    }
    StartCoroutine(MoveScoreText(Ref<Text>(text), true, index));
}

// Places the text once, at the snake's head during play or at a reward point outside it, then lets
// it rise until ScoreTime has passed. A missing head, camera or reward point leaves it where its
// parent put it.
Coroutine GameController::MoveScoreText(Ref<Text> text, bool destroy, int index) {
    if (Text* t = text.Get()) {
        const CanvasGroup* hud = GAME_CG.Get();
        const bool hudShows = hud && hud->alpha == 1.0f;
        Transform& node = t->transform();
        if (hudShows) {
            SnakeMovement* snake = SM.Get();
            GameObject* head = snake ? snake->head() : nullptr;
            Camera* camera = Camera::main();
            if (head && camera) {
                const Vector3 screen = camera->WorldToScreenPoint(head->transform().position());
                node.SetPosition({screen.x, screen.y, node.position().z});
            }
        } else if (const UIManager* ui = UIManager::Instance();
                   ui && index >= 0 && static_cast<size_t>(index) < ui->TrSimCoinEffect.size() &&
                   ui->TrSimCoinEffect[static_cast<size_t>(index)]) {
            node.SetPosition(ui->TrSimCoinEffect[static_cast<size_t>(index)]->transform().position());
        }
        Vector3 p = node.localPosition();
        node.SetLocalPosition({p.x, p.y + (hudShows ? 120.0f : 60.0f), p.z});
    }
    float clock = 0.0f;
    while (true) {
        co_await WaitForFixedUpdate{};
        // The text is looked up again after each wait because its object may have been destroyed
        // in the meantime; the coroutine then ends quietly.
        Text* t = text.Get();
        if (!t) {
            co_return;
        }
        Vector3 p = t->transform().localPosition();
        t->transform().SetLocalPosition({p.x, p.y + 3.0f, p.z});
        clock += Time::deltaTime();
        // A text that goes away fades over the second half of its time instead of vanishing.
        if (destroy && ScoreTime > 0.0f) {
            // With ScoreTime at 1, alpha is held at 1 up to 0.5 s, is 0.5 at 0.75 s and 0 at 1 s.
            // The check above keeps a ScoreTime of 0 out of the division.
            t->color.a = std::clamp(2.0f * (1.0f - clock / ScoreTime), 0.0f, 1.0f);
        }
        if (clock >= ScoreTime) {
            if (destroy) {
                Destroy(t->gameObject());
            }
            co_return;
        }
    }
}

// ---- course reset ----

void GameController::ResetCourse() {
    Scene& scene = gameObject()->scene();
    std::vector<GameObject*> found;
    scene.FindGameObjectsWithTag(tags::Box, found);
    for (GameObject* o : found) {
        Destroy(o);
    }
    BlocksManager* blocks = BM.Get();
    FoodManager* food = FM.Get();
    // Pooled objects are handed back for reuse instead of being destroyed. When the owning manager
    // is missing the pool is null and the objects stay as they are.
    auto park = [&](std::string_view tag, GameObjectPool* pool) {
        scene.FindGameObjectsWithTag(tag, found);
        for (GameObject* o : found) {
            if (pool) {
                pool->InActiveGameObject(o);
            }
        }
    };
    if (SnakeMovement* snake = SM.Get()) {
        // The list goes with its parts, so no parked part is left in it as a head nobody sees.
        snake->ParkBodyParts();
        // Picks up objects with the snake tag that were not in the body list parked just before.
        park("Snake", &snake->snakePool);
    }
    for (std::string_view tag : {tags::SimpleBox, tags::Bar}) {
        scene.FindGameObjectsWithTag(tag, found);
        for (GameObject* o : found) {
            Destroy(o);
        }
    }
    park(tags::Barrier, blocks ? &blocks->Barrier02Pool : nullptr);
    park(tags::Rock, blocks ? &blocks->RockPool : nullptr);
    park(tags::Wall, blocks ? &blocks->WallPool : nullptr);
    park(tags::Booster, food ? &food->boosterPool : nullptr);
    park(tags::Fire, food ? &food->firePool : nullptr);
}

void GameController::InitGame() {
    ResetCourse();
    if (SnakeMovement* snake = SM.Get()) {
        // The list is emptied before spawning so that it holds only the new run's parts.
        snake->BodyParts.clear();
        snake->SpawnBodyParts();
    }
    if (BlocksManager* blocks = BM.Get()) {
        blocks->SetPreviousSnakePosAfterGameover();
    }
    speedAdded = false;
    Preferences::SetInt("BESTSCORE", BESTSCORE);
    if (BlocksManager* blocks = BM.Get()) {
        blocks->SimpleBoxPositions.clear();
    }
}

// ---- lobby and clear ----

void GameController::SetMenu() {
    DebugText += "\nSetMenu";
    gameState = GameState::MENU;
    playState = SetGameState::NONE;
    EnableCG(MENU_CG.Get());
    DisableCG(GAME_CG.Get());
    DisableCG(GAMEOVER_CG.Get());
    DisableCG(GAMECLEAR_CG.Get());
    if (GameObject* clear = TrGAMECLEAR.Get()) {
        clear->SetActive(false);
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBGM();
        sound->PlayBGM();
    }
    const bool signedIn = GameData::Instance().GOOGLE_PLAY;
    DebugText += std::string("\nGameData.Instance.GOOGLE_PLAY = ") + (signedIn ? "True" : "False");
    // The play button needs both the sign-in and a read account. On the first lobby entry the
    // reply may still be on its way, in which case SetAccountRead opens the button; on later
    // entries this branch does.
    if (signedIn) {
        if (ServerLink* link = ServerLink::Instance()) {
            link->SendMenuRequests();
        }
        if (Button* start = StartButton.Get(); start && AccountRead) {
            start->interactable = true;
        }
    }
    DeleteToMoveMenu();
    UIManager* ui = UIManager::Instance();
    if (ui && Preferences::GetInt(GameData::NEED_GOLD_SIMCITY, 0) == 4) {
        ui->InputLobbyMessageType(static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_GOLD_MYCASTLE));
    }
    if (ui) {
        ui->UpdateLobbyMessage();
    }
}

// The other half of the check in SetMenu. Outside the lobby it only records the flag, and the next
// SetMenu opens the button.
void GameController::SetAccountRead() {
    AccountRead = true;
    if (gameState == GameState::MENU && GameData::Instance().GOOGLE_PLAY) {
        if (Button* start = StartButton.Get()) {
            start->interactable = true;
        }
    }
}

void GameController::SetExitMenu(bool open) {
    if (GameObject* menu = TrExitMenu.Get()) {
        // Closing works in any state, while opening takes effect only in the lobby, so the
        // confirmation cannot appear over a run.
        menu->SetActive(open && gameState == GameState::MENU);
    }
}

void GameController::BtnToGameExit() {
    if (ServerLink* link = ServerLink::Instance()) {
        link->BtnToGameExit();
    } else {
        Log::Info("ApplicationQuit");
        link_device::Quit();
    }
}

void GameController::PrepareSetMenu() {
    if (BGImageManager* bg = BGIM.Get()) {
        bg->SetInitBGImagePos();
    }
    if (CameraMovement* camera = CM.Get()) {
        camera->SetInitCameraPos();
    }
    // The camera and background are put back first, and the lobby is entered 0.1 s later.
    Invoke("SetMenu", 0.1f);
}

void GameController::USER_DATA_UPDATE() {
    const GameData& data = GameData::Instance();
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(data.USER_GOLD);
        // Settles the stage the next game plays from the stored choice and the account's level.
        ui->SetStoryBtnText();
        ui->SetLobbyBGImage();
    }
    // The label, background and level bar all read USER_CURRENT_LEVEL, so they must come after
    // SetStoryBtnText has settled it.
    if (Text* t = LevelText.Get()) {
        t->text = "Lv. " + std::to_string(data.USER_CURRENT_LEVEL + 1);
    }
    if (BGImageManager* bg = BGIM.Get()) {
        bg->SetBGImage(ChapterIndex());
    }
    SetLevelBar();
}

void GameController::SetLevelBar() {
    GameObject* bars = LevelBarGroups.Get();
    if (!bars) {
        return;
    }
    // Position within the chapter, counted from 0: if a chapter had 10 stages, stage 12 would give
    // 2, and the first three marks would get SpriteBars[0]. Children without an Image still take
    // up a position in the count.
    const int done = GameData::Instance().USER_CURRENT_LEVEL % LevelDesign::kStagesPerChapter;
    int i = 0;
    for (Transform* child : bars->transform().children()) {
        if (Image* mark = child->gameObject()->GetComponent<Image>()) {
            mark->sprite = SpriteBars[i <= done ? 0 : 1];
        }
        ++i;
    }
}

bool GameController::CastleViewShowing() const {
    for (const Ref<Behaviour>& view : ScSimCity) {
        if (const Behaviour* b = view.Get()) {
            // The parent's activity decides whether a view shows; a view without a parent is
            // judged by its own object.
            const Transform* parent = b->transform().parent();
            const GameObject* holder = parent ? parent->gameObject() : b->gameObject();
            if (holder && holder->activeInHierarchy()) {
                return true;
            }
        }
    }
    return false;
}

void GameController::Loading_Start() {
    // The indicator is chosen at the moment of the call, and an unset one is skipped.
    if (GameObject* loading = CastleViewShowing() ? SimCity_Loading.Get() : GameObject_Loading.Get()) {
        loading->SetActive(true);
    }
}

void GameController::Loading_Stop() {
    if (GameObject* loading = CastleViewShowing() ? SimCity_Loading.Get() : GameObject_Loading.Get()) {
        loading->SetActive(false);
    }
}

void GameController::InvokeStop() {
    Invoke("Loading_Stop", 2.0f);
}

void GameController::SetUpgradeOn() {
    // The flag works as a lock: false lets the castle's build button be used again.
    isUpgrade = false;
}

void GameController::InvokeSetUpgradeOn() {
    Invoke("SetUpgradeOn", 0.5f);
}

} // namespace tv
