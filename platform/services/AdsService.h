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

// The message a load for a unit the network does not know reports.
inline constexpr const char* kInvalidAdUnitMessage = "Invalid ad unit id";

// Ads with no network: each rewarded load takes the next scripted outcome (the default outcome when the
// script is empty); each interstitial load the next scripted success or failure (success when empty). A
// load for an empty unit id, or for a unit set to never fill, fails. Every event is delivered after the
// frame of the call that causes it. Every call is recorded.
class HeadlessAds : public AdsService {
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
    // The outcome of a rewarded load with nothing scripted (Rewarded unless set).
    void SetDefaultOutcome(RewardedOutcome outcome) { defaultOutcome_ = outcome; }
    // Units whose rewarded loads always fail with "No fill", as a network's failing test unit does.
    void SetNoFillUnits(std::vector<std::string> units) { noFillUnits_ = std::move(units); }
    void ScriptInterstitialLoad(bool succeeds) { interstitialScript_.push_back(succeeds); }
    // The message a failed load reports.
    void SetFailureMessage(std::string message) { failureMessage_ = std::move(message); }
    void SetReward(AdReward reward) { reward_ = std::move(reward); }

    const std::vector<Call>& calls() const { return calls_; }
    int CountCalls(const std::string& what) const;
    bool bannerVisible() const { return bannerVisible_; }

protected:
    void Record(std::string what, std::string adUnitId = {});
    // Plays a loaded rewarded video of the current request to its outcome; the headless form reports
    // the outcome a frame later, a form with a screen lets the player watch or close it.
    virtual void PlayRewarded(RewardedOutcome outcome);
    // Shows a loaded interstitial; the headless form opens and closes it a frame later.
    virtual void PlayInterstitial();
    // The listener of the current rewarded request, copied: a handler may start the next request.
    RewardedListener rewardedListener() const { return rewarded_; }
    InterstitialListener interstitialListener() const { return interstitial_; }
    uint64_t rewardedRequest() const { return rewardedRequest_; }
    uint64_t interstitialRequest() const { return interstitialRequest_; }
    const AdReward& reward() const { return reward_; }
    LifeToken token_;

private:
    std::deque<RewardedOutcome> rewardedScript_;
    RewardedOutcome defaultOutcome_ = RewardedOutcome::Rewarded;
    std::vector<std::string> noFillUnits_;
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
};

} // namespace tv
