// The clear sequence of GameController: the tail counted into gold, the exit move, the win animation,
// the game log and the clear pop-up; and the clearing of the course beyond the goal and on the way back
// to the lobby.
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/Obstacles.h"
#include "flow/GameController.h"
#include "lobby/RewardEffector.h"
#include "lobby/UIManager.h"
#include "platform/core/Contract.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "services/SoundManager.h"
#include "services/Tags.h"
#include "snake/SnakeMovement.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"

#include <string_view>
#include <vector>

namespace tv {

namespace {

// The count-down stops at this length, so a snake of 10 parts pays for 6 and one of 4 or fewer
// pays for none.
constexpr size_t kKeptParts = 4;
constexpr float kExitMoveTime = 1.2f;
constexpr float kVictoryDelay = 1.0f;
// Percent at which the watch after a revive clears the course beyond the goal.
constexpr float kWatchPercent = 0.7f;
constexpr float kReviveWatchTime = 3.0f;
// Bar pieces this far below the goal line still go with the course beyond it.
constexpr float kBarMargin = 3.0f;
// The current stage is not raised past this: 198 moves on to 199, and 199 stays.
constexpr int kLastStage = 199;
constexpr std::string_view kGameLogPath = "gamelog";
constexpr float kPopUpTime = 0.45f;
constexpr float kSumCountTime = 1.0f;

void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) {
        t->text = value;
    }
}

// Changes only the label. The callers decide whether USER_GOLD moves with it, and during the
// count-down it does not.
void ShowGold(int gold) {
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(gold);
    }
}

void Play(const char* sound, const char* group) {
    if (SoundManager* s = SoundManager::Instance()) {
        s->Play(sound, group);
    }
}

// Copies the child list before the caller works on it. Destroying a child or handing it to a pool
// may change the parent's list, and a loop by index over the live list could then skip objects.
std::vector<GameObject*> ChildrenOf(Transform& parent) {
    std::vector<GameObject*> out;
    out.reserve(static_cast<size_t>(parent.childCount()));
    for (int i = 0; i < parent.childCount(); ++i) {
        out.push_back(parent.GetChild(i)->gameObject());
    }
    return out;
}

} // namespace

// ---- clear sequence ----

void GameController::CoClearToSnake() {
    // A second call during a running sequence would pop the same tail twice and add the gold
    // twice. The flag is raised before the coroutine starts, because each way out of the coroutine
    // lowers it again.
    if (clearRunning_) {
        return;
    }
    clearRunning_ = true;
    StartCoroutine(ClearToSnake());
}

// Runs the clear in three stages: tail parts turned into gold one by one, the totals booked and
// written to the labels, then the exit move. The snake is looked up again after each wait, since
// it may be gone by then.
Coroutine GameController::ClearToSnake() {
    if (gameState != GameState::GAMECLEAR) {
        clearRunning_ = false;
        co_return;
    }
    GameData& data = GameData::Instance();
    data.GAME_RESULT_GOLD = 0;
    ClearPartCount = 0;
    InputCoinMoney = 0;
    // The balance before any clear gold. OnGameLogFailed puts it back, and SetEnableGameClear
    // subtracts it to find what was really paid.
    goldBeforeClear_ = data.USER_GOLD;

    while (true) {
        SnakeMovement* snake = SM.Get();
        if (!snake || snake->BodyParts.size() <= kKeptParts) {
            break;
        }
        GameObject* last = snake->BodyParts.back();
        GameObject* effect =
            last->transform().childCount() > 0 ? last->transform().GetChild(0)->gameObject() : nullptr;
        if (effect) {
            effect->SetActive(true);
        }
        // The pause is divided by the current length, so the count slows as the tail shrinks: a
        // tenth of FinishEffectTime at 10 parts, a fifth at 5. The loop condition keeps the
        // divisor above kKeptParts, so it cannot be zero.
        co_await WaitForSeconds{FinishEffectTime / static_cast<float>(snake->BodyParts.size())};
        snake = SM.Get();
        if (!snake || snake->BodyParts.empty() || snake->BodyParts.back() != last ||
            gameState != GameState::GAMECLEAR) {
            // The run was left or the course reset under the count-down; nothing is left to count.
            clearRunning_ = false;
            co_return;
        }
        // The effect goes off with the part, so the pooled part comes back without it.
        if (effect) {
            effect->SetActive(false);
        }
        // The part leaves the list before it goes to the pool, so BodyParts does not hold a parked
        // object.
        snake->BodyParts.pop_back();
        Play("finishCount", "MainGame");
        if (RewardEffector* coins = RewardEffector::a()) {
            coins->Play(RewardEffector::Type::GAMECLEAR_COIN, false);
        }
        snake->snakePool.InActiveGameObject(last);
        ++ClearPartCount;
        InputCoinMoney += FoodCoinMoeny;
        // Shows a running total only. USER_GOLD stays untouched until the loop is done, so leaving
        // the run halfway books nothing.
        ShowGold(data.USER_GOLD + InputCoinMoney);
    }

    // Worked example: 6 parts at 5 gold and 2 stars at 10 gold give 30 + 20 = 50. USER_GOLD rises
    // by 50 at once, ahead of the server's answer, and the ad label offers +100.
    const int starGold = StarCoinMoney * STARSCORE;
    data.GAME_RESULT_GOLD += InputCoinMoney;
    data.GAME_RESULT_GOLD += starGold;
    data.USER_GOLD += data.GAME_RESULT_GOLD;
    ShowGold(data.USER_GOLD);
    SetText(ScoreNumberText01, "x" + std::to_string(ClearPartCount));
    SetText(ScoreText01, "+" + std::to_string(InputCoinMoney));
    SetText(ScoreNumberText02, "x" + std::to_string(STARSCORE));
    SetText(ScoreText02, "+" + std::to_string(starGold));
    SetText(SocreSumText, "+" + std::to_string(data.GAME_RESULT_GOLD));
    SetText(AdMoneyText, "+" + std::to_string(2 * data.GAME_RESULT_GOLD));
    Play("finishYoohoo", "MainGame");

    float clock = 0.0f;
    // The snake is moved once per fixed update until the time is up. If it disappears, only the
    // move is cut short and the victory still follows.
    while (clock < kExitMoveTime) {
        co_await WaitForFixedUpdate{};
        SnakeMovement* snake = SM.Get();
        if (!snake) {
            break;
        }
        snake->FinishMove02();
        clock += Time::deltaTime();
    }
    // Returns at once, since the game log is sent later by an Invoke. clearRunning_ therefore
    // drops before the log goes out, and from then on gameLogPending_ and clearLogged_ guard
    // against repeats.
    SetVictory();
    if (SnakeMovement* snake = SM.Get()) {
        if (TextLabel* label = snake->PartsAmountTextMesh.Get()) {
            label->transform().SetParent(&snake->transform());
        }
    }
    clearRunning_ = false;
}

void GameController::SetVictory() {
    if (CanvasGroup* hud = GAME_CG.Get()) {
        if (Animator* animator = hud->gameObject()->GetComponent<Animator>()) {
            animator->SetTrigger("IsWin");
        }
    }
    // The method is found by its name as a string, so renaming SetGameClear means changing this
    // text too.
    Invoke("SetGameClear", kVictoryDelay);
}

void GameController::SetGameClear() {
    gameState = GameState::GAMECLEAR;
    // One log per clear: a second call while it is out, or after it was taken, sends nothing.
    if (gameLogPending_ || clearLogged_) {
        return;
    }
    SendGameLog();
}

void GameController::SendGameLog() {
    GameData& data = GameData::Instance();
    // Kept apart because SetEnableGameClear raises USER_CURRENT_LEVEL. The double reward's log and
    // the error messages still need the stage that was cleared.
    ClearedLevel = data.USER_CURRENT_LEVEL;
    // Raised before the request, so that a reply finds it set. Without an APIManager the failure
    // path lowers it again and opens the pop-up with its failed part.
    gameLogPending_ = true;
    APIManager* api = APIManager::Instance();
    if (!api) {
        Log::Error("GameController: null APIManager!!");
        OnGameLogFailed();
        return;
    }
    // The hook must be in place before the request goes out, or its reply could pass unseen.
    WatchReplies();
    api->APICalls_GaemLog(false);
}

// Hooks onRequest once per APIManager. Without the comparison with watchedApi_, each log or revive
// would wrap the handler again and one reply would be handled several times; a new APIManager gets
// its own hook.
void GameController::WatchReplies() {
    APIManager* api = APIManager::Instance();
    if (!api || watchedApi_.Get() == api) {
        return;
    }
    watchedApi_ = Ref<Behaviour>(api);
    // The reply note comes before the reply is applied; the outcome is read a frame later.
    api->onRequest = [previous = std::move(api->onRequest),
                      self = Ref<GameController>(this)](const APIManager::RequestNote& note) {
        // The handler that was there before still gets each note, including those this controller
        // ignores.
        if (previous) {
            previous(note);
        }
        GameController* gc = self.Get();
        // The handler belongs to the APIManager and may outlive this controller, so it goes
        // through a Ref. Notes of requests not yet done are skipped.
        if (!gc || !note.done) {
            return;
        }
        if (note.path == kGameLogPath && gc->gameLogPending_) {
            gc->Invoke("CheckGameLogReply", 0.0f);
        }
        gc->OnRewardReplyNote(note);
    };
}

// A taken log has called SetEnableGameClear by now, which lowers gameLogPending_. If the flag is
// still up, the reply was no success.
void GameController::CheckGameLogReply() {
    if (gameLogPending_) {
        OnGameLogFailed();
    }
}

// Lowers the pending flag first, since both the retry and the lobby button refuse to act while it
// is up. GAME_RESULT_GOLD is kept, so that a retry can add the same tally again.
void GameController::OnGameLogFailed() {
    gameLogPending_ = false;
    Log::Error("GameController: the game log of stage " + std::to_string(ClearedLevel) + " was not taken!!");
    // The server kept its gold; the display goes back to it.
    GameData::Instance().USER_GOLD = goldBeforeClear_;
    ShowGold(goldBeforeClear_);
    Loading_Stop();
    ShowClearPopUp(false);
}

// Books the tally anew and sends the log again. With 300 gold and a tally of 50, the failure went
// back to 300 and the retry shows 350. The baseline is taken again from the current balance, so a
// further failure returns to exactly that.
void GameController::BtnToRetryGameLog() {
    if (gameState != GameState::GAMECLEAR || gameLogPending_ || clearLogged_) {
        return;
    }
    if (GameObject* failed = TrClearFailed.Get()) {
        failed->SetActive(false);
    }
    GameData& data = GameData::Instance();
    goldBeforeClear_ = data.USER_GOLD;
    data.USER_GOLD += data.GAME_RESULT_GOLD;
    ShowGold(data.USER_GOLD);
    SendGameLog();
}

// Leaving waits until the log is answered, because a reply arriving later would open the clear
// pop-up over the lobby.
void GameController::BtnToClearToLobby() {
    if (gameLogPending_) {
        return;
    }
    // A taken clear already reset the course when its pop-up opened.
    if (!clearLogged_) {
        InitGame();
        if (GameObject* line = TrFinishLine.Get()) {
            line->SetActive(false);
        }
    }
    PrepareSetMenu();
}

// The logged flag picks one of two groups: the normal buttons after a taken log, or the failure
// group with its retry. Both are set on each call, so a retry that succeeds swaps them.
void GameController::ShowClearPopUp(bool logged) {
    EnableCG(GAMECLEAR_CG.Get());
    DisableCG(GAME_CG.Get());
    if (GameObject* clear = TrGAMECLEAR.Get()) {
        // The pop-up pops in when it opens; a retry that fails again leaves it standing.
        if (!clear->activeSelf()) {
            clear->SetActive(true);
            GameObjectExtension::KillTween(clear);
            GameObjectExtension::AddTween(clear, new TweenPop(kPopUpTime));
        }
    }
    if (GameObject* buttons = TrClearButtons.Get()) {
        buttons->SetActive(logged);
    }
    if (GameObject* failed = TrClearFailed.Get()) {
        failed->SetActive(!logged);
    }
}

// The success end of the game log, reached through SceneLinkTargets. It settles the flags first,
// so that CheckGameLogReply finds nothing pending and SetGameClear sends no second log.
void GameController::SetEnableGameClear() {
    gameLogPending_ = false;
    clearLogged_ = true;
    GameData& data = GameData::Instance();
    // The server may pay less than the tally asked for; the sum shows what it paid.
    const int paid = data.USER_GOLD - goldBeforeClear_;
    int sum = data.GAME_RESULT_GOLD;
    // With 300 before and a tally of 50, a balance of 330 means 30 was paid and the sum shows +30.
    // A balance below 300 gives a negative difference, and the tally is then left as it was.
    if (paid >= 0 && paid < data.GAME_RESULT_GOLD) {
        sum = paid;
        SetText(SocreSumText, "+" + std::to_string(paid));
        SetText(AdMoneyText, "+" + std::to_string(2 * paid));
    }
    ShowGold(data.USER_GOLD);
    ShowClearPopUp(true);
    // The pop-up's sum counts up while its coins fly to the clear screen's gold counter.
    if (Text* sumText = SocreSumText.Get()) {
        // Stops a count still running on this label, so that two tweens do not write to the same
        // text.
        GameObjectExtension::KillTween(sumText->gameObject());
        GameObjectExtension::AddTween(sumText->gameObject(),
                                      new TweenText(
                                          0, sum, [](int64_t v) { return "+" + std::to_string(v); },
                                          kSumCountTime, &Tween::easeOutCubic));
    }
    // With nothing paid there are no coins to fly, so the effect is skipped.
    if (RewardEffector* coins = RewardEffector::a(); coins && sum > 0) {
        coins->PlayClearReward(goldBeforeClear_, data.USER_GOLD);
    }
    InitGame();
    if (GameObject* line = TrFinishLine.Get()) {
        line->SetActive(false);
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBGM();
        sound->Play("LobbyBgm", "BGM");
    }
    if (Preferences::GetInt("AlreadyClear", 0) == 0 && data.USER_LEVEL == 100) {
        Log::Info("GameController: the clear tutorial is not part of this build");
    }
    // The raised stage is stored right after, and the pop-up is refreshed only once both are done.
    if (data.USER_CURRENT_LEVEL < kLastStage) {
        ++data.USER_CURRENT_LEVEL;
    }
    Preferences::SetInt("CURRENT_LEVEL", data.USER_CURRENT_LEVEL);
    if (UIManager* ui = UIManager::Instance()) {
        ui->UpdateGameClearPopUp();
    } else {
        Log::Error("GameController: null UIManager!!");
    }
}

// ---- course clean-up ----

void GameController::ClearCourseObjects(bool beyondGoalOnly) {
    float goalY = 0.0f;
    if (beyondGoalOnly) {
        GameObject* line = TrFinishLine.Get();
        TV_FAIL_NULL(line, "null TrFinishLine!!");
        goalY = line->transform().position().y;
    }
    // With the goal at y = 100, a bar piece at 97.5 goes because its limit is 97, while a block at
    // 97.5 stays because its limit is 100. In the full clearing the height does not matter.
    auto beyond = [&](GameObject* o, float margin) {
        return !beyondGoalOnly || o->transform().position().y > goalY - margin;
    };
    BlocksManager* blocks = BM.Get();
    if (blocks) {
        for (GameObject* o : ChildrenOf(blocks->transform())) {
            // Parked pool members stay where the pools keep them.
            if (!o->activeSelf() || !beyond(o, 0.0f)) {
                continue;
            }
            // The tag decides the owner. A pooled object must go back to its own pool, because
            // destroying it would leave the pool with a dead member.
            const std::string& tag = o->tag();
            if (tag == tags::Wall) {
                blocks->WallPool.InActiveGameObject(o);
            } else if (tag == tags::Barrier) {
                blocks->Barrier02Pool.InActiveGameObject(o);
            } else if (tag == tags::Rock) {
                blocks->RockPool.InActiveGameObject(o);
            } else {
                Destroy(o);
            }
        }
        if (GameObject* bars = blocks->TrBarGroups.Get()) {
            for (GameObject* o : ChildrenOf(bars->transform())) {
                if (beyond(o, kBarMargin)) {
                    Destroy(o);
                }
            }
        }
    }
    if (FoodManager* food = FM.Get()) {
        for (GameObject* o : ChildrenOf(food->transform())) {
            if (!o->activeSelf() || !beyond(o, 0.0f)) {
                continue;
            }
            const std::string& tag = o->tag();
            // Unlike the blocks, a child with none of these tags is left alone rather than
            // destroyed.
            GameObjectPool* pool = tag == tags::Food      ? &food->foodPool
                                   : tag == tags::Star    ? &food->starPool
                                   : tag == tags::GodMode ? &food->godModePool
                                   : tag == tags::Fire    ? &food->firePool
                                   : tag == tags::Booster ? &food->boosterPool
                                                          : nullptr;
            if (pool) {
                pool->InActiveGameObject(o);
            }
        }
    }
}

void GameController::DeleteToAllObj() {
    ClearCourseObjects(true);
}

// The way back to the lobby: the course state is reset first, then objects are removed at any
// height, not just beyond the goal.
void GameController::DeleteToMoveMenu() {
    ResetCourse();
    ClearCourseObjects(false);
}

// Checks on each fixed update whether Percent has reached kWatchPercent, and gives up after
// kReviveWatchTime. Lowering IsRemove from elsewhere cancels the watch, and the watch lowers it
// itself before clearing, so the clearing happens once.
Coroutine GameController::CoCheckDeleteObj() {
    float clock = 0.0f;
    while (clock < kReviveWatchTime) {
        co_await WaitForFixedUpdate{};
        if (!IsRemove) {
            co_return;
        }
        if (Percent >= kWatchPercent) {
            IsRemove = false;
            DeleteToAllObj();
            co_return;
        }
        clock += Time::deltaTime();
    }
}

// Pauses or resumes boxes and barriers through their AutoDestroy. Note the inversion: the
// parameter means moving, the field means paused. Inactive children are not filtered out, so they
// take the setting too.
void GameController::EnableToMoveObj(bool isEnable) {
    BlocksManager* blocks = BM.Get();
    if (!blocks) {
        return;
    }
    for (GameObject* o : ChildrenOf(blocks->transform())) {
        const std::string& tag = o->tag();
        if (tag != tags::Box && tag != tags::SimpleBox && tag != tags::Barrier) {
            continue;
        }
        if (AutoDestroy* block = o->GetComponent<AutoDestroy>()) {
            block->isPasued = !isEnable;
        }
    }
}

// Rocks are switched through their own component, so EnableToMoveObj does not reach them and a
// full pause needs both calls.
void GameController::EnableToRock(bool isEnable) {
    BlocksManager* blocks = BM.Get();
    if (!blocks) {
        return;
    }
    for (GameObject* o : ChildrenOf(blocks->transform())) {
        if (o->tag() != tags::Rock) {
            continue;
        }
        if (Rock* rock = o->GetComponent<Rock>()) {
            rock->SetEnabled(isEnable);
        }
    }
}

} // namespace tv
