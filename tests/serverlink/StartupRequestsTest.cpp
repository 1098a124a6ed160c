// The configuration and my-info chain and the single-table requests.
#include "serverlink/LinkFixture.h"

namespace tv::test {
namespace {

// Some numbers come as text on purpose. The shop rows differ too: 100 and 101 carry addtail, 201
// has only a price, and 51 must stay out of both shop tables.
const char* kConfig = R"({"result":"SUCCESS","ticket_freetime":30,"ticket_max":"5","ticket_update":10,
    "revive_ad":1,"revive_gold":100,"revive_gold2":200,"revive_gold3":"300",
    "adconfig":[{"ad_type":500,"maxcount":3},{"ad_type":81,"maxcount":2}],
    "luckywheel":[{"idx":1,"group":1,"position":0,"type":0,"count":50},{"idx":2,"group":1,"position":1,"type":3,"count":1}],
    "daygift":[{"idx":1,"gold":10},{"idx":2,"gold":20,"fire":1},{"idx":3,"gold":30}],
    "simcity":[{"level":10,"open_type":1,"open_gold":100,"reward_gold":20,"reward_time":60}],
    "shopitem":[{"idx":100,"item":"basic","addtail":4,"pay_amt":0},{"idx":101,"item":"cat","addtail":6,"pay_amt":500},
                {"idx":201,"item":"food","pay_amt":50},{"idx":51,"item":"spin","pay_amt":9}]})";

// Level 0 stands for a new player. Three views of ad type 500 are reported as used, which equals
// its maxcount in kConfig. The extra text must start with a comma, as it goes in before the
// closing brace.
std::string MyInfo(int level, const std::string& giftTime, const std::string& extra = "") {
    return R"({"result":"SUCCESS","version":"1.0.0","nick":"Ari","sign":"0123456789ABCDEF","best_score":10,)"
           R"("gold":250,"level":)" +
           std::to_string(level) + R"(,"head_type":101,"day_gift_idx":1,"day_gift_time":")" + giftTime +
           R"(","create_time":"2026-01-01 00:00:00","ticket_time":"2026-12-22 08:00:00",)"
           R"("my_ad":[{"ad_type":500,"ad_count":3}],"my_items":[{"item_id":300,"count":4},{"item_id":51,"count":2}])" +
           extra + "}";
}

class StartupTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Marks the configuration as due, the state in which a first lobby entry begins.
        Preferences::SetInt("CallSimCityList", 1);
        // Fixes the clock at noon on 22 December, so the gift times on the 21st and 22nd used
        // below fall on the previous and the same day.
        DateTime::SetNowSource([] { return DateTime::Make(2026, 12, 22, 12, 0, 0).value(); });
    }
};

// One call starts the whole chain: the handled configuration sends my-info, and that reply fills
// the player data and opens the lobby.
TEST_F(StartupTest, TheChainFillsThePlayerDataAndEntersTheLobby) {
    server.Reply("game_config", kConfig);
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00", R"(,"my_simcity":[{"type":1}])"));
    api->APICalls_Config();
    Settle();

    ASSERT_EQ(server.count(), 2u);
    EXPECT_EQ(server.requests()[1].path, "myinfo");
    GameData& d = data();
    EXPECT_EQ(d.TICKET_MAX, 5);
    EXPECT_EQ(d.TICKET_FREETIME, 30);
    // The three revive prices are collected in the order revive_gold, revive_gold2, revive_gold3;
    // the last one arrives as text.
    EXPECT_EQ(d.ReviveCostList, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(d.DicADConfigList[AD_TYPE::TICKET], 3);
    EXPECT_EQ(d.DicADConfigList[AD_TYPE::DOUBLEGOLD], 2);
    ASSERT_EQ(d.LuckyWheelInfoList.size(), 2u);
    EXPECT_EQ(d.DailyGiftInfos.size(), 3u);
    ASSERT_TRUE(d.SimCityInfo && d.SimCityInfo->Units);
    // Receiving a castle list with entries clears the due flag, so later entries can skip the
    // configuration.
    EXPECT_EQ(Preferences::GetInt("CallSimCityList"), 0);
    // Row 51 is left out although it has a price of 9. Row 201 has a price but no tail entry, so
    // it is missing from the second table only.
    EXPECT_EQ(d.DicItemPriceList, (std::map<int, int>{{100, 0}, {101, 500}, {201, 50}}));
    EXPECT_EQ(d.DicTailList, (std::map<int, int>{{100, 4}, {101, 6}}));

    EXPECT_EQ(GameData::API_AUTHKEY, "0123456789ABCDEF");
    EXPECT_EQ(d.USER_NICKNAME, "Ari");
    EXPECT_EQ(d.USER_GOLD, 250);
    EXPECT_EQ(d.HEAD_TYPE, 101);
    EXPECT_EQ(d.DAILY_GIFT, 1); // same local date as the last gift: the server's day stands
    EXPECT_EQ(d.TICKET_TIME, DateTime::Make(2026, 12, 22, 8, 0, 0).value());
    // The reply has no ticket_free_time, so the minimum is stored.
    EXPECT_EQ(d.TICKET_FREE_TIME, DateTime::MinValue());
    EXPECT_EQ(d.DicADList[AD_TYPE::TICKET], 3);
    // Item ids are turned into the keys of the skill table: 300 counts as FIRE and 51 as
    // LUCKYWHEEL.
    EXPECT_EQ(d.DicSkillItemList[DetailShop_TYPE::FIRE], 4);
    EXPECT_EQ(d.DicSkillItemList[DetailShop_TYPE::LUCKYWHEEL], 2);
    ASSERT_EQ(d.simCityBuildUnitList.size(), 1u);

    // The bead ad button goes off because the views used had reached the limit only after
    // my-info; at configuration time none were used.
    EXPECT_FALSE(targets.Called("SetTicketAdBtnOff"));
    // The 6 is the addtail of head 101, so the configuration's tail table has to be filled before
    // my-info is applied.
    EXPECT_TRUE(targets.Called("SetInitialAmount:6"));
    EXPECT_TRUE(targets.Called("USER_DATA_UPDATE"));
    EXPECT_TRUE(targets.Called("CoUpdateTicket"));
    EXPECT_TRUE(targets.Called("ResetBodyParts"));
    EXPECT_TRUE(targets.Called("ViewDayGiftPopup"));
    EXPECT_FALSE(targets.Called("OnTutorial:false"));
    // The gift pop-up has to be the last step, after the data and the body parts are up to date.
    EXPECT_EQ(targets.calls.back(), "ViewDayGiftPopup");
    EXPECT_TRUE(targets.firstMyInfoDone);
    EXPECT_NE(targets.debugText.find("\nAPICalls_MyInfo"), std::string::npos);
    EXPECT_NE(targets.debugText.find("\nuserItemList"), std::string::npos);

    // A later lobby entry sends only my-info, and the gift pop-up does not open again.
    targets.calls.clear();
    api->APICalls_MyInfo();
    Settle();
    EXPECT_FALSE(targets.Called("ViewDayGiftPopup"));
    // Still three prices: my-info alone does not add the revive prices a second time.
    EXPECT_EQ(d.ReviveCostList.size(), 3u);
}

TEST_F(StartupTest, AnEmptyCastleTableKeepsTheConfigurationDueOnTheNextEntry) {
    std::string config = kConfig;
    // Replaces the 11 characters of the key and its opening bracket. The castle table becomes
    // empty and its old rows move under the key "x", which keeps the JSON valid.
    config.replace(config.find(R"("simcity":[)"), 11, R"("simcity":[],"x":[)");
    server.Reply("game_config", config);
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00"));
    api->APICalls_Config();
    Settle();
    // Only a table with entries clears the flag. With an empty one the configuration stays due,
    // while the chain still goes on to my-info.
    EXPECT_EQ(Preferences::GetInt("CallSimCityList"), 1);
    EXPECT_TRUE(server.Last("myinfo"));
}

// An absent list means "no news" and leaves both buildings in place; an empty list is an answer
// and removes them.
TEST_F(StartupTest, MyInfoKeepsTheBuildingsWhenTheListIsAbsentAndEmptiesThemWhenEmpty) {
    data().simCityBuildUnitList = {SimCityBuildUnit{1}, SimCityBuildUnit{2}};
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00"));
    api->APICalls_MyInfo();
    Settle();
    EXPECT_EQ(data().simCityBuildUnitList.size(), 2u);
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00", R"(,"my_simcity":[])"));
    api->APICalls_MyInfo();
    Settle();
    EXPECT_TRUE(data().simCityBuildUnitList.empty());
}

TEST_F(StartupTest, TheGiftDayAdvancesOnANewLocalDateAndWrapsAfterTheLastDay) {
    // Three gift days, so the day after the third is the first again.
    data().SetDayGift(std::vector<DayGiftInfo>{{1}, {2}, {3}});
    struct Case {
        const char* giftTime;
        int serverDay;
        int expected;
    };
    // The calendar date decides, not the hours passed. At 00:01 on the same date day 1 stays; at
    // 23:59 on the day before, day 1 becomes 2, and day 3 would become 4 and wraps to 1.
    for (Case c : {Case{"2026-12-22 00:01:00", 1, 1}, Case{"2026-12-21 23:59:00", 1, 2},
                   Case{"2026-12-21 23:59:00", 3, 1}}) {
        std::string body = MyInfo(3, c.giftTime);
        // The 16 is the length of the key, the colon and the single digit being replaced.
        body.replace(body.find(R"("day_gift_idx":1)"), 16, "\"day_gift_idx\":" + std::to_string(c.serverDay));
        server.Reply("myinfo", body);
        api->APICalls_MyInfo();
        Settle();
        EXPECT_EQ(data().DAILY_GIFT, c.expected) << c.giftTime << " day " << c.serverDay;
    }
}

TEST_F(StartupTest, ANewPlayerGetsTheTutorialInsteadOfTheGiftPopUp) {
    // The last gift was yesterday, so a gift day is due as well; level 0 still puts the tutorial
    // first.
    server.Reply("myinfo", MyInfo(0, "2026-12-21 09:00:00"));
    api->APICalls_MyInfo();
    Settle();
    EXPECT_TRUE(targets.Called("OnTutorial:false"));
    EXPECT_FALSE(targets.Called("ViewDayGiftPopup"));
    EXPECT_TRUE(targets.firstMyInfoDone);
}

TEST_F(StartupTest, ServerCheckOpensOnAnUnsuccessfulResultOrIscheckOn) {
    // The version is present, so the handler gets as far as the result. The unsuccessful result
    // then opens the pop-up and leaves the gold of 999 unapplied.
    server.Reply("myinfo", R"({"result":"MAINTENANCE","version":"1.0.0","gold":999})");
    api->APICalls_MyInfo();
    Settle();
    EXPECT_TRUE(targets.Called("SetSeverCheckPopUp"));
    EXPECT_TRUE(targets.Called("Loading_Stop"));
    EXPECT_EQ(data().USER_GOLD, 0);
    EXPECT_TRUE(targets.firstMyInfoDone);
    EXPECT_NE(targets.debugText.find("\nFail"), std::string::npos);

    // With a successful result only "on" opens the pop-up; the field being present is not enough.
    for (const char* ischeck : {"on", "off"}) {
        targets.calls.clear();
        server.Reply("myinfo",
                     MyInfo(3, "2026-12-22 09:00:00", std::string(R"(,"ischeck":")") + ischeck + "\""));
        api->APICalls_MyInfo();
        Settle();
        EXPECT_EQ(targets.Called("SetSeverCheckPopUp"), std::string(ischeck) == "on") << ischeck;
    }
}

TEST_F(StartupTest, AnUnreachableServerTakesTheIndicatorDownAndTheChainIsSentAgain) {
    // Sends the first attempt to a port expected to refuse it, so the test server sees no request
    // until the address is put back.
    GameData::API_CALLS_HOME = "http://127.0.0.1:1/";
    api->APICalls_Config();
    Settle();
    EXPECT_TRUE(targets.Called("Loading_Stop"));
    EXPECT_TRUE(targets.Called("Message:Cannot reach the game server. Please try again."));
    EXPECT_EQ(api->startupFailures(), 1);

    GameData::API_CALLS_HOME = server.base();
    server.Reply("game_config", kConfig);
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00"));
    // The retry must not come too early: nothing has arrived after 4.5 seconds, and the chain has
    // run within the next one.
    RunFor(4.5);
    EXPECT_EQ(server.count(), 0u);
    RunFor(1.0);
    EXPECT_TRUE(server.Last("game_config"));
    EXPECT_TRUE(server.Last("myinfo"));
    // A completed chain sets the failure count back to zero.
    EXPECT_EQ(api->startupFailures(), 0);
    EXPECT_EQ(GameData::API_AUTHKEY, "0123456789ABCDEF");
}

// A reply with status 200 that the chain cannot read (a proxy's error page, a body without "result"
// or "version") is handled like an unreachable server: the toast, then the chain again after the wait.
TEST_F(StartupTest, AnUnreadableStartUpReplyIsRetriedLikeATransportError) {
    struct Case {
        const char* path;
        const char* body;
    };
    // Covers each way a reply can be unreadable: no JSON, no result, no version, and a version
    // without a number.
    const Case cases[] = {
        {"game_config", "<html><body>502 Bad Gateway</body></html>"},
        {"game_config", R"({"ticket_max":5})"},
        {"myinfo", "<html>proxy error</html>"},
        {"myinfo", R"({"result":"SUCCESS","gold":5})"},
        {"myinfo", R"({"result":"SUCCESS","version":"beta"})"},
        {"myinfo", R"({"version":"1.0.0","gold":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        targets.calls.clear();
        const bool config = std::string(c.path) == "game_config";
        // Sets the flag to match the stage under test: configuration still due, or already
        // received and only my-info left.
        Preferences::SetInt("CallSimCityList", config ? 1 : 0);
        server.Reply(c.path, c.body);
        // Failures add up over the cases because no chain completes in between, so each round is
        // compared with the count before it.
        const int before = api->startupFailures();
        config ? api->APICalls_Config() : api->APICalls_MyInfo();
        Settle();
        EXPECT_TRUE(targets.Called("Loading_Stop"));
        EXPECT_TRUE(targets.Called("Message:Cannot reach the game server. Please try again."));
        EXPECT_EQ(api->startupFailures(), before + 1);
        EXPECT_TRUE(api->IsInvoking("RetryStartup"));
    }
    // Once the server answers properly, the pending retry completes the chain.
    server.Reply("myinfo", MyInfo(3, "2026-12-22 09:00:00"));
    // Six failures in a row have lengthened the wait, so the test runs one second past the cap.
    RunFor(APIManager::kStartupRetryCap + 1.0);
    EXPECT_EQ(api->startupFailures(), 0);
    EXPECT_EQ(GameData::API_AUTHKEY, "0123456789ABCDEF");
}

// The castle request is applied whatever its result says, and like the configuration it clears the
// due flag when the list has entries.
TEST_F(StartupTest, TheCastleListIsAppliedWithoutLookingAtTheResult) {
    server.Reply("simcity",
                 R"({"result":"whatever","simcity":[{"level":10,"open_type":1,"reward_gold":20}]})");
    api->APICalls_SimCityList();
    Settle();
    auto request = server.Last("simcity");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->query, "id=test07&date=1700000000&work=list&key=1700000000test07");
    ASSERT_TRUE(data().SimCityInfo && data().SimCityInfo->Units);
    EXPECT_EQ((*data().SimCityInfo->Units)[0].reward_gold, 20);
    EXPECT_EQ(Preferences::GetInt("CallSimCityList"), 0);
    EXPECT_TRUE(targets.Called("InvokeStop"));
}

TEST_F(StartupTest, AdConfigurationAndShopListFillTheirTables) {
    // Two views are already used, so the button goes off as soon as the new limit of 2 arrives. In
    // the start-up chain the limit came first, with no views used yet.
    data().DicADList[AD_TYPE::TICKET] = 2;
    server.Reply("user_ad",
                 R"({"result":"SUCCESS","adconfig":[{"ad_type":500,"maxcount":2}],"revive_ad":3})");
    server.Reply("shop_item", R"({"result":"SUCCESS","shopitem":[{"idx":102,"addtail":7,"pay_amt":900}]})");
    api->APICalls_AdConfig();
    api->APICalls_ShopList();
    Settle();
    // The two queries are built differently: the ad list has a work but no key, the shop list a
    // key but no work.
    EXPECT_EQ(server.Last("user_ad")->query, "id=test07&date=1700000000&work=list&");
    EXPECT_EQ(server.Last("shop_item")->query, "id=test07&date=1700000000&key=1700000000test07");
    EXPECT_EQ(data().DicADConfigList[AD_TYPE::TICKET], 2);
    EXPECT_TRUE(targets.Called("SetTicketAdBtnOff"));
    EXPECT_EQ(data().REVIVE_AD_CONFIG, 3);
    EXPECT_EQ(data().DicItemPriceList[102], 900);
    EXPECT_EQ(data().DicTailList[102], 7);
    EXPECT_EQ(data().HEAD_TYPE, 100); // no tail entry for head 0: the skin refresh falls back
    EXPECT_TRUE(targets.Called("SpawnBodyParts"));
}

} // namespace
} // namespace tv::test
