/*
 * Joins rewarded ads to the game in two stages. LoadAdSettings puts the settings text into Config,
 * and MakeAdsService then reads that Config to make the service for a mode, so the settings have
 * to be loaded first. BuildRewardedAds works later, on a scene whose controller already exists,
 * and looks up the service installed in Services at that moment to decide whether a panel is
 * needed.
 */
#include "app/GameSceneAds.h"

#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "platform/services/SimulatedAds.h"
#include "platform/ui/Button.h"
#include "services/AdManager.h"
#include "services/Config.h"
#include "services/RunState.h"

#include <fstream>
#include <sstream>

namespace tv {

void BuildRewardedAds(Scene& scene, GameScene& out, Transform* root) {
    GameObject* adsObject = scene.CreateGameObject("AdManager", root);
    AdManager* ads = adsObject->AddComponent<AdManager>();
    // The state is read on each call, so the answer follows the run as it changes.
    ads->IsInPlay = [ads] { return RunState::Of(*ads).gameState == GameState::GAME; };

    GameController* gc = out.controller;
    // The controller is used without a check, so out.controller must be set before this call. A
    // button reference that is empty is skipped.
    if (Button* revive = gc->ReviveButton.Get()) {
        revive->onClick.AddListener([gc] { gc->BtnToRewardAd(AD_TYPE::REVIVE); });
    }
    if (Button* gold = gc->GoldButton.Get()) {
        gold->onClick.AddListener([gc] { gc->BtnToReviveWithGold(); });
    }
    if (Button* twice = gc->AdButton.Get()) {
        twice->onClick.AddListener([gc] { gc->BtnToRewardAd(AD_TYPE::DOUBLEGOLD); });
    }

    if (auto* simulated = dynamic_cast<SimulatedAds*>(&Services::ads())) {
        AdPanelLook look;
        look.picture = "head_103_0";
        look.closeSprite = "ui_button";
        look.title = "Sponsored";
        simulated->Attach(scene, look);
    }
}

bool IsAdsMode(const std::string& mode) {
    return mode == "reward" || mode == "cancel" || mode == "fail" || mode == "panel";
}

bool LoadAdSettings(const std::filesystem::path& assetsDir, std::string& error) {
    const std::filesystem::path path = assetsDir / "SettingData.json";
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        std::stringstream read;
        read << in.rdbuf();
        text = read.str();
        // Parsed here only to detect damage; the result is dropped and the raw text is stored. A
        // damaged file returns before SetResource, so the earlier resource stays in force.
        Config parsed;
        if (!Config::Parse(text, parsed, error)) {
            error = path.string() + ": " + error;
            return false;
        }
    }
    Config::SetResource(std::move(text));
    return true;
}

std::shared_ptr<AdsService> MakeAdsService(const std::string& mode, std::string& error) {
    if (!IsAdsMode(mode)) {
        error = "unknown ads mode " + mode;
        return nullptr;
    }
    const Config& config = Config::a();

    // SimulatedAds is held through its HeadlessAds base, so the no-fill setting below applies to
    // both kinds.
    std::shared_ptr<HeadlessAds> ads;
    if (mode == "panel") {
        ads = std::make_shared<SimulatedAds>(config.SimulatedAdSeconds);
    } else {
        ads = std::make_shared<HeadlessAds>();
        ads->SetDefaultOutcome(mode == "cancel" ? RewardedOutcome::Cancelled
                               : mode == "fail" ? RewardedOutcome::FailedToLoad
                                                : RewardedOutcome::Rewarded);
    }
    if (!config.CONST_TEST_AD_FAIL_VIDEO_ID.empty()) {
        ads->SetNoFillUnits({config.CONST_TEST_AD_FAIL_VIDEO_ID});
    }
    Log::Info("Ads: " + mode + (config.IsGoogleAdTest ? " (test units)" : ""));
    return ads;
}

} // namespace tv
