#include "server/LinkTargets.h"

#include "platform/core/Log.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/LinkDevice.h"
#include "services/LocalizeManager.h"
#include "services/SoundManager.h"
#include "services/SystemLanguage.h"

namespace tv {

void LinkTargets::Loading_Start() {}
void LinkTargets::Loading_Stop() {}
void LinkTargets::InvokeStop() {}
void LinkTargets::USER_DATA_UPDATE() {}
void LinkTargets::CheckSimNewIcon() {}
void LinkTargets::SetInvokePlay() {}
void LinkTargets::SetScoreText(int, std::string_view, int) {}
void LinkTargets::SetEnableGameClear() {}
void LinkTargets::PopUpSimCityUpdate(int) {
    // There is no castle pop-up in this build; the clear goes on to its own pop-up.
    SetEnableGameClear();
}
void LinkTargets::SetREVIVE(bool) {}
void LinkTargets::SetDoubleReward() {}
void LinkTargets::SetToastMessageShare() {}
void LinkTargets::SetUpdateSimCityList(int) {}
void LinkTargets::SetSimCityEnabled(int, bool) {}
void LinkTargets::SetSimCity(bool, int) {}
void LinkTargets::BlockUpgradeButton() {}
bool LinkTargets::FirstMyInfoDone() const {
    return firstMyInfoDone_;
}
void LinkTargets::SetFirstMyInfoDone(bool done) {
    firstMyInfoDone_ = done;
}
void LinkTargets::PlayRequestFailed() {}
void LinkTargets::SetAccountRead() {}
void LinkTargets::AppendDebugText(std::string_view) {}
void LinkTargets::SetInitialAmount(int) {}
void LinkTargets::SpawnBodyParts() {}
void LinkTargets::ResetBodyParts() {}
void LinkTargets::SetSpeed() {}
void LinkTargets::SetOffIsPowerUpSpeed() {}
void LinkTargets::SetFireBall() {}
void LinkTargets::AddBodyPart() {}
void LinkTargets::SetJump() {}
void LinkTargets::SetClientVersion(int) {}
void LinkTargets::SetSeverCheckPopUp() {
    Log::Info("the game server is under maintenance");
}
void LinkTargets::PausedGamePlay(bool) {}
void LinkTargets::SetTicketAdBtnOff() {}
void LinkTargets::UpdateSkin() {
    // The part of the skin refresh the player data depends on: a head without a tail entry falls
    // back to the basic skin.
    GameData& data = GameData::Instance();
    if (!data.DicTailList.contains(data.HEAD_TYPE)) {
        data.HEAD_TYPE = 100;
    }
}
void LinkTargets::UpdateItem() {}
void LinkTargets::CoUpdateTicket() {}
void LinkTargets::SetStoryBtn() {}
void LinkTargets::OnTutorial(bool) {}
void LinkTargets::ViewDayGiftPopup() {}
void LinkTargets::ViewDayGiftResultPopup(bool) {}
void LinkTargets::HideDailyPopup() {}
void LinkTargets::UI_SetDoubleReward() {}
void LinkTargets::InputLobbyMessageType(int) {}
void LinkTargets::SetEffectAni() {}
void LinkTargets::SetSkillDelay(int) {}
void LinkTargets::SetGoldMoneyText(int) {}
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
    return false;
}
void LinkTargets::StartNetworkSpin() {}
void LinkTargets::BtnToStartSpin() {}
void LinkTargets::Message(const std::string& text, float) {
    Log::Info("toast: " + text);
}
void LinkTargets::SimMessage(const std::string& text, float) {
    Log::Info("castle toast: " + text);
}
std::string LinkTargets::Localize(std::string_view key) {
    if (LocalizeManager* localize = LocalizeManager::Instance()) {
        return localize->GetString(key);
    }
    Log::Error(" Error! can't find locale key=" + std::string(key));
    return "TEXT=" + std::string(key);
}
void LinkTargets::PlaySound(std::string_view soundName, std::string_view dirName) {
    if (SoundManager* sound = SoundManager::Instance()) {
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
    link_device::OpenURL(APIManager::STORE_PAGE_URL);
}
void LinkTargets::Quit() {
    link_device::Quit();
}
bool LinkTargets::SetMenu() {
    return false;
}
bool LinkTargets::IsKnownSkin(int) const {
    return false;
}

} // namespace tv
