// The game's ad wrapper over the device's ads service: the interstitial kept loaded, the banner calls and
// one rewarded video at a time, whose outcome goes back to the caller.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "platform/services/AdsService.h"
#include "services/AdType.h"

#include <functional>
#include <string>

namespace tv {

class AdManager : public Behaviour {
public:
    // The first retry of a failed interstitial load waits this long, doubling up to the cap.
    static constexpr float kInterstitialRetryFirst = 2.0f;
    static constexpr float kInterstitialRetryCap = 120.0f;

    static AdManager* Instance() { return SceneInstance<AdManager>::Get(); }

    AdManager();
    AdManager(const AdManager&) = default;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowBanner();
    void HideBanner();
    void LoadInterstitial(const std::string& adUnitId);
    void ShowInterstitial();
    // Requests one rewarded video and shows it once loaded; action hears the outcome exactly once: the
    // kind when the reward was earned, NONE when loading failed, CANCEL when it closed without reward.
    // A new request replaces the outcome owed to an earlier one.
    void LoadRewardVideo(AD_TYPE type, std::function<void(AD_TYPE)> action, const std::string& adUnitId);

    // The rewarded unit of a kind from the settings; empty for a kind without one.
    static std::string RewardedUnitFor(AD_TYPE type);

    void HandleOnAdLoaded_BannerView();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const AdReward& reward);

    // Play time until gameoverCounter starts again, and the game overs that would show an interstitial.
    int checkTimer = 1;
    int gameoverToShowAd = 0;
    int gameoverCounter = 0;
    AD_TYPE Ad_Type = AD_TYPE::NONE;
    std::function<void(AD_TYPE)> OnEventComplete;
    bool isWatchingRewardVideo = false;
    float timer = 0.0f;
    // Whether the run is being played (game state GAME); the scene sets it. The timer runs only then.
    std::function<bool()> IsInPlay;

    // The unit the interstitial was last loaded for, and the wait before the pending retry.
    const std::string& interstitialUnit() const { return interstitialUnit_; }
    float interstitialRetryDelay() const { return retryDelay_; }

private:
    // Calls and clears the pending outcome callback.
    void Complete(AD_TYPE outcome);
    void ReloadInterstitial();

    std::string interstitialUnit_;
    float retryDelay_ = 0.0f;
    int interstitialFailures_ = 0;
    // Built once: every rewarded request hands the service these same handlers.
    RewardedListener rewardedHandlers_;
};

} // namespace tv
