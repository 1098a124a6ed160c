/*
 * Passes calls from the request layer on to the GameController, SnakeMovement, UIManager or
 * ToastManager. The manager is looked up on each call and no pointer is kept, so one that is gone
 * is simply skipped. Some methods then fall back to the base LinkTargets or to a smaller update,
 * while others do nothing. Two of the calls also settle the flow's waiting requests:
 * SetEnableGameClear for the game log and UI_SetDoubleReward for the doubled one. They must arrive
 * before the flow's delayed check, which otherwise takes the request as failed and puts the old
 * gold back.
 */
#include "flow/SceneLinkTargets.h"

#include "flow/GameController.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

namespace tv {

namespace {
// May be null, so each caller tests the result before using it.
GameController* Flow() {
    return GameController::Instance();
}
SnakeMovement* Snake() {
    return SnakeMovement::Instance();
}
} // namespace

void SceneLinkTargets::Loading_Start() {
    if (GameController* flow = Flow()) {
        flow->Loading_Start();
    }
}

void SceneLinkTargets::Loading_Stop() {
    if (GameController* flow = Flow()) {
        flow->Loading_Stop();
    }
}

void SceneLinkTargets::InvokeStop() {
    if (GameController* flow = Flow()) {
        flow->InvokeStop();
    }
}

// Without a game flow there is still a gold label to keep right, so that part of the update is
// done directly.
void SceneLinkTargets::USER_DATA_UPDATE() {
    if (GameController* flow = Flow()) {
        flow->USER_DATA_UPDATE();
    } else if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(GameData::Instance().USER_GOLD);
    }
}

void SceneLinkTargets::SetInvokePlay() {
    if (GameController* flow = Flow()) {
        flow->SetInvokePlay();
    }
}

// The layer comes as a name, and only GAME_CG is understood. Any other name drops the call, as
// does a flow without that layer.
void SceneLinkTargets::SetScoreText(int score, std::string_view over, int index) {
    GameController* flow = Flow();
    if (!flow || over != "GAME_CG") {
        return;
    }
    if (CanvasGroup* layer = flow->GAME_CG.Get()) {
        flow->SetScoreText(score, &layer->transform(), index);
    }
}

// Reports the game log as taken. The flow ignores no repeat here: each call raises the stage again
// below the last one, so call it once per clear.
void SceneLinkTargets::SetEnableGameClear() {
    if (GameController* flow = Flow()) {
        flow->SetEnableGameClear();
    }
}

// The flag is set before the delayed call is started, so that call already finds it.
void SceneLinkTargets::BlockUpgradeButton() {
    if (GameController* flow = Flow()) {
        flow->isUpgrade = true;
        flow->InvokeSetUpgradeOn();
    }
}

// The flow's flag wins while a flow exists; otherwise the base class answers from its own copy.
bool SceneLinkTargets::FirstMyInfoDone() const {
    const GameController* flow = Flow();
    return flow ? flow->FirstMyInfoDone : LinkTargets::FirstMyInfoDone();
}

// Writes both copies, so the answer stays the same when the flow goes away.
void SceneLinkTargets::SetFirstMyInfoDone(bool done) {
    if (GameController* flow = Flow()) {
        flow->FirstMyInfoDone = done;
    }
    LinkTargets::SetFirstMyInfoDone(done);
}

// Lets the player try again after a refused start. The start button is unlocked here only when
// GOOGLE_PLAY is set.
void SceneLinkTargets::PlayRequestFailed() {
    if (GameController* flow = Flow()) {
        flow->InvokeEnableToPlay();
        if (GameData::Instance().GOOGLE_PLAY) {
            if (Button* start = flow->StartButton.Get()) {
                start->interactable = true;
            }
        }
    }
}

void SceneLinkTargets::AppendDebugText(std::string_view text) {
    if (GameController* flow = Flow()) {
        flow->DebugText += text;
    }
}

// Only stores the number; the parts themselves are made by SpawnBodyParts.
void SceneLinkTargets::SetInitialAmount(int amount) {
    if (SnakeMovement* snake = Snake()) {
        snake->initialAmount = amount;
    }
}

void SceneLinkTargets::SpawnBodyParts() {
    if (SnakeMovement* snake = Snake()) {
        snake->SpawnBodyParts();
    }
}

void SceneLinkTargets::ResetBodyParts() {
    if (SnakeMovement* snake = Snake()) {
        snake->ResetBodyParts();
    }
}

void SceneLinkTargets::SetSpeed() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetSpeed();
    }
}

void SceneLinkTargets::SetOffIsPowerUpSpeed() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetOffIsPowerUpSpeed();
    }
}

void SceneLinkTargets::SetFireBall() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetFireBall();
    }
}

void SceneLinkTargets::AddBodyPart() {
    if (SnakeMovement* snake = Snake()) {
        snake->AddBodyPart();
    }
}

void SceneLinkTargets::SetJump() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetJump();
    }
}

void SceneLinkTargets::UpdateItem() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->UpdateItem();
    }
}

// The flow checks the state itself and revives nothing outside a game over. The flag matters
// there: ReviveCount goes up only for a revive not paid with gold.
void SceneLinkTargets::SetREVIVE(bool paidWithGold) {
    if (GameController* flow = Flow()) {
        flow->SetREVIVE(paidWithGold);
    }
}

// Adds the doubled gold to the display and sends a second game log. UI_SetDoubleReward closes that
// request.
void SceneLinkTargets::SetDoubleReward() {
    if (GameController* flow = Flow()) {
        flow->SetDoubleReward();
    }
}

// The flow comes first and does not depend on the UI: it lowers doubleLogPending_, without which
// CheckRewardReplies would take the doubled gold back.
void SceneLinkTargets::UI_SetDoubleReward() {
    if (GameController* flow = Flow()) {
        flow->OnDoubleRewardLogged();
    }
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetDoubleReward();
    }
}

void SceneLinkTargets::InputLobbyMessageType(int type) {
    if (UIManager* ui = UIManager::Instance()) {
        ui->InputLobbyMessageType(type);
    }
}

void SceneLinkTargets::SetGoldMoneyText(int gold) {
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(gold);
    }
}

// Without a ToastManager the text still goes to the base class instead of being dropped.
void SceneLinkTargets::Message(const std::string& text, float seconds) {
    if (ToastManager* toast = ToastManager::Instance()) {
        toast->Message(text, seconds);
    } else {
        LinkTargets::Message(text, seconds);
    }
}

void SceneLinkTargets::SimMessage(const std::string& text, float seconds) {
    if (ToastManager* toast = ToastManager::Instance()) {
        toast->SimMessage(text, seconds);
    } else {
        LinkTargets::SimMessage(text, seconds);
    }
}

void SceneLinkTargets::SetAccountRead() {
    if (GameController* flow = Flow()) {
        flow->SetAccountRead();
    }
}

void SceneLinkTargets::SetSeverCheckPopUp() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetSeverCheckPopUp();
    } else {
        LinkTargets::SetSeverCheckPopUp();
    }
}

void SceneLinkTargets::PausedGamePlay(bool isEnable) {
    if (UIManager* ui = UIManager::Instance()) {
        ui->PausedGamePlay(isEnable);
    }
}

// The result tells the caller whether there was a flow to open the menu, not whether the menu is
// showing.
bool SceneLinkTargets::SetMenu() {
    GameController* flow = Flow();
    if (!flow) {
        return false;
    }
    flow->SetMenu();
    return true;
}

// Without a UIManager there is no skin list to search, so every skin counts as unknown.
bool SceneLinkTargets::IsKnownSkin(int skin) const {
    const UIManager* ui = UIManager::Instance();
    return ui && ui->FindSkin(skin);
}

} // namespace tv
