// The desktop ad network: a full-screen simulated ad over the game, with a countdown and a close button.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/services/AdsService.h"

#include <functional>
#include <string>

namespace tv {

class Text;
class Button;

// How the ad panel looks; the sprites are names from the game's own sprite catalog.
struct AdPanelLook {
    std::string cover = "ui_white";
    Color coverColor = Color::Hex(0x161222, 0.96f);
    std::string picture;
    std::string closeSprite;
    std::string title = "Sponsored";
    std::string caption = "A simulated ad: no network is asked and nothing is tracked.";
    // Drawn above every other canvas of the scene.
    int sortingOrder = 1000;
};

// The panel's own clock and buttons. It counts down on unscaled time, because the game under it is held
// at time scale 0 while it shows, as a phone's game is while a full-screen ad covers it.
class SimulatedAdPanel : public Behaviour {
public:
    SimulatedAdPanel() = default;
    SimulatedAdPanel(const SimulatedAdPanel&) = default;

    // Opens the panel; onEarned runs once when the countdown reaches 0 (never for an interstitial, which
    // has none), onClosed when the player closes it.
    void Open(float seconds, bool rewarded, std::function<void()> onEarned, std::function<void()> onClosed);
    // The close button: before the countdown ends the reward is forfeited.
    void Close();
    // Drops the pending callbacks, so a panel outliving its service calls nothing.
    void Forget();
    void Update() override;

    bool showing() const;
    float remaining() const { return remaining_; }
    bool earned() const { return earned_; }

    Ref<Text> CountdownText;
    Ref<Button> CloseButton;

private:
    void ShowCountdown();

    float remaining_ = 0.0f;
    bool rewarded_ = false;
    bool earned_ = false;
    float heldTimeScale_ = 1.0f;
    std::function<void()> onEarned_;
    std::function<void()> onClosed_;
};

// Rewarded and interstitial ads shown in a panel of the scene they are attached to. Loading behaves as
// the headless form does (scripted failures, no-fill units); a loaded video is watched in the panel: the
// reward is earned when the countdown ends, and closing before that is a cancel. Without an attached
// scene, videos play out as the headless form's.
class SimulatedAds final : public HeadlessAds {
public:
    explicit SimulatedAds(float rewardSeconds = 5.0f) : rewardSeconds_(rewardSeconds) {}
    ~SimulatedAds() override;

    // Builds the (hidden) panel into the scene; a later scene replaces it.
    void Attach(Scene& scene, const AdPanelLook& look = {});
    SimulatedAdPanel* panel() const { return panel_.Get(); }
    float rewardSeconds() const { return rewardSeconds_; }

protected:
    void PlayRewarded(RewardedOutcome outcome) override;
    void PlayInterstitial() override;

private:
    float rewardSeconds_;
    Ref<SimulatedAdPanel> panel_;
};

} // namespace tv
