/*
 * Passes requests from reply handling on to the scene's managers. A manager is looked up at the
 * moment of the call and tested for null, so a call made while it is missing is dropped or, in
 * some methods, answered with a fallback such as a log line. No manager pointer is stored; the
 * only state here is a copy of the first-info flag. Empty bodies and fixed return values are
 * defaults that a subclass can override.
 */
#include "server/LinkTargets.h"

#include "flow/GameController.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/LinkDevice.h"
#include "services/LocalizeManager.h"
#include "services/SoundManager.h"
#include "services/SystemLanguage.h"
#include "snake/SnakeMovement.h"

namespace tv {

namespace {
GameController* Flow() {
    return GameController::Instance;
}
// Null both when there is no controller and when the controller has no snake attached, so callers
// need one test.
SnakeMovement* Snake() {
    return GameController::Instance ? GameController::Instance->SM.Get() : nullptr;
}
} // namespace

void LinkTargets::Loading_Start() {
    if (GameController* flow = Flow()) {
        flow->Loading_Start();
    }
}

void LinkTargets::Loading_Stop() {
    if (GameController* flow = Flow()) {
        flow->Loading_Stop();
    }
}

void LinkTargets::InvokeStop() {
    if (GameController* flow = Flow()) {
        flow->InvokeStop();
    }
}
void LinkTargets::USER_DATA_UPDATE() {
    if (GameController* flow = Flow()) {
        flow->USER_DATA_UPDATE();
    } else if (UIManager* ui = UIManager::Instance) {
        // Without a controller the gold readout is still refreshed from the store, so it does not
        // keep an old amount.
        ui->SetGoldMoneyText(GameData::Instance().USER_GOLD);
    }
}
void LinkTargets::CheckSimNewIcon() {}
void LinkTargets::SetInvokePlay() {
    if (GameController* flow = Flow()) {
        flow->SetInvokePlay();
    }
}

void LinkTargets::SetScoreText(int score, std::string_view over, int index) {
    GameController* flow = Flow();
    // Only the "GAME_CG" layer is handled; a request over "ScSimCity0" or "ScSimCity1" ends here
    // without a text.
    if (!flow || over != "GAME_CG") {
        return;
    }
    if (CanvasGroup* layer = flow->GAME_CG.Get()) {
        flow->SetScoreText(score, &layer->transform(), index);
    }
}
void LinkTargets::SetEnableGameClear() {
    if (GameController* flow = Flow()) {
        flow->SetEnableGameClear();
    }
}
void LinkTargets::PopUpSimCityUpdate(int) {
    // There is no castle pop-up in this build; the clear goes on to its own pop-up.
    SetEnableGameClear();
}
void LinkTargets::SetREVIVE(bool paidWithGold) {
    if (GameController* flow = Flow()) {
        flow->SetREVIVE(paidWithGold);
    }
}
void LinkTargets::SetDoubleReward() {
    if (GameController* flow = Flow()) {
        flow->SetDoubleReward();
    }
}
void LinkTargets::SetToastMessageShare() {}
void LinkTargets::SetUpdateSimCityList(int) {}
void LinkTargets::SetSimCityEnabled(int, bool) {}
void LinkTargets::SetSimCity(bool, int) {}
void LinkTargets::BlockUpgradeButton() {
    if (GameController* flow = Flow()) {
        // Set before the call that schedules its clearing, so the flag is up for the whole wait.
        flow->isUpgrade = true;
        flow->InvokeSetUpgradeOn();
    }
}
bool LinkTargets::FirstMyInfoDone() const {
    const GameController* flow = Flow();
    // The controller's own flag wins while there is one; the copy answers only without it. A true
    // stored before the controller existed is therefore not seen once a controller appears with
    // its own flag false.
    return flow ? flow->FirstMyInfoDone : firstMyInfoDone_;
}
void LinkTargets::SetFirstMyInfoDone(bool done) {
    if (GameController* flow = Flow()) {
        flow->FirstMyInfoDone = done;
    }
    // Written with or without a controller, so the last value can still be read after the
    // controller is gone.
    firstMyInfoDone_ = done;
}
void LinkTargets::PlayRequestFailed() {
    if (GameController* flow = Flow()) {
        // Play is enabled again in either case, but the button is touched only when GOOGLE_PLAY is
        // set and the controller has one.
        flow->InvokeEnableToPlay();
        if (GameData::Instance().GOOGLE_PLAY) {
            if (Button* start = flow->StartButton.Get()) {
                start->interactable = true;
            }
        }
    }
}
void LinkTargets::SetAccountRead() {
    if (GameController* flow = Flow()) {
        flow->SetAccountRead();
    }
}
void LinkTargets::AppendDebugText(std::string_view text) {
    if (GameController* flow = Flow()) {
        // Appended, so earlier text stays in front of the new part.
        flow->DebugText += text;
    }
}

void LinkTargets::SetInitialAmount(int amount) {
    // An amount sent while there is no snake is not remembered for one that appears later.
    if (SnakeMovement* snake = Snake()) {
        snake->initialAmount = amount;
    }
}

void LinkTargets::SpawnBodyParts() {
    if (SnakeMovement* snake = Snake()) {
        snake->SpawnBodyParts();
    }
}

void LinkTargets::ResetBodyParts() {
    if (SnakeMovement* snake = Snake()) {
        snake->ResetBodyParts();
    }
}
void LinkTargets::SetSpeed() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetSpeed();
    }
}
void LinkTargets::SetOffIsPowerUpSpeed() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetOffIsPowerUpSpeed();
    }
}
void LinkTargets::SetFireBall() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetFireBall();
    }
}
void LinkTargets::AddBodyPart() {
    if (SnakeMovement* snake = Snake()) {
        snake->AddBodyPart();
    }
}
void LinkTargets::SetJump() {
    if (SnakeMovement* snake = Snake()) {
        snake->SetJump();
    }
}

void LinkTargets::SetClientVersion(int) {}
void LinkTargets::SetSeverCheckPopUp() {
    if (UIManager* ui = UIManager::Instance) {
        ui->SetSeverCheckPopUp();
    } else {
        Log::Info("the game server is under maintenance");
    }
}
void LinkTargets::PausedGamePlay(bool isEnable) {
    if (UIManager* ui = UIManager::Instance) {
        ui->PausedGamePlay(isEnable);
    }
}
void LinkTargets::SetTicketAdBtnOff() {}

void LinkTargets::UpdateSkin() {
    // The part of the skin refresh the player data depends on: a head without a tail entry falls
    // back to the basic skin.
    GameData& data = GameData::Instance();
    // contains adds no entry, as operator[] would. 100 is the lowest id GameData::SetUserItem
    // treats as a skin. While the table is empty any head type falls back to it, and if 100 has no
    // entry either, GameData::TailCount gives 0.
    if (!data.DicTailList.contains(data.HEAD_TYPE)) {
        data.HEAD_TYPE = 100;
    }
}

void LinkTargets::UpdateItem() {
    if (UIManager* ui = UIManager::Instance) {
        ui->UpdateItem();
    }
}
void LinkTargets::CoUpdateTicket() {}
void LinkTargets::SetStoryBtn() {}
void LinkTargets::OnTutorial(bool) {}
void LinkTargets::ViewDayGiftPopup() {}
void LinkTargets::ViewDayGiftResultPopup(bool) {}
void LinkTargets::HideDailyPopup() {}
void LinkTargets::UI_SetDoubleReward() {
    // Two independent steps: either manager may be missing and the other still gets its call.
    if (GameController* flow = Flow()) {
        flow->OnDoubleRewardLogged();
    }
    if (UIManager* ui = UIManager::Instance) {
        ui->SetDoubleReward();
    }
}
void LinkTargets::InputLobbyMessageType(int type) {
    if (UIManager* ui = UIManager::Instance) {
        ui->InputLobbyMessageType(type);
    }
}
void LinkTargets::SetEffectAni() {}
void LinkTargets::SetSkillDelay(int) {}
void LinkTargets::SetGoldMoneyText(int gold) {
    if (UIManager* ui = UIManager::Instance) {
        ui->SetGoldMoneyText(gold);
    }
}
void LinkTargets::SetConfirmShop(bool) {}
void LinkTargets::SetDetailPopup(bool) {}
void LinkTargets::SetSkillPopUp(bool) {}
void LinkTargets::InputSkinType(int) {}
void LinkTargets::CheckSKin() {}
void LinkTargets::HideUserSkinPopup() {}
void LinkTargets::SetInputFieldText() {}
bool LinkTargets::GetIsActive() const {
    return false;
}
int LinkTargets::GetStartTutorolNum() const {
    return 0;
}
void LinkTargets::BtnTutorialMessage() {}

void LinkTargets::HideSimCityAdButtons() {}
void LinkTargets::UpdateSimCityRewardLists() {}

bool LinkTargets::HasLuckeyWheel() const {
    // Answers that there is no wheel, in line with the two spin calls below, which do nothing
    // here.
    return false;
}
void LinkTargets::StartNetworkSpin() {}
void LinkTargets::BtnToStartSpin() {}

void LinkTargets::Message(const std::string& text, float seconds) {
    if (ToastManager* toast = ToastManager::Instance) {
        toast->Message(text, seconds);
    } else {
        // The text is logged without its duration, so a message still leaves a trace while no
        // toast can be shown.
        Log::Info("toast: " + text);
    }
}
void LinkTargets::SimMessage(const std::string& text, float seconds) {
    if (ToastManager* toast = ToastManager::Instance) {
        toast->SimMessage(text, seconds);
    } else {
        Log::Info("castle toast: " + text);
    }
}
std::string LinkTargets::Localize(std::string_view key) {
    if (LocalizeManager* localize = LocalizeManager::Instance()) {
        return localize->GetString(key);
    }
    // A missing manager gives a visible marker, not an empty string: key "OK" comes back as
    // "TEXT=OK".
    Log::Error(" Error! can't find locale key=" + std::string(key));
    return "TEXT=" + std::string(key);
}
void LinkTargets::PlaySound(std::string_view soundName, std::string_view dirName) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->Play(soundName, dirName);
    }
}
void LinkTargets::PlaySimCityCoins(bool) {}

bool LinkTargets::IsKorean() const {
    return IsSystemLanguageKorean();
}
std::string LinkTargets::AppVersion() const {
    return link_device::AppVersion();
}
void LinkTargets::OpenStorePage() {
    // Goes through link_device so that the device-service headers stay out of this file, which
    // already includes the player data.
    link_device::OpenURL(APIManager::STORE_PAGE_URL);
}
void LinkTargets::Quit() {
    link_device::Quit();
}

} // namespace tv
