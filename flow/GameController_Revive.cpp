// Revive, results and rewards of GameController: the game-over pop-up's revive for gold or by an ad, the
// clear pop-up's double reward, and the one entry point of every rewarded ad of the game.
#include "flow/GameController.h"
#include "lobby/ToastManager.h"
#include "lobby/UIManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "services/AdManager.h"
#include "services/Config.h"
#include "services/LocalizeManager.h"
#include "services/SoundManager.h"
#include "snake/SnakeMovement.h"

#include <string_view>

namespace tv {

namespace {

constexpr float kToastTime = 2.0f;
constexpr std::string_view kNoAds = "No Ads!";

void Toast(const std::string& text) {
    if (ToastManager* toasts = ToastManager::Instance()) {
        toasts->Message(text, kToastTime);
    } else {
        Log::Info("toast: " + text);
    }
}

std::string Localized(std::string_view key) {
    if (LocalizeManager* localize = LocalizeManager::Instance()) {
        return localize->GetString(key);
    }
    Log::Error("null LocalizeManager!!");
    return std::string(key);
}

std::string_view ParamOf(const APIManager::RequestNote& note, std::string_view name) {
    for (const auto& [key, value] : note.params) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

} // namespace

// ---- revive ----

void GameController::BtnToReviveWithGold() {
    // A second press while the request is out would pay twice for one revive.
    if (gameState != GameState::GAMEOVER || !IsREVIVE || reviveGoldPending_) {
        return;
    }
    APIManager* api = APIManager::Instance();
    if (!api) {
        Log::Error("GameController: null APIManager!!");
        return;
    }
    WatchReplies();
    reviveGoldPending_ = true;
    Loading_Start();
    api->APICalls_RevieWithGold();
}

void GameController::SetREVIVE(bool isGold) {
    if (!IsREVIVE) {
        return;
    }
    // A reply that comes after the run went on (or was left) revives nothing.
    if (gameState != GameState::GAMEOVER) {
        Log::Error("GameController: a revive arrived outside a game over; nothing is revived");
        return;
    }
    if (!isGold) {
        ++ReviveCount;
    }
    IsREVIVE = false;
    if (SnakeMovement* snake = SM.Get()) {
        snake->ReviveBodyParts();
        snake->SetSpeed();
        snake->isFinish01 = true;
    } else {
        Log::Error("null SM!!");
    }
    if (Button* ad = AdButton.Get()) {
        ad->interactable = true;
    }
    EnableCG(GAME_CG.Get());
    DisableCG(MENU_CG.Get());
    DisableCG(GAMEOVER_CG.Get());
    DisableCG(GAMECLEAR_CG.Get());
    if (GameObject* clear = TrGAMECLEAR.Get()) {
        clear->SetActive(false);
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("live", "MainGame");
    }
}

// ---- rewarded ads ----

void GameController::BtnToRewardAd(AD_TYPE type) {
    if (bIsSendAd) {
        return;
    }
    bIsSendAd = true;

    GameData& data = GameData::Instance();
    const auto limit = data.DicADConfigList.find(type);
    if (limit == data.DicADConfigList.end()) {
        // The server answers a kind missing from its configuration with a refusal; no ad is worth it.
        Log::Info(std::string("GameController: no ad configuration for ") + ToString(type));
        Toast(std::string(kNoAds));
        bIsSendAd = false;
        return;
    }
    if (limit->second < 0) {
        bIsSendAd = false;
        return;
    }
    if (limit->second > 0) {
        // A revive is limited per run on the device, and per day on the server like every kind.
        const bool runLimit = type == AD_TYPE::REVIVE && data.REVIVE_AD_COUNT >= data.REVIVE_AD_CONFIG;
        if (runLimit || !data.AdViewAllowed(type)) {
            Toast(std::string(kNoAds));
            bIsSendAd = false;
            return;
        }
    }

    Loading_Start();
    const Config& config = Config::a();
    const std::string unit =
        config.IsGoogleAdTest ? config.CONST_TEST_VIDEO_ID : AdManager::RewardedUnitFor(type);
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        Log::Error("GameController: null AdManager!!");
        AdEndFunction(AD_TYPE::NONE);
        return;
    }
    Ref<GameController> self(this);
    ads->LoadRewardVideo(
        type,
        [self](AD_TYPE outcome) {
            if (GameController* gc = self.Get()) {
                gc->AdEndFunction(outcome);
            }
        },
        unit);
}

void GameController::AdEndFunction(AD_TYPE type) {
    Loading_Stop();
    bIsSendAd = false;
    switch (type) {
    case AD_TYPE::NONE:
        Toast(Localized("ad_fail"));
        return;
    case AD_TYPE::CANCEL:
        Toast(Localized("cancel"));
        return;
    case AD_TYPE::REVIVE:
        ++GameData::Instance().REVIVE_AD_COUNT;
        break;
    case AD_TYPE::DOUBLEGOLD:
        // Disabled for this clear whatever the server answers: the view is spent either way.
        if (Button* ad = AdButton.Get()) {
            ad->interactable = false;
        }
        break;
    default:
        break;
    }
    APIManager* api = APIManager::Instance();
    if (!api) {
        Log::Error("GameController: null APIManager!!");
        return;
    }
    api->APICalls_AdView(static_cast<int>(type));
}

// ---- double reward ----

void GameController::SetDoubleReward() {
    if (bIsRewardAd) {
        return;
    }
    GameData& data = GameData::Instance();
    goldBeforeDouble_ = data.USER_GOLD;
    data.GAME_RESULT_GOLD *= 2;
    data.USER_GOLD += data.GAME_RESULT_GOLD;
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(data.USER_GOLD);
    }
    bIsRewardAd = true;
    APIManager* api = APIManager::Instance();
    if (!api) {
        Log::Error("GameController: null APIManager!!");
        return;
    }
    WatchReplies();
    doubleLogPending_ = true;
    doubleLogAnswered_ = false;
    // The clear has already moved the current stage on; the double belongs to the stage cleared.
    api->APICalls_GaemLog(true, ClearedLevel);
}

void GameController::OnDoubleRewardLogged() {
    doubleLogPending_ = false;
}

// ---- replies the flow waits on ----

void GameController::OnRewardReplyNote(const APIManager::RequestNote& note) {
    if (note.path == "change_state" && ParamOf(note, "work") == "revive" && reviveGoldPending_) {
        reviveGoldPending_ = false;
        Loading_Stop();
    } else if (note.path == "gamelog" && ParamOf(note, "levelcomplete") == "2" && doubleLogPending_) {
        doubleLogAnswered_ = true;
        Invoke("CheckRewardReplies", 0.0f);
    }
}

void GameController::CheckRewardReplies() {
    if (!doubleLogPending_ || !doubleLogAnswered_) {
        return;
    }
    doubleLogPending_ = false;
    // The server did not pay the double: the display goes back to what it holds.
    Log::Error("GameController: the double reward of stage " + std::to_string(ClearedLevel) +
               " was not taken!!");
    GameData& data = GameData::Instance();
    data.USER_GOLD = goldBeforeDouble_;
    if (UIManager* ui = UIManager::Instance()) {
        ui->SetGoldMoneyText(data.USER_GOLD);
    }
}

} // namespace tv
