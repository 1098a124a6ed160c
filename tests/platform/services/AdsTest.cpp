// The ad networks of the device layer: headless outcomes by default, script and unit, and the desktop's
// simulated panel, watched to its end or closed early, over a game held still while it shows.
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/services/CallbackQueue.h"
#include "platform/services/Services.h"
#include "platform/services/SimulatedAds.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Every event of one rewarded request, in order; the listener shows the video once it is loaded.
RewardedListener Recorder(AdsService& ads, std::vector<std::string>& events) {
    // The callbacks keep references to ads and events, so both must outlive the request. Showing
    // from within onLoaded means that a single LoadRewarded call leads through the whole sequence.
    RewardedListener l;
    l.onLoaded = [&ads, &events] {
        events.push_back("loaded");
        ads.ShowRewarded();
    };
    l.onFailedToLoad = [&events](const std::string& m) { events.push_back("failed:" + m); };
    l.onOpening = [&events] { events.push_back("opening"); };
    l.onEarnedReward = [&events](const AdReward&) { events.push_back("reward"); };
    l.onClosed = [&events] { events.push_back("closed"); };
    return l;
}

// Services is shared by the whole process, so it is reset before and after each test to keep one
// test's ad network out of the next.
class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override { Services::ResetToHeadless(); }
    void TearDown() override {
        // The runner was built on a reference to the scene, so it has to go first.
        runner.reset();
        scene.reset();
        Services::ResetToHeadless();
    }
    // Declared before the runner, whose initialiser dereferences it. The runner steps 0.1 s a
    // frame.
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::unique_ptr<HeadlessRunner> runner = std::make_unique<HeadlessRunner>(*scene, 0.1f);
};

struct OutcomeCase {
    const char* name;
    RewardedOutcome byDefault;
    const char* unit;
    // The exact expected sequence; a missing, extra or misplaced event fails the case.
    std::vector<std::string> events;
};

TEST_F(AdsFixture, HeadlessVideosEndAsTheDefaultSaysUnlessTheirUnitCannotFill) {
    // The last two rows default to a reward and still fail, because an empty or unfillable unit
    // outranks the default outcome.
    const OutcomeCase cases[] = {
        {"default reward", RewardedOutcome::Rewarded, "unit", {"loaded", "opening", "reward", "closed"}},
        {"default cancel", RewardedOutcome::Cancelled, "unit", {"loaded", "opening", "closed"}},
        {"default fail", RewardedOutcome::FailedToLoad, "unit", {"failed:No fill"}},
        {"no unit", RewardedOutcome::Rewarded, "", {std::string("failed:") + kInvalidAdUnitMessage}},
        {"failing test unit", RewardedOutcome::Rewarded, "never", {"failed:No fill"}},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new network for each case, so no setting carries over from the row before.
        HeadlessAds ads;
        ads.SetDefaultOutcome(c.byDefault);
        ads.SetNoFillUnits({"never"});
        std::vector<std::string> events;
        ads.LoadRewarded(c.unit, Recorder(ads, events));
        // Frames have to run before the check, as the events may be spread over several of them.
        runner->RunFrames(4);
        EXPECT_EQ(events, c.events);
    }
    // A scripted outcome still comes first.
    HeadlessAds ads;
    ads.SetDefaultOutcome(RewardedOutcome::FailedToLoad);
    // The script beats the failing default set just above, so the video is rewarded after all.
    ads.ScriptRewarded(RewardedOutcome::Rewarded);
    std::vector<std::string> events;
    ads.LoadRewarded("unit", Recorder(ads, events));
    runner->RunFrames(4);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

// Puts the simulated network in place of the headless one, with a 5 s video and its panel attached
// to the scene. The time scale is global too, so it starts at 1 and is put back afterwards.
class SimulatedPanel : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        ads = std::make_shared<SimulatedAds>(5.0f);
        Services::SetAds(ads);
        ads->Attach(*scene);
        Time::SetTimeScale(1.0f);
    }
    void TearDown() override {
        // A test that stops while the panel is open would otherwise leave the time scale at 0 for
        // later tests.
        Time::SetTimeScale(1.0f);
        AdsFixture::TearDown();
    }
    // Loads a video and runs until the panel shows it.
    void Watch() {
        ads->LoadRewarded("unit", Recorder(*ads, events));
        // The panel need not be up as soon as the load is asked for, so frames are run for up to a
        // second until it shows.
        ASSERT_TRUE(runner->RunUntil([this] { return ads->panel()->showing(); }, 1.0));
    }
    std::shared_ptr<SimulatedAds> ads;
    std::vector<std::string> events;
};

TEST_F(SimulatedPanel, ClosingBeforeTheCountdownEndsCancelsAndLetsTheGameGoOn) {
    Watch();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game is held while the ad covers it";
    runner->RunFor(3.0);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening"}));
    // The countdown goes on although the time scale is 0: 5 - 3 leaves about 2 s. The tolerance
    // leaves room for one 0.1 s frame.
    EXPECT_NEAR(ads->panel()->remaining(), 2.0f, 0.15f);
    ASSERT_TRUE(runner->PressButton("AdCloseButton"));
    // No frame is run after the press, so closing must report and restore the time scale at once.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(ads->panel()->showing());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SimulatedPanel, AVideoWatchedToItsEndPaysOnceBeforeTheClose) {
    Watch();
    // One second longer than the video: the reward comes when the countdown ends, not on closing.
    runner->RunFor(6.0);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward"}));
    EXPECT_TRUE(ads->panel()->showing()) << "the player closes the ad";
    ASSERT_TRUE(runner->PressButton("AdCloseButton"));
    // The extra second would bring to light a second reward or a second close.
    runner->RunFor(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SimulatedPanel, AnInterstitialShowsUntilClosedAndFailedLoadsNeverOpenThePanel) {
    // Hides the fixture's list of the same name, which Watch fills for rewarded videos.
    std::vector<std::string> events;
    InterstitialListener l;
    l.onLoaded = [&] { events.push_back("loaded"); };
    l.onOpened = [&] { events.push_back("opened"); };
    l.onClosed = [&] { events.push_back("closed"); };
    ads->LoadInterstitial("inter", l);
    runner->RunFrames(2);
    // Unlike Recorder, this listener does not show the ad when it loads, so the test does it after
    // giving the load two frames.
    ads->ShowInterstitial();
    ASSERT_TRUE(runner->RunUntil([this] { return ads->panel()->showing(); }, 1.0));
    // An interstitial has no reward to lose, so closing it right away gives the same events as
    // waiting.
    ASSERT_TRUE(runner->PressButton("AdCloseButton"));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));

    std::vector<std::string> rewarded;
    // With a failed load onLoaded is never called, so Recorder never asks to show and the panel
    // stays shut.
    ads->ScriptRewarded(RewardedOutcome::FailedToLoad);
    ads->LoadRewarded("unit", Recorder(*ads, rewarded));
    runner->RunFrames(4);
    EXPECT_EQ(rewarded, (std::vector<std::string>{"failed:No fill"}));
    EXPECT_FALSE(ads->panel()->showing());
}

} // namespace
} // namespace tv
