// The mobile-ads platform as the game's ad wrapper drives it: rewarded video, interstitial and banner.
#pragma once

#include "platform/services/CallbackQueue.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tv {

// What the ad network pays for a watched video, as it reports it.
struct AdReward {
    double amount = 1.0;
    std::string type = "Reward";
};

// Events of one interstitial; any handler may be empty. All arrive on the main thread after the call.
struct InterstitialListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;
};

// Events of the rewarded video; the reward, when earned, comes before the close.
struct RewardedListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const AdReward& reward)> onEarnedReward;
    std::function<void()> onClosed;
};

class AdsService {
public:
    virtual ~AdsService() = default;
    virtual void Initialize(std::function<void()> done) = 0;

    // Creates the interstitial for a unit and starts loading it, replacing any earlier one.
    virtual void LoadInterstitial(const std::string& adUnitId, InterstitialListener listener) = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void DestroyInterstitial() = 0;

    // There is one rewarded video: a new load replaces the earlier request and its listener.
    virtual void LoadRewarded(const std::string& adUnitId, RewardedListener listener) = 0;
    virtual bool IsRewardedLoaded() const = 0;
    virtual void ShowRewarded() = 0;

    virtual void CreateBanner(const std::string& adUnitId, std::function<void()> onLoaded) = 0;
    virtual bool HasBanner() const = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
};

// How a headless rewarded video ends.
enum class RewardedOutcome { Rewarded, Cancelled, FailedToLoad };

// Ads with no network: each rewarded load takes the next scripted outcome (Rewarded when the script is
// empty); each interstitial load the next scripted success or failure (success when empty). Every event
// is delivered after the frame of the call that causes it. Every call is recorded.
class HeadlessAds final : public AdsService {
public:
    // One call as the game made it.
    struct Call {
        std::string what; // "initialize", "load-rewarded", "show-rewarded", "load-interstitial", ...
        std::string adUnitId;
    };

    void Initialize(std::function<void()> done) override;
    void LoadInterstitial(const std::string& adUnitId, InterstitialListener listener) override;
    bool IsInterstitialLoaded() const override { return interstitialLoaded_; }
    void ShowInterstitial() override;
    void DestroyInterstitial() override;
    void LoadRewarded(const std::string& adUnitId, RewardedListener listener) override;
    bool IsRewardedLoaded() const override { return rewardedLoaded_; }
    void ShowRewarded() override;
    void CreateBanner(const std::string& adUnitId, std::function<void()> onLoaded) override;
    bool HasBanner() const override { return hasBanner_; }
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    void ScriptRewarded(RewardedOutcome outcome) { rewardedScript_.push_back(outcome); }
    void ScriptInterstitialLoad(bool succeeds) { interstitialScript_.push_back(succeeds); }
    // The message a failed load reports.
    void SetFailureMessage(std::string message) { failureMessage_ = std::move(message); }
    void SetReward(AdReward reward) { reward_ = std::move(reward); }

    const std::vector<Call>& calls() const { return calls_; }
    int CountCalls(const std::string& what) const;
    bool bannerVisible() const { return bannerVisible_; }

private:
    void Record(std::string what, std::string adUnitId = {});

    std::deque<RewardedOutcome> rewardedScript_;
    std::deque<bool> interstitialScript_;
    std::string failureMessage_ = "No fill";
    AdReward reward_;
    std::vector<Call> calls_;

    RewardedListener rewarded_;
    RewardedOutcome rewardedOutcome_ = RewardedOutcome::Rewarded;
    uint64_t rewardedRequest_ = 0; // events of a replaced request are dropped
    bool rewardedLoaded_ = false;

    InterstitialListener interstitial_;
    uint64_t interstitialRequest_ = 0;
    bool interstitialLoaded_ = false;

    bool hasBanner_ = false;
    bool bannerVisible_ = false;
    LifeToken token_;
};

} // namespace tv
