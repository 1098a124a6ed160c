/*
 * Plays rewarded and interstitial ads in a panel built under its own canvas in the scene. Attach
 * builds the panel hidden. Each Play method posts a callback that tells the listener the ad is
 * opening and then opens the panel, whose Update and Close report back through two stored
 * functions. With no live panel, playback goes to HeadlessAds. Time scale is 0 while the panel
 * shows and is put back on closing. Each callback carries the request number it was made for and
 * does nothing once a newer request has replaced it.
 */
#include "platform/services/SimulatedAds.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace tv {

namespace {

// Anchors are fractions of the parent. Equal minimum and maximum anchors make size the node's full
// size, while spread anchors stretch it with the parent and size is added to that.
GameObject* Node(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                 Vector2 anchorMax, Vector2 size = {}, Vector2 position = {}) {
    GameObject* node = scene.CreateGameObject(name, parent);
    RectTransform* rect = RectTransform::Ensure(*node);
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return node;
}

Text* Label(Scene& scene, const std::string& name, Transform* parent, Vector2 anchor, Vector2 size,
            int fontSize, const std::string& text) {
    Text* label = Node(scene, name, parent, anchor, anchor, size)->AddComponent<Text>();
    label->fontSize = fontSize;
    label->text = text;
    label->outlineWidth = 3.0f;
    label->outlineColor = Color::Hex(0x161222);
    return label;
}

} // namespace

// ---- SimulatedAdPanel ----

void SimulatedAdPanel::Open(float seconds, bool rewarded, std::function<void()> onEarned,
                            std::function<void()> onClosed) {
    // A negative duration becomes 0, so the reward is then earned on the first Update.
    remaining_ = rewarded ? std::max(seconds, 0.0f) : 0.0f;
    rewarded_ = rewarded;
    earned_ = false;
    onEarned_ = std::move(onEarned);
    onClosed_ = std::move(onClosed);
    // Saved only when the panel was hidden. Reopening a visible panel would otherwise save its own
    // 0, and closing it would leave the game frozen. The test must therefore come before
    // SetActive(true), and the read before SetTimeScale(0).
    if (!showing()) {
        heldTimeScale_ = Time::timeScale();
    }
    Time::SetTimeScale(0.0f);
    gameObject()->SetActive(true);
    ShowCountdown();
}

bool SimulatedAdPanel::showing() const {
    return gameObject()->activeSelf();
}

void SimulatedAdPanel::Update() {
    // An interstitial has nothing to count, and an earned reward must not be granted again on
    // later frames.
    if (!rewarded_ || earned_) {
        return;
    }
    // Scaled time would stand still here, since Open set the time scale to 0.
    remaining_ -= Time::unscaledDeltaTime();
    if (remaining_ <= 0.0f) {
        remaining_ = 0.0f;
        earned_ = true;
        Log::Info("Ads: the simulated video played to its end");
        // Running the callback from a local lets it call Open, which assigns a new onEarned_,
        // without destroying the function being run. earned_ is set beforehand for the same
        // reason: Open may reset it.
        if (auto earned = std::move(onEarned_)) {
            earned();
        }
    }
    ShowCountdown();
}

void SimulatedAdPanel::ShowCountdown() {
    Text* text = CountdownText.Get();
    if (!text) {
        return;
    }
    if (!rewarded_) {
        text->text = "Close the ad to go on";
    } else if (earned_) {
        text->text = "Reward earned! Close the ad to collect it";
    } else {
        // Rounding up keeps the text above 0 until the reward is earned: 4.6 s left reads "5 s",
        // and 0.2 s left reads "1 s".
        text->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining_))) + " s";
    }
}

void SimulatedAdPanel::Close() {
    // A second call on a hidden panel must not run the callback or overwrite the time scale again.
    if (!showing()) {
        return;
    }
    if (rewarded_ && !earned_) {
        Log::Info("Ads: the simulated video was closed " + std::to_string(remaining_) + " s before its end");
    }
    // Dropping the function here is what forfeits a reward not yet earned; after an earned one it
    // has no effect.
    onEarned_ = nullptr;
    gameObject()->SetActive(false);
    Time::SetTimeScale(heldTimeScale_);
    // Runs last, when the panel is hidden and the time scale restored, so the callback can open
    // another ad and Open will save the game's real time scale.
    if (auto closed = std::move(onClosed_)) {
        closed();
    }
}

void SimulatedAdPanel::Forget() {
    onEarned_ = nullptr;
    onClosed_ = nullptr;
}

// ---- SimulatedAds ----

SimulatedAds::~SimulatedAds() {
    // The stored functions capture this service, while the panel belongs to the scene and may live
    // longer. The panel can still be closed afterwards and restores the time scale as usual.
    if (SimulatedAdPanel* panel = panel_.Get()) {
        panel->Forget();
    }
}

void SimulatedAds::Attach(Scene& scene, const AdPanelLook& look) {
    GameObject* root = scene.CreateGameObject("AdPanel");
    RectTransform::Ensure(*root);
    root->AddComponent<Canvas>()->SetSortingOrder(look.sortingOrder);
    Transform* t = &root->transform();

    // Anchored from corner to corner with no extra size, so it fills the canvas. It is created
    // first so that the other elements draw over it, and as a raycast target it keeps presses from
    // reaching the game below.
    Image* cover = Node(scene, "AdCover", t, {0.0f, 0.0f}, {1.0f, 1.0f})->AddComponent<Image>();
    cover->sprite = look.cover;
    cover->color = look.coverColor;
    Label(scene, "AdTitle", t, {0.5f, 0.86f}, {900, 90}, 60, look.title);
    if (!look.picture.empty()) {
        Image* picture =
            Node(scene, "AdPicture", t, {0.5f, 0.58f}, {0.5f, 0.58f}, {560, 560})->AddComponent<Image>();
        picture->sprite = look.picture;
        picture->raycastTarget = false;
    }
    Label(scene, "AdCaption", t, {0.5f, 0.36f}, {900, 140}, 38, look.caption);

    auto* panel = root->AddComponent<SimulatedAdPanel>();
    // Starts empty because each Open writes the text through ShowCountdown.
    panel->CountdownText = Label(scene, "AdCountdown", t, {0.5f, 0.26f}, {900, 90}, 52, "");
    GameObject* close = Node(scene, "AdCloseButton", t, {0.86f, 0.95f}, {0.86f, 0.95f}, {240, 110});
    Image* closeImage = close->AddComponent<Image>();
    // An empty closeSprite falls back to the cover's sprite, so the button still has a graphic to
    // show.
    closeImage->sprite = look.closeSprite.empty() ? look.cover : look.closeSprite;
    Button* closeButton = close->AddComponent<Button>();
    closeButton->SetTargetGraphic(closeImage);
    Label(scene, "Text", &close->transform(), {0.5f, 0.5f}, {240, 110}, 44, "CLOSE");
    // The raw pointer is usable here because the button and the panel component sit under the same
    // root object.
    closeButton->onClick.AddListener([panel] { panel->Close(); });
    panel->CloseButton = closeButton;

    root->SetActive(false);
    panel_ = panel;
}

// The outcome is passed on only in headless playback. In the panel, the player decides it by
// waiting for the countdown or closing early.
void SimulatedAds::PlayRewarded(RewardedOutcome outcome) {
    SimulatedAdPanel* panel = panel_.Get();
    if (!panel) {
        Log::Info("Ads: no scene shows the simulated video; it plays out unseen");
        HeadlessAds::PlayRewarded(outcome);
        return;
    }
    // Remembered now and compared in each callback, so a late callback from an older request
    // cannot report to the listener of a newer one.
    const uint64_t request = rewardedRequest();
    CallbackQueue::Post(token_, [this, request] {
        // Fetched again because the panel seen above may be gone by the time the queue runs this.
        SimulatedAdPanel* shown = panel_.Get();
        if (request != rewardedRequest() || !shown) {
            return;
        }
        // The listener is copied before the call, so a handler may replace the registered one
        // while it runs.
        if (RewardedListener l = rewardedListener(); l.onOpening) {
            l.onOpening();
        }
        shown->Open(
            rewardSeconds_, true,
            [this, request] {
                // The request may have changed while the ad was on screen, so it is checked again
                // at each report. The earned report comes while the panel is still open, ahead of
                // the closed one.
                if (request != rewardedRequest()) {
                    return;
                }
                if (RewardedListener l = rewardedListener(); l.onEarnedReward) {
                    l.onEarnedReward(reward());
                }
            },
            [this, request] {
                if (request != rewardedRequest()) {
                    return;
                }
                if (RewardedListener l = rewardedListener(); l.onClosed) {
                    l.onClosed();
                }
            });
    });
}

void SimulatedAds::PlayInterstitial() {
    SimulatedAdPanel* panel = panel_.Get();
    if (!panel) {
        HeadlessAds::PlayInterstitial();
        return;
    }
    const uint64_t request = interstitialRequest();
    CallbackQueue::Post(token_, [this, request] {
        SimulatedAdPanel* shown = panel_.Get();
        if (request != interstitialRequest() || !shown) {
            return;
        }
        if (InterstitialListener l = interstitialListener(); l.onOpened) {
            l.onOpened();
        }
        // With no reward to earn, Update does nothing and the panel simply waits to be closed.
        shown->Open(0.0f, false, nullptr, [this, request] {
            if (request != interstitialRequest()) {
                return;
            }
            if (InterstitialListener l = interstitialListener(); l.onClosed) {
                l.onClosed();
            }
        });
    });
}

} // namespace tv
