// The ad wrapper over the headless network: one outcome per rewarded request, handlers attached once,
// the interstitial's unit by the test switch and its reloads backing off, and the play-time counter.
#include "services/AdManager.h"

#include "platform/core/Scene.h"
#include "platform/services/Services.h"
#include "services/Config.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tv {
namespace {

// Each test gets a network and a scene of its own, made by the member initialisers before SetUp
// runs. The scene owns the manager; ads only points at it.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::ResetToHeadless();
        // Goes after the reset, which would otherwise put the default services back over the
        // network the tests script and count on.
        Services::SetAds(network);
        Config::SetResource(
            R"({"AdUnits": {"CONST_INTERSTITIAL_ID": "inter", "CONST_TEST_INTERSTITIAL_ID": "test-inter",
                                "CONST_REVIVE_ID": "revive", "CONST_SKILL_ITEM_ID": "skill",
                                "CONST_JUMP_ITEM_ID": "jump"}})");
    }
    void TearDown() override {
        // The manager goes down with its scene first, while the settings and the network it worked
        // with are still in place.
        scene.reset();
        Config::SetResource({});
        Services::ResetToHeadless();
    }
    AdManager& Build() {
        ads = scene->CreateGameObject("AdManager")->AddComponent<AdManager>();
        // One frame lets the new component start before a test uses it.
        Frame();
        return *ads;
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // At 0.02 s a frame, 50 frames make one second; the frame counts below rest on this.
            scene->Tick(0.02f);
        }
    }
    // Requests a video; its outcomes collect in pending.back().
    void Request(AD_TYPE type) {
        // Shared with the callback, so an outcome that arrives frames later still has a list to
        // land in, and pending[i] belongs to request i.
        auto outcomes = std::make_shared<std::vector<AD_TYPE>>();
        ads->LoadRewardVideo(
            type, [outcomes](AD_TYPE t) { outcomes->push_back(t); }, "unit");
        pending.push_back(outcomes);
    }

    std::shared_ptr<HeadlessAds> network = std::make_shared<HeadlessAds>();
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    AdManager* ads = nullptr;
    std::vector<std::shared_ptr<std::vector<AD_TYPE>>> pending;
};

TEST_F(AdManagerTest, EachRewardedRequestHearsExactlyOneOutcome) {
    Build();
    struct Case {
        RewardedOutcome outcome;
        AD_TYPE heard;
    };
    for (const Case c :
         {Case{RewardedOutcome::Rewarded, AD_TYPE::REVIVE}, Case{RewardedOutcome::Cancelled, AD_TYPE::CANCEL},
          Case{RewardedOutcome::FailedToLoad, AD_TYPE::NONE}}) {
        network->ScriptRewarded(c.outcome);
        Request(AD_TYPE::REVIVE);
        Frame(4);
        // Comparing the whole list checks the value and also that nothing was heard twice.
        EXPECT_EQ(*pending.back(), std::vector<AD_TYPE>{c.heard});
    }
    // A second failure event of the same request reaches nobody.
    ads->HandleRewardedAdFailedToLoad("No fill");
    EXPECT_EQ(pending.back()->size(), 1u);
}

TEST_F(AdManagerTest, ANewRequestTakesOverAndPaysOnceHoweverManyCameBefore) {
    Build();
    for (int i = 0; i < 3; ++i) {
        Request(AD_TYPE::DOUBLEGOLD);
    }
    // No frame passes between the requests, so all three are made before any outcome can arrive.
    // Each one loads, but only the last is shown and heard.
    Frame(4);
    EXPECT_TRUE(pending[0]->empty());
    EXPECT_TRUE(pending[1]->empty());
    EXPECT_EQ(*pending[2], std::vector<AD_TYPE>{AD_TYPE::DOUBLEGOLD});
    EXPECT_EQ(network->CountCalls("load-rewarded"), 3);
    EXPECT_EQ(network->CountCalls("show-rewarded"), 1);
}

TEST_F(AdManagerTest, UnitsComeFromTheSettingsAndTheJumpHasItsOwn) {
    // The lookup is static and reads the settings alone, so it works before a manager is built.
    EXPECT_EQ(AdManager::RewardedUnitFor(AD_TYPE::REVIVE), "revive");
    EXPECT_EQ(AdManager::RewardedUnitFor(AD_TYPE::GOD), "skill");
    EXPECT_EQ(AdManager::RewardedUnitFor(AD_TYPE::JUMP), "jump");
    EXPECT_EQ(AdManager::RewardedUnitFor(AD_TYPE::REWARD_SHARE), "");
    Build();
    EXPECT_EQ(ads->interstitialUnit(), "inter");

    // The old manager dies here and ads dangles until the next Build, which must follow the new
    // settings.
    scene = std::make_unique<Scene>();
    Config::SetResource(
        R"({"IsGoogleAdTest": true, "AdUnits": {"CONST_TEST_INTERSTITIAL_ID": "test-inter"}})");
    Build();
    EXPECT_EQ(ads->interstitialUnit(), "test-inter");
}

TEST_F(AdManagerTest, AFailingInterstitialIsAskedForLessAndLessOften) {
    // Four failures are queued; the load after them succeeds.
    for (int i = 0; i < 4; ++i) {
        network->ScriptInterstitialLoad(false);
    }
    Build();
    Frame();
    EXPECT_EQ(network->CountCalls("load-interstitial"), 1);
    EXPECT_FLOAT_EQ(ads->interstitialRetryDelay(), AdManager::kInterstitialRetryFirst);
    // Loads at 0, 2, 6 and 14 s: after 15 s four loads, not one per frame.
    Frame(15 * 50);
    EXPECT_EQ(network->CountCalls("load-interstitial"), 4);
    EXPECT_FLOAT_EQ(ads->interstitialRetryDelay(), 8.0f * AdManager::kInterstitialRetryFirst);
    // The fifth load succeeds and the back-off starts over.
    Frame(20 * 50);
    // The waits double: 2, 4, 8, then 16 s. The fourth load at 14 s thus puts the fifth at about
    // 30 s, within the 35 s run by now.
    EXPECT_EQ(network->CountCalls("load-interstitial"), 5);
    EXPECT_TRUE(network->IsInterstitialLoaded());
    EXPECT_FLOAT_EQ(ads->interstitialRetryDelay(), 0.0f);
}

TEST_F(AdManagerTest, ThePlayTimerRunsOnlyInPlayAndResumesWhereItStopped) {
    Build();
    bool playing = true;
    ads->IsInPlay = [&playing] { return playing; };
    // Once the timer passes this limit, gameoverCounter returns to 0 and the timer starts over.
    ads->checkTimer = 1;
    ads->gameoverCounter = 3;
    Frame(25);
    EXPECT_NEAR(ads->timer, 0.5f, 0.03f);
    playing = false;
    // Two seconds out of play would pass the limit if they counted.
    Frame(100);
    EXPECT_NEAR(ads->timer, 0.5f, 0.03f);
    EXPECT_EQ(ads->gameoverCounter, 3);
    playing = true;
    // 0.5 s kept plus 26 frames of 0.02 s gives 1.02 s, just past the limit.
    Frame(26);
    EXPECT_EQ(ads->gameoverCounter, 0);
    EXPECT_LT(ads->timer, 0.1f);
}

} // namespace
} // namespace tv
