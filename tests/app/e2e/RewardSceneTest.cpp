// Revives and the double reward on the real scene against the embedded reference server: gold revives at
// the server's prices, ad revives within their limits, the clear's gold doubled by an ad, and ads that
// fail, are closed early or whose view the server never hears of paying nothing.
#include "ServerSceneFixture.h"
#include "app/GameSceneAds.h"
#include "services/AdManager.h"
#include "services/LocalizeManager.h"
#include "toolkit/GameObjectPool.h"

#include <gtest/gtest.h>

namespace tv::test {
namespace {

// Plays whole revive and reward flows on the real scene and compares three sides after each: what
// the scene and GameData show, which requests were sent, and the account the server keeps. The
// tests begin with StartWith, which sets the economy, starts up and reaches the lobby, and then
// get to a pop-up through PlayToGame and LoseTheRun or through ClearWithTailBonus. After a press
// the runner has to run frames before its effects can be checked. The scripted ad network stands
// in for real ads and counts the loads.
class RewardSceneTest : public ServerSceneTest {
protected:
    // Starts with this much gold on the new account and the headless ad network of the tests.
    void StartWith(int gold, int reviveAds = 2) {
        // The edit has to come before Start, since the game reads the server's figures at
        // start-up.
        EditEconomy([gold, reviveAds](nlohmann::json& e) {
            e["new_account"]["gold"] = gold;
            e["revive"]["revive_ad"] = reviveAds;
        });
        Start();
        // The test keeps its own pointer to the network, to choose outcomes and count loads while
        // the game uses it.
        Services::SetAds(network);
        ReachLobby();
    }

    void PlayToGame() {
        // A failed ASSERT in a helper ends only the helper; the test itself carries on with its
        // next line.
        ASSERT_TRUE(runner->PressButton("PlayButton"));
        ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    }

    // The snake loses every part at once; the game-over pop-up opens.
    void LoseTheRun() {
        SnakeMovement& snake = *game.snake;
        for (GameObject* part : snake.BodyParts) {
            // Every part goes back to its pool before the list is cleared; clearing alone would
            // leave parts active in the scene that the snake no longer lists.
            snake.snakePool.InActiveGameObject(part);
        }
        snake.BodyParts.clear();
        ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAMEOVER; }, 1.0));
        runner->RunFrames(2);
    }

    // Presses a revive button and waits until the run is played again with a snake.
    void ReviveWith(const char* button) {
        ASSERT_TRUE(runner->PressButton(button));
        // Both conditions are needed: the state alone does not show that the snake has its body
        // back, and LoseTheRun takes that body apart again.
        ASSERT_TRUE(runner->RunUntil(
            [this] { return run().gameState == GameState::GAME && !game.snake->BodyParts.empty(); }, 4.0));
    }

    // A short god-mode run to the clear pop-up whose tally is exactly 10 gold per tail part beyond four.
    void ClearWithTailBonus(int extraParts) {
        game.controller->IsShotDistance = true;
        PlayToGame();
        FoodManager& food = *game.controller->FM.Get();
        food.SetEnabled(false);
        // Whatever is already laid out is put away as well, so nothing picked up on the way can
        // change the tally.
        for (GameObjectPool* pool :
             {&food.foodPool, &food.starPool, &food.godModePool, &food.firePool, &food.boosterPool}) {
            pool->AllObjectToInActive();
        }
        // With 10 for each part and nothing for stars, four extra parts make a clear worth 4 * 10
        // = 40.
        game.controller->FoodCoinMoeny = 10;
        game.controller->StarCoinMoney = 0;
        for (int i = 0; i < extraParts; ++i) {
            game.snake->AddBodyPart();
        }
        game.snake->isPowerUpSpeed = true;
        // The clear is first scheduled and then faded in, so the two waits follow one another; an
        // alpha of exactly 1 means the fade has finished.
        ASSERT_TRUE(runner->RunUntil([this] { return game.controller->IsInvoking("SetGameClear"); }, 20.0));
        ASSERT_TRUE(runner->RunUntil([this] { return game.controller->GAMECLEAR_CG->alpha == 1.0f; }, 3.0));
        // The pop-up pops in and its coins fly before the buttons are pressed.
        runner->RunFor(1.5);
        ASSERT_TRUE(game.controller->TrClearButtons->activeSelf());
    }

    // Null until a view has been sent, so tests assert on it before they read its parameters.
    const APIManager::RequestNote* LastAdView() const { return LastSent("user_ad"); }
    std::string Localized(const char* key) const { return LocalizeManager::Instance()->GetString(key); }

    // GoogleTest builds a new fixture for each test, so the call counts start from zero every
    // time.
    std::shared_ptr<HeadlessAds> network = std::make_shared<HeadlessAds>();
};

TEST_F(RewardSceneTest, GoldRevivesCostTheServersPricesInTurnAndTheFourthStillTheThird) {
    // Enough for all four revives: 100 + 200 + 300 + 300 = 900.
    StartWith(5000);
    PlayToGame();
    const std::vector<int> prices = GameData::Instance().ReviveCostList;
    ASSERT_EQ(prices, (std::vector<int>{100, 200, 300})) << "the server's prices, read at start-up";
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        LoseTheRun();
        // The index stops at the last price: rounds 0 to 3 cost 100, 200, 300 and 300.
        const int price = prices[std::min<size_t>(i, 2)];
        EXPECT_EQ(game.ui->ReviveCostText->text, std::to_string(price));
        // The server's balance is read before the press, so the difference below is the cost of
        // this revive alone.
        const int before = ServerAccount(false);
        ReviveWith("GoldButton");
        EXPECT_EQ(ServerAccount(false), before - price);
        EXPECT_EQ(GameData::Instance().USER_GOLD, before - price);
        // The count stops at 2, the index of the last price, and so runs 1, 2, 2, 2.
        EXPECT_EQ(GameData::Instance().REVIVE_GAME_COUNT, std::min<int>(static_cast<int>(i) + 1, 2));
        EXPECT_EQ(game.controller->GAME_CG->alpha, 1.0f);
        EXPECT_EQ(game.controller->GAMEOVER_CG->alpha, 0.0f);
    }
    EXPECT_EQ(game.controller->ReviveCount, 0) << "gold revives are not counted against the ad limit";
    EXPECT_EQ(network->CountCalls("load-rewarded"), 0);
}

TEST_F(RewardSceneTest, LowMoneyShowsTheGoldToastAndLeavesThePopUpOpen) {
    // Less than the first revive price of 100.
    StartWith(50);
    PlayToGame();
    LoseTheRun();
    const int before = ServerAccount(false);
    ASSERT_TRUE(runner->PressButton("GoldButton"));
    runner->RunFrames(5);
    EXPECT_TRUE(Toasted("Not Enough Gold"));
    EXPECT_EQ(run().gameState, GameState::GAMEOVER);
    EXPECT_EQ(game.controller->GAMEOVER_CG->alpha, 1.0f);
    // A loading cover left up would take the presses that the pop-up still has to accept.
    EXPECT_FALSE(game.controller->GameObject_Loading->activeSelf());
    EXPECT_EQ(ServerAccount(false), before);
    EXPECT_TRUE(runner->IsButtonInteractive("GoldButton")) << "the player can try again or revive by ad";
    EXPECT_TRUE(runner->IsButtonInteractive("ReviveButton"));
}

TEST_F(RewardSceneTest, TwoAdRevivesHideTheAdButtonAndCentreTheGoldOne) {
    StartWith(500);
    PlayToGame();
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        LoseTheRun();
        ASSERT_TRUE(game.controller->ReviveButton->gameObject()->activeSelf());
        ReviveWith("ReviveButton");
        ASSERT_TRUE(LastAdView());
        // The server knows ad kinds by number: a revive is reported as 80 and the double reward as
        // 81.
        EXPECT_EQ(Param(*LastAdView(), "type"), "80");
        EXPECT_EQ(game.controller->ReviveCount, i);
        EXPECT_EQ(GameData::Instance().REVIVE_AD_COUNT, i);
        runner->RunFor(1.2);
    }
    // The ad button goes as soon as the second ad revive has been used, before the next loss opens
    // the pop-up.
    EXPECT_FALSE(game.controller->ReviveButton->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(game.controller->GoldButton->transform().localPosition().x, 0.0f);
    LoseTheRun();
    EXPECT_FALSE(runner->IsButtonInteractive("ReviveButton"));
    EXPECT_TRUE(runner->IsButtonInteractive("GoldButton"));
    // The third loss loads no ad.
    EXPECT_EQ(network->CountCalls("load-rewarded"), 2);
}

TEST_F(RewardSceneTest, ARunLimitOfOneRefusesTheSecondAdReviveWhileOtherAdsStillPlay) {
    StartWith(500, 1);
    PlayToGame();
    // The limit set in the server's economy has reached the device, which is what refuses the
    // second ad below.
    ASSERT_EQ(GameData::Instance().REVIVE_AD_CONFIG, 1);
    LoseTheRun();
    ReviveWith("ReviveButton");
    LoseTheRun();
    ASSERT_TRUE(runner->PressButton("ReviveButton"));
    runner->RunFrames(5);
    EXPECT_TRUE(Toasted("No Ads!"));
    // The refusal comes before an ad is loaded, so the player never watches one that would not
    // count.
    EXPECT_EQ(network->CountCalls("load-rewarded"), 1);
    EXPECT_EQ(SentCount("user_ad"), 1);
    EXPECT_EQ(run().gameState, GameState::GAMEOVER);
    EXPECT_FALSE(game.controller->bIsSendAd) << "the refusal leaves the ad buttons working";

    // Called directly, since the button for the double reward belongs to the clear pop-up and this
    // run was lost.
    game.controller->BtnToRewardAd(AD_TYPE::DOUBLEGOLD);
    runner->RunFrames(5);
    EXPECT_EQ(network->CountCalls("load-rewarded"), 2);
    ASSERT_TRUE(LastAdView());
    EXPECT_EQ(Param(*LastAdView(), "type"), "81");
}

TEST_F(RewardSceneTest, PressingReviveByAdTwiceFetchesOneAd) {
    StartWith(500);
    PlayToGame();
    LoseTheRun();
    ASSERT_TRUE(runner->PressButton("ReviveButton"));
    EXPECT_TRUE(game.controller->GameObject_Loading->activeSelf()) << "the cover takes the next press";
    // A second tap that got through before the cover.
    game.controller->BtnToRewardAd(AD_TYPE::REVIVE);
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    // A second ad would need a few frames to show up in the counts below.
    runner->RunFrames(5);
    EXPECT_EQ(network->CountCalls("load-rewarded"), 1);
    EXPECT_EQ(SentCount("user_ad"), 1);
    EXPECT_EQ(game.controller->ReviveCount, 1);
    EXPECT_EQ(GameData::Instance().REVIVE_AD_COUNT, 1);
}

TEST_F(RewardSceneTest, AClearOfFortyDoubledSendsEightyAndShowsPlusEightyFromTheStart) {
    StartWith(500);
    ClearWithTailBonus(4);
    GameData& data = GameData::Instance();
    ASSERT_EQ(data.GAME_RESULT_GOLD, 40);
    // The label shows the doubled sum, 2 * 40, before any ad has been watched.
    EXPECT_EQ(game.controller->AdMoneyText->text, "+80");
    const int afterClear = ServerAccount(false);
    ASSERT_TRUE(runner->IsButtonInteractive("DoubleButton"));
    ASSERT_TRUE(runner->PressButton("DoubleButton"));
    // The clear has already sent one gamelog, so the double reward's is the second.
    ASSERT_TRUE(runner->RunUntil([this] { return SentCount("gamelog") == 2 && LastReply("gamelog"); }, 3.0));
    runner->RunFrames(3);

    ASSERT_TRUE(LastAdView());
    EXPECT_EQ(Param(*LastAdView(), "type"), "81");
    const APIManager::RequestNote* log = LastSent("gamelog");
    ASSERT_TRUE(log);
    EXPECT_EQ(Param(*log, "levelcomplete"), "2");
    EXPECT_EQ(Param(*log, "addgold"), "80");
    EXPECT_EQ(Param(*log, "stage"), "0") << "the stage that was cleared, not the one the clear moved on to";
    EXPECT_EQ(LastReply("gamelog")->result, "SUCCESS");
    // The 80 comes on top of the balance read after the clear, and the server and the device have
    // to agree on it.
    EXPECT_EQ(ServerAccount(false), afterClear + 80);
    EXPECT_EQ(data.USER_GOLD, afterClear + 80);
    runner->RunFor(2.0); // the readouts count up as the double reward's coins arrive
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, std::to_string(afterClear + 80));
    EXPECT_FALSE(runner->IsButtonInteractive("DoubleButton")) << "once per clear";
    EXPECT_TRUE(Toasted(Localized("ads_reward")));

    // The next stage offers the double again.
    ASSERT_TRUE(runner->PressButton("NextButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 5.0));
    // The double is spent for one clear only; starting the next stage makes the button usable
    // again and resets the reward flag.
    EXPECT_TRUE(game.controller->AdButton->interactable);
    EXPECT_FALSE(game.controller->bIsRewardAd);
}

TEST_F(RewardSceneTest, FailedClosedOrUnreportedAdsPayNothing) {
    StartWith(500);
    ClearWithTailBonus(4);
    const int afterClear = ServerAccount(false);
    // Each outcome is paired with the key of the localized toast that it must show.
    const struct {
        RewardedOutcome outcome;
        const char* toast;
    } outcomes[] = {{RewardedOutcome::FailedToLoad, "ad_fail"}, {RewardedOutcome::Cancelled, "cancel"}};
    for (const auto& c : outcomes) {
        SCOPED_TRACE(c.toast);
        // The outcome is chosen before the press, because the press is what loads the ad.
        network->ScriptRewarded(c.outcome);
        ASSERT_TRUE(runner->PressButton("DoubleButton"));
        runner->RunFrames(6);
        EXPECT_TRUE(Toasted(Localized(c.toast)));
        // An ad that was not watched to its end is not reported, so the server has nothing to pay
        // for.
        EXPECT_EQ(SentCount("user_ad"), 0);
        EXPECT_EQ(ServerAccount(false), afterClear);
        EXPECT_TRUE(runner->IsButtonInteractive("DoubleButton")) << "the player may try again";
    }

    // The ad is watched but its view never reaches the server: nothing is paid, and this clear's double
    // is spent.
    const std::string home = GameData::API_CALLS_HOME;
    // Nothing answers at this address, so the request ends in a network error. The address is
    // static and shared by every test, which is why the old one is put back afterwards.
    GameData::API_CALLS_HOME = "http://127.0.0.1:1/";
    ASSERT_TRUE(runner->PressButton("DoubleButton"));
    // The two failed ads sent no view, so the first reply to appear here belongs to this one.
    ASSERT_TRUE(runner->RunUntil([this] { return LastReply("user_ad") != nullptr; }, 3.0));
    runner->RunFrames(3);
    GameData::API_CALLS_HOME = home;
    EXPECT_TRUE(LastReply("user_ad")->networkError);
    // Still just the clear's own gamelog: without a confirmed view the doubled gold is never sent.
    EXPECT_EQ(SentCount("gamelog"), 1);
    EXPECT_EQ(ServerAccount(false), afterClear);
    EXPECT_EQ(GameData::Instance().USER_GOLD, afterClear);
    EXPECT_FALSE(runner->IsButtonInteractive("DoubleButton"));
    // The request flag and the cover are cleared even though the request failed; otherwise the
    // controller would stay blocked.
    EXPECT_FALSE(game.controller->bIsSendAd);
    EXPECT_FALSE(game.controller->GameObject_Loading->activeSelf());
}

TEST_F(RewardSceneTest, TheDeviceAndTheServerAgreeOnEachKindsLimit) {
    // Beads may be watched for once a day, jumps without limit, and the wheel's ad is not offered.
    EditEconomy([](nlohmann::json& e) {
        // The entries are copied, changed and gathered in a new list, which replaces the old one
        // at the end; nothing is removed from the list while it is being walked.
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json limit : e["ads"]["limits"]) {
            const int type = limit["ad_type"];
            if (type == 500) {
                limit["maxcount"] = 1;
            } else if (type == 600) {
                limit["maxcount"] = 0;
            }
            if (type != 84) {
                kept.push_back(limit);
            }
        }
        e["ads"]["limits"] = kept;
    });
    // Comes after the edit above, because StartWith starts the server and the game reads the
    // limits then.
    StartWith(500);
    GameData& data = GameData::Instance();
    // Watches one ad of the kind through the game's one entry point; the server's answer to its view.
    auto watch = [&](AD_TYPE type) {
        // LastReply may still hold the answer to an earlier ad. Comparing the count shows whether
        // this call sent a view at all; without it, the second bead ad would seem to return the
        // first one's SUCCESS.
        const long views = SentCount("user_ad");
        game.controller->BtnToRewardAd(type);
        runner->RunFrames(6);
        return SentCount("user_ad") > views && LastReply("user_ad") ? LastReply("user_ad")->result
                                                                    : std::string("(not sent)");
    };
    // And what the server says to a view the device would not have sent.
    auto ask = [&](AD_TYPE type) {
        // Sends the view straight to the server, past the device's own limit, so that the server's
        // check is tested by itself.
        game.api->APICalls_AdView(static_cast<int>(type));
        runner->RunFrames(3);
        return LastReply("user_ad")->result;
    };

    EXPECT_EQ(watch(AD_TYPE::TICKET), "SUCCESS");
    EXPECT_EQ(data.DicADList[AD_TYPE::TICKET], 1);
    const int loads = network->CountCalls("load-rewarded");
    // The one view allowed for the day is used up, and the device refuses without asking the
    // server.
    EXPECT_EQ(watch(AD_TYPE::TICKET), "(not sent)");
    EXPECT_EQ(network->CountCalls("load-rewarded"), loads) << "no ad is played for a view the server refuses";
    EXPECT_TRUE(Toasted("No Ads!"));
    EXPECT_EQ(ask(AD_TYPE::TICKET), "AD LIMIT");

    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(watch(AD_TYPE::JUMP), "SUCCESS") << "a limit of 0 is no limit, on both sides";
    }

    // A kind missing from the list is refused, unlike one that is listed with a limit of 0.
    EXPECT_EQ(data.DicADConfigList.count(AD_TYPE::LUCKYWHEEL), 0u);
    EXPECT_EQ(watch(AD_TYPE::LUCKYWHEEL), "(not sent)");
    EXPECT_EQ(ask(AD_TYPE::LUCKYWHEEL), "BAD AD") << "a kind the server does not offer is refused by both";
    // None of the refusals may leave the controller believing that an ad is still under way.
    EXPECT_FALSE(game.controller->bIsSendAd);
}

} // namespace
} // namespace tv::test
