// The play and economy requests: what each sends and what its reply changes.
#include "server/LinkFixture.h"

namespace tv::test {
namespace {

// Adds a fixed auth key to the link fixture. It is set after the base SetUp, so the reset there
// cannot undo it.
class PlayTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        GameData::API_AUTHKEY = "0123456789ABCDEF";
    }
};

// Items 500 and 501 fill the same TICKET slot and the same token but travel by different paths:
// 500 goes to "ticket" and 501 to "change_state".
TEST_F(PlayTest, BeadUseGoesToTicketAndTheShopFormToChangeState) {
    // Only the path is matched when the server picks a reply, so both scripts can be set up before
    // either call is made.
    server.Reply("ticket", R"({"result":"SUCCESS","count":4,"token":"T1","ticket_time":"2026-12-22 10:00:00",
                               "ticket_free_time":"2026-12-22 09:30:00"})");
    server.Reply("change_state", R"({"result":"SUCCESS","count":7,"token":"T2"})");
    api->APICalls_UseItem(500);
    Settle();
    auto bead = server.Last("ticket");
    ASSERT_TRUE(bead);
    // This form ends in a bare "&" and carries no key part, unlike the revive, nick or simcity
    // queries below.
    EXPECT_EQ(bead->query, "id=test07&date=1700000000&work=useitem&val=500&");
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::TICKET], 4);
    EXPECT_EQ(GameData::Tickettokean, "T1");
    EXPECT_EQ(data().TICKET_FREE_TIME, DateTime::Make(2026, 12, 22, 9, 30, 0).value());
    EXPECT_TRUE(targets.Called("SetInvokePlay"));

    api->APICalls_UseItem(501);
    Settle();
    EXPECT_EQ(server.Last("change_state")->Param("val"), "501");
    // The count is replaced and not added to: 4 from the first reply becomes 7, and T1 gives way
    // to T2.
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::TICKET], 7);
    EXPECT_EQ(GameData::Tickettokean, "T2");
}

// Items 201 and 200 share the FOOD_5 slot and the same effects in the game. The cool-down is the
// one difference.
TEST_F(PlayTest, FiveBodyPartsStartTheCoolDownOnlyInTheirUseForm) {
    for (int item : {201, 200}) {
        // Cleared on each pass, or the counts and calls from item 201 would be mixed into the
        // check of item 200.
        targets.calls.clear();
        server.Reply("change_state", R"({"result":"SUCCESS","count":2})");
        api->APICalls_UseItem(item);
        Settle();
        EXPECT_EQ(targets.Count("AddBodyPart"), 5) << item;
        // Compares two bools, so the call must be there for item 200 and must be absent for item
        // 201.
        EXPECT_EQ(targets.Called("SetSkillDelay:200"), item == 200) << item;
        EXPECT_TRUE(targets.Called("SetScoreText:5,GAME_CG,0")) << item;
        EXPECT_TRUE(targets.Called("SetEffectAni")) << item;
        EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::FOOD_5], 2);
    }
}

// Follows a spin through both of its requests. The first reply brings the token and the slot to
// stop at; the second request claims the prize with that token.
TEST_F(PlayTest, AWheelSpinKeepsItsTokenAndTheChosenSlot) {
    // The slot number arrives as the string "6" and must still be read as the number 6.
    server.Reply("change_state", R"({"result":"SUCCESS","count":1,"token":"W9","lucky_wheel":"6"})");
    api->APICalls_UseItem(51);
    Settle();
    EXPECT_EQ(GameData::LuckyWheeltokean, "W9");
    EXPECT_EQ(data().LUCKYWHEEL_VAL, 6);
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::LUCKYWHEEL], 1);
    EXPECT_TRUE(targets.Called("StartNetworkSpin"));

    server.Reply("luckywheel", R"({"result":"SUCCESS","item":500,"count":3,"gold":10})");
    api->APICalls_LuckyWheel(12);
    Settle();
    auto claim = server.Last("luckywheel");
    // The key at the end is the date followed by the user id: 1700000000 and test07.
    EXPECT_EQ(claim->query, "id=test07&date=1700000000&work=roulette&val=12&key=1700000000test07");
    // The token from the spin reply goes back as a header and not as part of the query.
    EXPECT_EQ(claim->Header("tokean"), "W9");
    // Prize item 500 lands in the TICKET slot with the count of this reply, 3.
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::TICKET], 3);
}

// Gold from the reply is taken over whatever the prize is, but items 600 and 200 leave all slots
// at the 0 that Init gave them. Item 200 does write its slot when it is used through change_state,
// so the two replies are handled differently.
TEST_F(PlayTest, WheelPrizesOfOtherItemsChangeNoCount) {
    for (const char* item : {"600", "200"}) {
        server.Reply("luckywheel",
                     std::string(R"({"result":"SUCCESS","item":)") + item + R"(,"count":9,"gold":77})");
        api->APICalls_LuckyWheel(1);
        Settle();
        EXPECT_EQ(data().USER_GOLD, 77);
        for (auto [slot, count] : data().DicSkillItemList) {
            EXPECT_EQ(count, 0) << item << " slot " << static_cast<int>(slot);
        }
    }
}

// Covers both ways to fail: a reply that refuses, and no reply at all. Either must report
// PlayRequestFailed, or the player could not try again.
TEST_F(PlayTest, AFailedBeadRequestGivesThePlayButtonBack) {
    server.Reply("ticket", R"({"result":"NO BEAD"})");
    api->APICalls_UseItem(500);
    Settle();
    EXPECT_TRUE(targets.Called("PlayRequestFailed"));
    EXPECT_FALSE(targets.Called("SetInvokePlay"));

    targets.calls.clear();
    // Port 1 on loopback stands for a server that cannot be reached, as nothing is expected to
    // listen there. SetUp puts the address back for the next test.
    GameData::API_CALLS_HOME = "http://127.0.0.1:1/";
    api->APICalls_UseItem(500);
    Settle();
    EXPECT_TRUE(targets.Called("PlayRequestFailed"));
    EXPECT_TRUE(targets.Called("Loading_Stop"));
    // A lost connection also ends the loading display and tells the player.
    EXPECT_TRUE(targets.Called("Message:Cannot reach the game server. Please try again."));
}

TEST_F(PlayTest, GoldReviveCountsUpToTwo) {
    server.Reply("change_state", R"({"result":"SUCCESS","gold":"40"})");
    // The counter stops at 2: the three calls send val 1, 2 and 3, while the stored count becomes
    // 1, 2 and 2.
    for (int expected : {1, 2, 2}) {
        // Taken before the call, because the reply changes the counter. The query carries the
        // count this revive would reach, which on the third call is 3.
        int sent = data().REVIVE_GAME_COUNT + 1;
        api->APICalls_RevieWithGold();
        Settle();
        auto request = server.Last("change_state");
        EXPECT_EQ(request->query, "id=test07&date=1700000000&work=revive&val=" + std::to_string(sent) +
                                      "&key=1700000000test07");
        EXPECT_EQ(data().REVIVE_GAME_COUNT, expected);
    }
    // The third revive still goes through; reaching 2 limits the counter and not the call.
    EXPECT_EQ(targets.Count("SetREVIVE:true"), 3);
    EXPECT_EQ(data().USER_GOLD, 40);

    // The message for missing gold depends on the language flag, so the flag is set before the
    // request goes out.
    server.Reply("change_state", R"({"result":"LOW MONEY"})");
    targets.korean = true;
    api->APICalls_RevieWithGold();
    Settle();
    EXPECT_TRUE(targets.Called("Message:골드가 부족합니다."));
}

// Numbers from the server are brought into range before the client adds or compares them.
TEST_F(PlayTest, OutOfRangeServerNumbersAreClampedOnRead) {
    data().SetDayGift(std::vector<DayGiftInfo>{{1, 10, 0, 0}, {2, 20, 2, 0}});
    // Uses the two ends of the 32-bit range: the largest day index is read as kServerIntMax and
    // the negative gold as 0.
    server.Reply("change_state", R"({"result":"SUCCESS","day_gift_idx":2147483647,
                                     "day_gift_time":"2026-12-22 10:00:00","gold":-2147483648})");
    api->APICalls_DailyGift();
    Settle();
    EXPECT_EQ(data().DAILY_GIFT, kServerIntMax);
    EXPECT_EQ(data().USER_GOLD, 0);
    // The calendar holds days 1 and 2 only, so the huge day index has no successor and wraps to
    // day 1.
    EXPECT_EQ(data().NextGiftDay(data().DAILY_GIFT), 1);

    GameData::Tickettokean = "bead-2";
    // The same rule on another reply: the level is held at kServerIntMax, while the score of -5
    // and the negative gold both become 0.
    server.Reply("gamelog", R"({"result":"SUCCESS","level":2147483647,"best_score":-5,"gold":-2147483648})");
    api->APICalls_GaemLog(false);
    Settle();
    EXPECT_EQ(data().USER_LEVEL, kServerIntMax);
    EXPECT_EQ(data().USER_SCORE, 0);
    EXPECT_EQ(data().USER_GOLD, 0);
}

// The flag picks the form: true sends levelcomplete=2 and ends in UI_SetDoubleReward, false sends
// levelcomplete=1 and ends in SetEnableGameClear.
TEST_F(PlayTest, GameLogSendsTheRunAndTheDoubleRewardSendsLevelcomplete2) {
    data().USER_CURRENT_LEVEL = 4;
    data().GAME_RESULT_GOLD = 35;
    data().USER_SCORE = 120;
    GameData::Tickettokean = "bead-1";
    // Differs from the local score of 120 on purpose, so the last check can tell that the best
    // score from the server, 130, replaces it.
    server.Reply("gamelog", R"({"result":"SUCCESS","level":3,"best_score":130,"gold":500})");
    api->APICalls_GaemLog(true);
    Settle();
    auto request = server.Last("gamelog");
    EXPECT_EQ(request->query,
              "id=test07&date=1700000000&stage=4&levelcomplete=2&addgold=35&score=120&key=1700000000test07");
    EXPECT_EQ(request->Header("tokean"), "bead-1");
    EXPECT_TRUE(targets.Called("UI_SetDoubleReward"));
    EXPECT_FALSE(targets.Called("SetEnableGameClear"));
    EXPECT_EQ(data().USER_SCORE, 130);

    // With no token the header is left out altogether and not sent empty, which is why HasHeader
    // is used below.
    GameData::Tickettokean.clear();
    api->APICalls_GaemLog(false);
    Settle();
    request = server.Last("gamelog");
    EXPECT_EQ(request->Param("levelcomplete"), "1");
    EXPECT_FALSE(request->HasHeader("tokean"));
    EXPECT_TRUE(targets.Called("SetEnableGameClear"));
}

TEST_F(PlayTest, ClearingTheNewestStageOfACastleLotOpensTheCastlePopUp) {
    // The second unit starts with 10 and has type 2. Playing stage 9 and getting level 10 back
    // reaches it, and it sits at index 1, the number in PopUpSimCityUpdate:1.
    data().SimCityInfo = SimCityInfo{std::vector<SimCityUnit>{{5, 1, 100, 20, 60}, {10, 2, 200, 40, 60}}};
    data().USER_CURRENT_LEVEL = 9;
    Preferences::SetInt("AlreadyClear", 0);
    server.Reply("gamelog", R"({"result":"SUCCESS","level":10,"best_score":1,"gold":1})");
    api->APICalls_GaemLog(false);
    Settle();
    EXPECT_TRUE(targets.Called("PopUpSimCityUpdate:1"));
    EXPECT_TRUE(targets.Called("InputLobbyMessageType:4"));
    // The castle pop-up takes the place of the usual clear screen; only one of the two may open.
    EXPECT_FALSE(targets.Called("SetEnableGameClear"));

    // With the lot's building already standing, the clear goes on as usual.
    targets.calls.clear();
    // Type 2 now stands, so the same reply finds nothing new to offer. The scripted gamelog reply
    // is still in place and serves this second call as well.
    data().simCityBuildUnitList = {SimCityBuildUnit{1}, SimCityBuildUnit{2}};
    api->APICalls_GaemLog(false);
    Settle();
    EXPECT_FALSE(targets.Called("PopUpSimCityUpdate:1"));
    EXPECT_TRUE(targets.Called("SetEnableGameClear"));
}

// Each row names the ad type sent, the reply, the slot it fills, the count expected there and the
// call that marks that kind of ad.
TEST_F(PlayTest, AdViewRepliesSetTheRewardedCounts) {
    struct Case {
        int adType;
        const char* body;
        DetailShop_TYPE slot;
        int count;
        const char* call;
    };
    // The rows differ in where the count comes from. Type 83 takes count, 6, and not ad_count, 1.
    // Type 500 has no count and falls back to ad_count, 2. Type 300 sends its count as the string
    // "3".
    const Case cases[] = {
        {83, R"({"result":"SUCCESS","ad_type":83,"ad_count":1,"count":6})", DetailShop_TYPE::TICKET, 6,
         "SetToastMessageShare"},
        {500, R"({"result":"SUCCESS","ad_type":500,"ad_count":2})", DetailShop_TYPE::TICKET, 2,
         "Message:L(bead_reward)"},
        {300, R"({"result":"SUCCESS","ad_type":300,"ad_count":1,"count":"3"})", DetailShop_TYPE::FIRE, 3,
         "Message:L(ads_reward)"},
        {84, R"({"result":"SUCCESS","ad_type":84,"ad_count":1,"count":1})", DetailShop_TYPE::LUCKYWHEEL, 1,
         "BtnToStartSpin"},
    };
    // Slots are not reset between rows. TICKET goes from 6 to 2 between the first two, which shows
    // that the second reply replaces the count.
    for (const Case& c : cases) {
        targets.calls.clear();
        server.Reply("user_ad", c.body);
        api->APICalls_AdView(c.adType);
        Settle();
        EXPECT_EQ(server.Last("user_ad")->query,
                  "id=test07&date=1700000000&work=view&type=" + std::to_string(c.adType) + "&");
        EXPECT_EQ(data().DicSkillItemList[c.slot], c.count) << c.adType;
        EXPECT_TRUE(targets.Called(c.call)) << c.adType;
        EXPECT_TRUE(targets.Called("UpdateItem")) << c.adType;
    }
    // The number of views used is kept per ad type from ad_count, apart from the item counts: 1
    // for type 83 and 2 for type 500.
    EXPECT_EQ(data().DicADList[AD_TYPE::REWARD_SHARE], 1);
    EXPECT_EQ(data().DicADList[AD_TYPE::TICKET], 2);

    // A revive by ad passes false to SetREVIVE, where the revive paid in gold passes true.
    server.Reply("user_ad", R"({"result":"SUCCESS","ad_type":80,"ad_count":1})");
    api->APICalls_AdView(80);
    Settle();
    EXPECT_TRUE(targets.Called("SetREVIVE:false"));
}

TEST_F(PlayTest, ACastleAdReplyRefillsTheBuildingsAndHidesTheButtonsAtTheLimit) {
    // The limit is 2 and the reply reports 2 views, so the buttons go at the moment the limit is
    // reached and not one view later.
    data().DicADConfigList[AD_TYPE::MY_SIMCITY] = 2;
    server.Reply("user_ad",
                 R"({"result":"SUCCESS","ad_type":82,"ad_count":2,"my_simcity":[{"type":1},{"type":2}]})");
    api->APICalls_AdView(82);
    Settle();
    // The building list is taken from the my_simcity part of the ad reply.
    EXPECT_EQ(data().simCityBuildUnitList.size(), 2u);
    EXPECT_TRUE(targets.Called("HideSimCityAdButtons"));
    EXPECT_TRUE(targets.Called("UpdateSimCityRewardLists"));
    EXPECT_TRUE(targets.Called("SimMessage:L(btn_ad_halftime)"));
}

// With a limit of 0 a plain "used >= limit" test would always be true and hide the buttons after
// the first view. The counts 7 and 9 show that 0 is treated as no limit.
TEST_F(PlayTest, AnAdLimitOfZeroIsNoLimitAfterTheViewsReply) {
    data().DicADConfigList[AD_TYPE::MY_SIMCITY] = 0;
    data().DicADConfigList[AD_TYPE::TICKET] = 0;
    server.Reply("user_ad", R"({"result":"SUCCESS","ad_type":82,"ad_count":7,"my_simcity":[{"type":1}]})");
    api->APICalls_AdView(82);
    Settle();
    server.Reply("user_ad", R"({"result":"SUCCESS","ad_type":500,"ad_count":9,"count":4})");
    api->APICalls_AdView(500);
    Settle();
    EXPECT_TRUE(targets.Called("UpdateSimCityRewardLists"));
    EXPECT_FALSE(targets.Called("HideSimCityAdButtons"));
    EXPECT_FALSE(targets.Called("SetTicketAdBtnOff"));
}

TEST_F(PlayTest, ACastleTouchPlaysTheCoinsWhetherOrNotTheRewardMatchesAUnit) {
    data().SimCityInfo = SimCityInfo{std::vector<SimCityUnit>{{5, 3, 100, 20, 60}}};
    // A value that neither reply leads to. If it is still 9 afterwards, nothing was matched and
    // nothing written.
    data().SIMCITY_REWARD_NO = 9;
    // The reward of 25 differs from the 20 in the unit above, so this touch finds no match; the
    // later reply with 20 does.
    server.Reply("simcity", R"({"result":"SUCCESS","gold":60,"reward_gold":25,"my_simcity":[{"type":3}]})");
    api->APICalls_SimCityTouch(3);
    // Checked before Settle: the view is switched off as the request goes out, so it cannot be
    // touched again while the reply is pending.
    EXPECT_TRUE(targets.Called("SetSimCityEnabled:0,false"));
    Settle();
    EXPECT_EQ(server.Last("simcity")->query,
              "id=test07&date=1700000000&work=touch&type=3&key=1700000000test07");
    EXPECT_TRUE(targets.Called("PlaySimCityCoins:false"));
    EXPECT_TRUE(targets.Called("SetSimCityEnabled:0,true"));
    EXPECT_TRUE(targets.Called("PlaySound:getCoin,SimCity"));
    // With no match the reward number stays as it was and no score text appears, but gold, sound
    // and coins come through all the same.
    EXPECT_EQ(data().SIMCITY_REWARD_NO, 9);
    EXPECT_EQ(data().USER_GOLD, 60);
    for (const std::string& call : targets.calls) {
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix with any arguments after it.
        EXPECT_EQ(call.rfind("SetScoreText", 0), std::string::npos) << call;
    }

    targets.calls.clear();
    data().USER_CURRENT_LEVEL = 120; // the second castle town
    server.Reply("simcity", R"({"result":"SUCCESS","gold":80,"reward_gold":20,"my_simcity":[{"type":3}]})");
    api->APICalls_SimCityTouch(3);
    Settle();
    // The touched type 3 gives the number 2 here, and the same 2 is passed on as the index of the
    // score text.
    EXPECT_EQ(data().SIMCITY_REWARD_NO, 2);
    EXPECT_TRUE(targets.Called("SetScoreText:20,ScSimCity1,2"));
    EXPECT_TRUE(targets.Called("PlaySimCityCoins:false"));

    // A touch the server refuses switches the view on again.
    targets.calls.clear();
    // The level is still 120, so the view index is 1 here where the first touch had 0.
    server.Reply("simcity", R"({"result":"WAIT TIME"})");
    api->APICalls_SimCityTouch(3);
    Settle();
    EXPECT_TRUE(targets.Called("SetSimCityEnabled:1,true"));
    EXPECT_FALSE(targets.Called("PlaySimCityCoins:false"));
}

// Goes through a successful upgrade and three refusals. Each result has its own call, so the
// checks look for that call alone.
TEST_F(PlayTest, CastleUpgradeResults) {
    server.Reply("simcity", R"({"result":"SUCCESS","gold":"10","my_simcity":[{"type":1},{"type":2}]})");
    api->APICalls_SimCityUpgrade(2);
    // Recorded before any reply is handled, which keeps a second upgrade from being started
    // meanwhile.
    EXPECT_TRUE(targets.Called("BlockUpgradeButton"));
    Settle();
    EXPECT_EQ(server.Last("simcity")->Param("work"), "upgrade");
    // Upgrading type 2 reports index 1 with false. The HAVE TYPE case below passes true and -1
    // instead, as there is no new building to show.
    EXPECT_TRUE(targets.Called("SetSimCity:false,1"));
    EXPECT_TRUE(targets.Called("PlaySimCityCoins:true"));
    EXPECT_EQ(data().USER_GOLD, 10);

    struct Case {
        const char* result;
        const char* call;
    };
    // The success above left two buildings in the list and each of these replies carries one, so
    // the final size shows that a refusal can replace the list too.
    for (Case c : {Case{"HAVE TYPE", "SetSimCity:true,-1"}, Case{"LOW MONEY", "SimMessage:Not Enough Gold"},
                   Case{"LOW LEVEL", "SimMessage:Low Level ! Explore adventure and finish the chapter !"}}) {
        targets.calls.clear();
        server.Reply("simcity", std::string(R"({"result":")") + c.result + R"(","my_simcity":[{"type":1}]})");
        api->APICalls_SimCityUpgrade(3);
        Settle();
        EXPECT_TRUE(targets.Called(c.call)) << c.result;
    }
    EXPECT_EQ(data().simCityBuildUnitList.size(), 1u); // refilled by HAVE TYPE
}

// Three purchases in a row: an item, a skin and one the server refuses. Gold always ends at the
// value of the last successful reply: 300, then 100, and still 100 after the refusal.
TEST_F(PlayTest, GoldPurchasesAndTheirRefusals) {
    data().USER_GOLD = 500;
    server.Reply("change_state", R"({"result":"SUCCESS","gold":300,"count":2})");
    api->APICalls_GoldToItem(601, 2);
    EXPECT_TRUE(targets.Called("Loading_Start"));
    Settle();
    // Both the item and the wanted amount are sent; item 601 then fills the JUMP slot from the
    // count in the reply.
    EXPECT_EQ(server.Last("change_state")->query,
              "id=test07&date=1700000000&work=buyitemEx&val=601&count=2&");
    EXPECT_EQ(data().USER_GOLD, 300);
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::JUMP], 2);
    EXPECT_TRUE(targets.Called("Message:Your purchase is complete."));
    EXPECT_TRUE(targets.Called("SetSkillPopUp:true"));

    targets.calls.clear();
    server.Reply("change_state", R"({"result":"SUCCESS","gold":100})");
    // Item 105 is a skin, so it joins SkinList and opens through InputSkinType in place of the
    // skill pop-up.
    api->APICalls_GoldToItem(105, 1);
    Settle();
    EXPECT_EQ(data().SkinList, (std::vector<int>{105}));
    EXPECT_TRUE(targets.Called("InputSkinType:105"));
    EXPECT_FALSE(targets.Called("SetSkillPopUp:true"));

    targets.calls.clear();
    server.Reply("change_state", R"({"result":"LOW MONEY"})");
    api->APICalls_GoldToItem(301, 1);
    Settle();
    EXPECT_EQ(data().USER_GOLD, 100);
    EXPECT_FALSE(targets.Called("Message:Your purchase is complete."));
    // A refusal must still close the shop dialogs and end the loading display, or the player would
    // be stuck behind them.
    for (const char* call :
         {"SetConfirmShop:false", "SetDetailPopup:false", "Loading_Stop", "SetSkillPopUp:true"}) {
        EXPECT_TRUE(targets.Called(call)) << call;
    }
}

TEST_F(PlayTest, HeadChangeRebuildsTheSnakeWithTheSkinsLength) {
    // The new length is looked up by the head from the reply: skin 103 has 8, so 8 is the amount
    // passed on, and not the 4 of skin 100.
    data().DicTailList = {{100, 4}, {103, 8}};
    server.Reply("change_state", R"({"result":"SUCCESS","head_type":103})");
    api->APICalls_UseHead(103);
    Settle();
    EXPECT_EQ(server.Last("change_state")->Param("work"), "head_type");
    EXPECT_EQ(data().HEAD_TYPE, 103);
    EXPECT_TRUE(targets.Called("SetInitialAmount:8"));
    EXPECT_TRUE(targets.Called("ResetBodyParts"));
    // The loading display must enclose the whole change, so its start is the first call recorded
    // and its stop the last.
    EXPECT_EQ(targets.calls.front(), "Loading_Start");
    EXPECT_EQ(targets.calls.back(), "Loading_Stop");
}

TEST_F(PlayTest, BeadRefillReportsAndStopsAfterAFailure) {
    server.Reply("ticket",
                 R"({"result":"SUCCESS","item":500,"count":3,"ticket_time":"2026-12-22 11:00:00"})");
    api->APICalls_Ticket();
    // SENDTICKET is true after Init and drops to false as soon as the request leaves, which marks
    // a refill as under way.
    EXPECT_FALSE(data().SENDTICKET);
    Settle();
    // The refill has the same work value as using a bead but no val part; that is how the two
    // differ on this path.
    EXPECT_EQ(server.Last("ticket")->query, "id=test07&date=1700000000&work=useitem&");
    EXPECT_TRUE(data().SENDTICKET);
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::TICKET], 3);
    EXPECT_EQ(data().TICKET_TIME, DateTime::Make(2026, 12, 22, 11, 0, 0).value());

    server.Reply("ticket", R"({"result":"FULL"})");
    api->APICalls_Ticket();
    Settle();
    // Only SUCCESS sets the flag again. After FULL it stays false, so the refills stop.
    EXPECT_FALSE(data().SENDTICKET);
}

// The day, gold and item counts come from the reply, not from the local calendar: the calendar
// lists 20 for day 2, yet the gold becomes 120.
TEST_F(PlayTest, DailyGiftAppliesTheGiftOrHidesThePopUpWhenTaken) {
    data().SetDayGift(std::vector<DayGiftInfo>{{1, 10, 0, 0}, {2, 20, 2, 0}});
    server.Reply("change_state",
                 R"({"result":"SUCCESS","day_gift_idx":2,"day_gift_time":"2026-12-22 10:00:00",
                                     "gold":120,"my_items":[{"item_id":300,"count":5}]})");
    api->APICalls_DailyGift();
    Settle();
    EXPECT_EQ(server.Last("change_state")->query, "id=test07&date=1700000000&work=daygift&");
    EXPECT_EQ(data().DAILY_GIFT, 2);
    EXPECT_EQ(data().USER_GOLD, 120);
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::FIRE], 5);
    // The day is also written to the preferences, which outlast the GameData object.
    EXPECT_EQ(Preferences::GetInt("DailyGift"), 2);
    EXPECT_TRUE(targets.Called("ViewDayGiftResultPopup:false"));

    // A gift already taken is no error for the player: the pop-up is just hidden.
    server.Reply("change_state", R"({"result":"Already day gift"})");
    api->APICalls_DailyGift();
    Settle();
    EXPECT_TRUE(targets.Called("HideDailyPopup"));
}

TEST_F(PlayTest, NicknameChangeAndATakenName) {
    // A name already taken must leave the old nickname in place and fill the input field again.
    server.Reply("change_state", R"({"result":"NICK FAIL"})");
    api->APICalls_ChangeNickName("Bo Ra");
    Settle();
    // The space is sent as %20. The query is compared undecoded here, while Param would return "Bo
    // Ra".
    EXPECT_EQ(server.Last("change_state")->query,
              "id=test07&date=1700000000&work=nick&val=Bo%20Ra&key=1700000000test07");
    EXPECT_EQ(data().USER_NICKNAME, "nick01");
    EXPECT_TRUE(targets.Called("SetInputFieldText"));
    EXPECT_TRUE(targets.Called("Message:Already exist."));

    // This reply holds no name, so the nickname stored afterwards is the one the client sent.
    server.Reply("change_state", R"({"result":"SUCCESS"})");
    api->APICalls_ChangeNickName("Bo Ra");
    Settle();
    EXPECT_EQ(data().USER_NICKNAME, "Bo Ra");
    EXPECT_TRUE(targets.Called("Message:Nickname is changed."));
}

} // namespace
} // namespace tv::test
