/*
 * Plays an ad network in memory: a load settles its outcome at once from the scripts and settings,
 * while the handlers run later through CallbackQueue. Interstitial and rewarded loads each raise a
 * request number, and a queued event that captured an older number is dropped, so a replaced ad
 * stays silent. The queued load event sets a loaded flag and a show clears it, so one load allows
 * one show. Banners use just a created flag and a visible flag. Posts carry token_, which silences
 * them once this object is gone.
 */
#include "platform/services/AdsService.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace tv {

void HeadlessAds::Record(std::string what, std::string adUnitId) {
    // Logged first, because the line below moves both strings away.
    Log::Info("Ads: " + what + (adUnitId.empty() ? std::string() : " unit " + adUnitId));
    calls_.push_back({std::move(what), std::move(adUnitId)});
}

int HeadlessAds::CountCalls(const std::string& what) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.what == what; }));
}

void HeadlessAds::Initialize(std::function<void()> done) {
    Record("initialize");
    CallbackQueue::Post(token_, [done = std::move(done)] {
        if (done) {
            done();
        }
    });
}

void HeadlessAds::LoadInterstitial(const std::string& adUnitId, InterstitialListener listener) {
    Record("load-interstitial", adUnitId);
    interstitial_ = std::move(listener);
    interstitialLoaded_ = false;
    const uint64_t request = ++interstitialRequest_;
    bool succeeds = true;
    // The script is consumed at the call, not at delivery, so a load replaced before its event
    // still uses up an entry: with false then true scripted, two quick loads report only the
    // second, as a success.
    if (!interstitialScript_.empty()) {
        succeeds = interstitialScript_.front();
        interstitialScript_.pop_front();
    }
    CallbackQueue::Post(token_, [this, request, succeeds] {
        if (request != interstitialRequest_) {
            return;
        }
        if (succeeds) {
            // Set before onLoaded runs, so that handler can show the ad straight away.
            interstitialLoaded_ = true;
            if (interstitial_.onLoaded) {
                interstitial_.onLoaded();
            }
        } else if (interstitial_.onFailedToLoad) {
            interstitial_.onFailedToLoad(failureMessage_);
        }
    });
}

void HeadlessAds::ShowInterstitial() {
    Record("show-interstitial");
    if (!interstitialLoaded_) {
        Log::Info("Ads: no interstitial loaded, nothing shown");
        return;
    }
    // Cleared before playing, so another show without a new load stops at the check above.
    interstitialLoaded_ = false;
    PlayInterstitial();
}

void HeadlessAds::PlayInterstitial() {
    // A load or destroy between the show and its event changes the number, and then neither the
    // opening nor the closing is reported.
    const uint64_t request = interstitialRequest_;
    CallbackQueue::Post(token_, [this, request] {
        if (request != interstitialRequest_) {
            return;
        }
        // Copy first: a handler may load the next interstitial and replace the listener.
        InterstitialListener l = interstitial_;
        if (l.onOpened) {
            l.onOpened();
        }
        if (l.onClosed) {
            l.onClosed();
        }
    });
}

void HeadlessAds::DestroyInterstitial() {
    Record("destroy-interstitial");
    // Destroying counts as a new request, so a load or show event still queued finds its number
    // stale and does nothing.
    ++interstitialRequest_;
    interstitial_ = {};
    interstitialLoaded_ = false;
}

void HeadlessAds::LoadRewarded(const std::string& adUnitId, RewardedListener listener) {
    Record("load-rewarded", adUnitId);
    rewarded_ = std::move(listener);
    rewardedLoaded_ = false;
    const uint64_t request = ++rewardedRequest_;
    // The scripted entry is taken even when the unit checks below override it: with Cancelled
    // scripted, a load for an empty unit fails, and the next load gets the default outcome.
    rewardedOutcome_ = defaultOutcome_;
    if (!rewardedScript_.empty()) {
        rewardedOutcome_ = rewardedScript_.front();
        rewardedScript_.pop_front();
    }
    std::string failure = failureMessage_;
    if (adUnitId.empty()) {
        rewardedOutcome_ = RewardedOutcome::FailedToLoad;
        failure = kInvalidAdUnitMessage;
    } else if (std::find(noFillUnits_.begin(), noFillUnits_.end(), adUnitId) != noFillUnits_.end()) {
        rewardedOutcome_ = RewardedOutcome::FailedToLoad;
        failure = "No fill";
    }
    const RewardedOutcome outcome = rewardedOutcome_;
    CallbackQueue::Post(token_, [this, request, outcome, failure] {
        if (request != rewardedRequest_) {
            return;
        }
        RewardedListener l = rewarded_;
        if (outcome == RewardedOutcome::FailedToLoad) {
            Log::Info("Ads: rewarded video failed to load: " + failure);
            if (l.onFailedToLoad) {
                l.onFailedToLoad(failure);
            }
            return;
        }
        // Failed loads have returned by now, so ShowRewarded never passes FailedToLoad on to
        // PlayRewarded.
        rewardedLoaded_ = true;
        if (l.onLoaded) {
            l.onLoaded();
        }
    });
}

void HeadlessAds::ShowRewarded() {
    Record("show-rewarded");
    if (!rewardedLoaded_) {
        Log::Error("Ads: show of a rewarded video that is not loaded");
        return;
    }
    rewardedLoaded_ = false;
    PlayRewarded(rewardedOutcome_);
}

void HeadlessAds::PlayRewarded(RewardedOutcome outcome) {
    const uint64_t request = rewardedRequest_;
    CallbackQueue::Post(token_, [this, request, outcome] {
        if (request != rewardedRequest_) {
            return;
        }
        RewardedListener l = rewarded_;
        if (l.onOpening) {
            l.onOpening();
        }
        // Any outcome other than Rewarded ends as an early close, with no reward reported.
        if (outcome == RewardedOutcome::Rewarded) {
            Log::Info("Ads: rewarded video watched to the end");
            if (l.onEarnedReward) {
                l.onEarnedReward(reward_);
            }
        } else {
            Log::Info("Ads: rewarded video closed early");
        }
        if (l.onClosed) {
            l.onClosed();
        }
    });
}

void HeadlessAds::CreateBanner(const std::string& adUnitId, std::function<void()> onLoaded) {
    Record("create-banner", adUnitId);
    hasBanner_ = true;
    bannerVisible_ = false;
    CallbackQueue::Post(token_, [this, onLoaded = std::move(onLoaded)] {
        // A banner destroyed before this runs does not report its load.
        if (hasBanner_ && onLoaded) {
            onLoaded();
        }
    });
}

void HeadlessAds::ShowBanner() {
    // Without a banner the call is not recorded, so counting "show-banner" gives only shows that
    // had one.
    if (hasBanner_) {
        Record("show-banner");
        bannerVisible_ = true;
    }
}

void HeadlessAds::HideBanner() {
    if (hasBanner_) {
        Record("hide-banner");
        bannerVisible_ = false;
    }
}

void HeadlessAds::DestroyBanner() {
    Record("destroy-banner");
    hasBanner_ = false;
    bannerVisible_ = false;
}

} // namespace tv
