// Request URLs, signing, headers, the reply envelope, the update check and the SetValue readers.
#include "server/LinkFixture.h"

namespace tv::test {
namespace {

using P = APIManager::Packet_Type;
using W = APIManager::Work_Type;
using A = APIManager::API_LIST;

// The hex digits in ascending order. As a sign key it maps each digit to itself, so the agent key
// made with it equals the plain upper-case MD5 text.
constexpr const char* kSign = "0123456789ABCDEF";

// A complete my-info reply. The extra text goes in just before the closing brace, so it must start
// with a comma when it is not empty.
std::string MyInfoBody(const std::string& extra = "") {
    return std::string(R"({"result":"SUCCESS","version":"1.0.0","nick":"Ari","sign":")") + kSign +
           R"(","best_score":10,"gold":"250","level":3,"head_type":100,"day_gift_idx":1,)"
           R"("day_gift_time":"2026-12-22 10:00:00","ischeck":"off")" +
           extra + "}";
}

// Checks the whole URL text, since parameter order and the closing "&" are part of what is sent.
// W::None adds no work parameter.
TEST_F(LinkTest, UrlsCarryIdDateWorkAndAddedParametersInOrder) {
    data().USER_ID = "test07";
    data().USER_CURRENT_LEVEL = 7;
    data().GAME_RESULT_GOLD = 30;
    data().USER_SCORE = 99;
    const std::string home = GameData::API_CALLS_HOME;
    EXPECT_EQ(api->MakeStrAPI(P::GameConfig, W::None, nullptr),
              home + "game_config?id=test07&date=1700000000&");

    // STAGE, ADDGOLD and SCORE ignore the text given here and take the player data: level 7, gold
    // 30 and score 99. LEVELCOMPLETE sends its own text, and KEY joins the date and the id without
    // a closing "&".
    APIManager::ApiParams log{
        {A::STAGE, "ignored"}, {A::LEVELCOMPLETE, "1"}, {A::ADDGOLD, ""}, {A::SCORE, ""}, {A::KEY, ""}};
    EXPECT_EQ(api->MakeStrAPI(P::GameLog, W::None, &log),
              home + "gamelog?id=test07&date=1700000000&stage=7&levelcomplete=1&addgold=30&score=99&"
                     "key=1700000000test07");

    // VAL and COUNT send the text they were given, in the order of the list.
    APIManager::ApiParams buy{{A::VAL, "201"}, {A::COUNT, "3"}};
    EXPECT_EQ(api->MakeStrAPI(P::ChangeState, W::BuyItemEx, &buy),
              home + "change_state?id=test07&date=1700000000&work=buyitemEx&val=201&count=3&");

    // Values outside the unreserved characters are percent-encoded as UTF-8.
    data().USER_ID = "김 a&b";
    // The id inside the key is encoded the same way as in the id parameter. The "=" in the value
    // becomes %3D and the "&" in the id %26, so neither can be taken for a separator.
    APIManager::ApiParams nick{{A::VAL, "닉=1"}, {A::KEY, ""}};
    EXPECT_EQ(api->MakeStrAPI(P::ChangeState, W::Nick, &nick),
              home + "change_state?id=%EA%B9%80%20a%26b&date=1700000000&work=nick&val=%EB%8B%89%3D1&"
                     "key=1700000000%EA%B9%80%20a%26b");
}

TEST(APIManagerVocabulary, PathsAndWorkTextsOutsideTheTablesAreEmpty) {
    EXPECT_EQ(APIManager::GetPacketType(P::LuckyWheel), "luckywheel");
    // The casts make values that have no table entry; the lookup must return empty text for them
    // instead of reading past the table.
    EXPECT_EQ(APIManager::GetPacketType(static_cast<P>(9)), "");
    // The text sent is "roulette", whatever the spelling of the enumerator.
    EXPECT_EQ(APIManager::GetWorkType(W::Loulette), "roulette");
    EXPECT_EQ(APIManager::GetWorkType(W::None), "");
    EXPECT_EQ(APIManager::GetWorkType(static_cast<W>(16)), "");
}

// Each digit is replaced by the character that stands, in 0-9 then A-Z, at the digit's first
// position in the sign key.
TEST(AgentKey, MapsEachDigitByItsFirstPlaceInTheSignKey) {
    const std::string md5 = GetMD5Key("");
    EXPECT_EQ(md5, "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(GetEncodingKey(md5, "0123456789ABCDEF"), md5);
    // In the reversed key "0" is at position 15, which gives F, and "F" is at position 0, which
    // gives 0.
    EXPECT_EQ(GetEncodingKey("0F", "FEDCBA9876543210"), "F0");
    // "0" is at position 3 and "A" at position 2, so the two A's give 2 twice: 322.
    EXPECT_EQ(GetEncodingKey("0AA1", "zzA0"), "322"); // "1" is not in the key: it adds nothing
    EXPECT_EQ(GetEncodingKey(md5, ""), "");
    // A digit first found past the 36-character alphabet adds nothing either.
    EXPECT_EQ(GetEncodingKey("5A", std::string(36, 'x') + "5A"), "");
}

// Follows the headers through three stages: key headers without values while no sign is known,
// none of these headers on my-info itself, and filled keys once my-info has delivered the sign.
TEST_F(LinkTest, ConfigBeforeMyInfoSendsEmptyKeysThenMyInfoNoHeadersThenTheAgentKey) {
    server.Reply("game_config", R"({"result":"FAIL"})");
    api->APICalls_Config();
    Settle();
    auto config = server.Last("game_config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->query, "id=test07&date=1700000000&");
    // The HTTP client adds headers of its own, such as Host, so only the names this test is about
    // are kept, in the order received.
    std::vector<std::string> names = config->HeaderNames();
    std::vector<std::string> ours;
    for (const std::string& n : names) {
        if (n == "Cache-Control" || n == "Pragma" || n == "vyragentkey" || n == "vyrauthkey" ||
            n == "tokean") {
            ours.push_back(n);
        }
    }
    // The two keys go out with empty values (a missing header reads the same on this server).
    EXPECT_EQ(config->Header("Cache-Control"), "max-age=0, no-cache, no-store");
    EXPECT_EQ(config->Header("Pragma"), "no-cache");
    EXPECT_EQ(config->Header("vyragentkey"), "");
    EXPECT_EQ(config->Header("vyrauthkey"), "");
    EXPECT_FALSE(config->HasHeader("tokean"));
    // Only the first two names are required, because the headers with empty values may not show up
    // in the list. The assertion also guards the two index reads.
    ASSERT_GE(ours.size(), 2u);
    EXPECT_EQ(ours[0], "Cache-Control");
    EXPECT_EQ(ours[1], "Pragma");

    // The sign in this reply becomes API_AUTHKEY, which the requests after it use for their
    // headers.
    server.Reply("myinfo", MyInfoBody());
    api->APICalls_MyInfo();
    Settle();
    auto myinfo = server.Last("myinfo");
    ASSERT_TRUE(myinfo);
    EXPECT_EQ(myinfo->query, "id=test07&date=1700000000&work=myinfo&key=1700000000test07");
    // HasHeader is needed here, since Header would give empty text for a header sent without a
    // value as well.
    for (const char* h : {"Cache-Control", "Pragma", "vyragentkey", "vyrauthkey", "tokean"}) {
        EXPECT_FALSE(myinfo->HasHeader(h)) << h;
    }
    EXPECT_EQ(GameData::API_AUTHKEY, kSign);

    server.Reply("user_ad", R"({"result":"SUCCESS","adconfig":[]})");
    api->APICalls_AdConfig();
    Settle();
    auto ad = server.Last("user_ad");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->HeaderNames().size() >= 4, true);
    EXPECT_EQ(ad->Header("vyrauthkey"), kSign);
    // The agent key is the MD5 of the date followed by the id, mapped through the sign key. It
    // uses the same joined text as the key parameter of the my-info URL.
    EXPECT_EQ(ad->Header("vyragentkey"), GetEncodingKey(GetMD5Key("1700000000test07"), kSign));
    // GetEncodingKey returns empty text for an empty sign key, so the comparison above could also
    // hold between two empty values; this rules that out.
    EXPECT_FALSE(ad->Header("vyragentkey").empty());
    std::vector<std::string> order;
    for (const std::string& n : ad->HeaderNames()) {
        if (n == "Cache-Control" || n == "Pragma" || n == "vyragentkey" || n == "vyrauthkey") {
            order.push_back(n);
        }
    }
    // Comparing the whole list checks the order and also that none of the four is sent twice.
    EXPECT_EQ(order, (std::vector<std::string>{"Cache-Control", "Pragma", "vyragentkey", "vyrauthkey"}));
}

// Both "SUCCESS" and the spelling "SUCESS" count as success. The comparison is case-sensitive, so
// "success" is treated like "FAIL".
TEST_F(LinkTest, ResultSucessCountsAsSuccessAndLowerCaseDoesNot) {
    struct Case {
        const char* result;
        bool success;
    };
    for (Case c :
         {Case{"SUCCESS", true}, Case{"SUCESS", true}, Case{"success", false}, Case{"FAIL", false}}) {
        // Calls and gold left from the previous round would hide a failure: "success" runs right
        // after a round that set the gold to 40.
        targets.calls.clear();
        data().USER_GOLD = 0;
        server.Reply("gamelog",
                     std::string(R"({"result":")") + c.result + R"(","level":1,"best_score":5,"gold":40})");
        api->APICalls_GaemLog(false);
        Settle();
        EXPECT_EQ(targets.Called("SetEnableGameClear"), c.success) << c.result;
        EXPECT_EQ(data().USER_GOLD, c.success ? 40 : 0) << c.result;
    }
}

// Feeds HandleConfig directly, without the network. Each body breaks at a different point: not
// JSON, not an object, no result, then a ticket_max that is text or null.
TEST_F(LinkTest, BadBodiesStopTheHandlerAndAreLogged) {
    struct Case {
        const char* body;
        const char* logged;
    };
    const Case cases[] = {
        {"<html>busy</html>", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"ticket_max":5})", "no key!!! : result"},
        {R"({"result":"SUCCESS","ticket_freetime":30,"ticket_max":"five","revive_ad":2})", "not an integer"},
        {R"({"result":"SUCCESS","ticket_freetime":30,"ticket_max":null,"revive_ad":2})",
         "SetValue.int is Null"},
    };
    for (const Case& c : cases) {
        // Puts the player data back to its start values, so REVIVE_AD_CONFIG is 0 before each case
        // and a later read would show as 2.
        GameData::ResetForTests();
        data().Init();
        // Created inside the loop so that a message from an earlier case cannot satisfy the check
        // of a later one.
        LogCapture log;
        APIManager::Reply reply;
        reply.text = c.body;
        api->HandleConfig(reply);
        EXPECT_TRUE(log.Contains(c.logged)) << c.body;
        // Nothing after the failing read ran: revive_ad stays unread, my-info is not sent.
        EXPECT_EQ(data().REVIVE_AD_CONFIG, 0) << c.body;
    }
    // Gives a request that was wrongly started time to arrive before its absence is checked.
    Settle();
    EXPECT_FALSE(server.Last("myinfo"));
}

// Parts are compared as numbers, so 1.2.10 is newer than 1.2.9. A missing part counts as 0, which
// makes 1.2 equal to 1.2.0. A leading "v" and leading zeros do not matter, and a part too large
// for 32 bits still compares as large.
TEST(UpdateCheck, ComparesVersionsPartByPartAsNumbers) {
    struct Case {
        const char* client;
        const char* server;
        bool older;
    };
    const Case cases[] = {
        {"2.0", "1.9.9", false},       {"1.9.9", "2.0", true},  {"1.2.10", "1.2.9", false},
        {"1.2.9", "1.2.10", true},     {"1.2", "1.2.0", false}, {"1.0", "1.0.1", true},
        {"1.0.0", "1.0.0", false},     {"v1.02", "1.2", false}, {"1.0", "10", true},
        {"99999999999.1", "1", false},
    };
    for (const Case& c : cases) {
        // The expected value is wrapped in an optional so that "no answer" cannot pass for "not
        // older".
        EXPECT_EQ(APIManager::IsClientOlder(c.client, c.server), std::optional<bool>(c.older))
            << c.client << " vs " << c.server;
    }
    // A version without any number gives no answer at all instead of counting as 0.
    EXPECT_EQ(APIManager::IsClientOlder("1.0", "beta"), std::nullopt);
    // Joining just drops the dots, so the result is no measure of age: 1.9.9 gives 199 but the
    // newer 2.0 gives 20.
    EXPECT_EQ(APIManager::JoinedVersion("1.2.10"), 1210);
}

TEST_F(LinkTest, AnOlderClientGoesToTheStoreWhileTheReplyIsStillApplied) {
    targets.appVersion = "1.9.9";
    // The index comes from a second, identical string, so it fits the one being changed. The 5 is
    // the length of "1.0.0".
    server.Reply("myinfo", MyInfoBody().replace(MyInfoBody().find("1.0.0"), 5, "2.0"));
    api->APICalls_MyInfo();
    Settle();
    EXPECT_TRUE(targets.Called("SetClientVersion:199"));
    EXPECT_TRUE(targets.Called("Message:Go to the store to get the game updated."));
    EXPECT_EQ(data().USER_GOLD, 250);
    // The message comes at once, while the store page and the quit follow after a delay, so Quit
    // must not have been called yet.
    EXPECT_FALSE(targets.Called("Quit"));
    RunFor(3.1);
    EXPECT_TRUE(targets.Called("OpenStorePage"));
    EXPECT_TRUE(targets.Called("Quit"));

    targets.calls.clear();
    targets.appVersion = "2.0";
    server.Reply("myinfo", MyInfoBody().replace(MyInfoBody().find("1.0.0"), 5, "1.9.9"));
    api->APICalls_MyInfo();
    // Runs as long as in the first half, so a delayed quit would have shown itself by now.
    RunFor(3.1);
    EXPECT_FALSE(targets.Called("Message:Go to the store to get the game updated."));
    EXPECT_FALSE(targets.Called("Quit"));
}

// The version is read before the result is looked at. Without it the handler stops, so the gold is
// not applied and the first my-info does not count as done.
TEST_F(LinkTest, MyInfoWithoutVersionStopsBeforeTheResult) {
    LogCapture log;
    server.Reply("myinfo", R"({"result":"SUCCESS","gold":5})");
    api->APICalls_MyInfo();
    Settle();
    EXPECT_TRUE(log.Contains("no key!!! : version"));
    EXPECT_EQ(data().USER_GOLD, 0);
    EXPECT_FALSE(targets.firstMyInfoDone);
}

// False means a value that is present but unusable. A missing key or a null body is only logged
// and still returns true, with the target unchanged.
TEST(SetValue, ReadsIntegersTextsDatesAndListsOrLeavesTheTarget) {
    Json body = Json::parse(R"({"n":"12","m":7,"bad":"x","nul":null,"s":"hi","d":"2026-01-02T03:04:05",
                               "dbad":"yesterday","CAPS":3})");
    LogCapture log;
    int n = -1;
    EXPECT_TRUE(APIManager::SetValue(n, "n", &body));
    EXPECT_EQ(n, 12);
    // Keys match without regard to case: "caps" finds "CAPS".
    EXPECT_TRUE(APIManager::SetValue(n, "caps", &body));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(APIManager::SetValue(n, "missing", &body));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(log.Contains("[WebRequest] jObject no key!!! : missing"));
    EXPECT_TRUE(APIManager::SetValue(n, "n", nullptr));
    EXPECT_TRUE(log.Contains("[WebRequest] jObject is Null!!!"));
    EXPECT_FALSE(APIManager::SetValue(n, "bad", &body));
    // Null fails for an integer, whereas for a string further down it is logged, returns true and
    // leaves the old text.
    EXPECT_FALSE(APIManager::SetValue(n, "nul", &body));
    EXPECT_EQ(n, 3);

    std::string s = "old";
    EXPECT_TRUE(APIManager::SetValue(s, "s", &body));
    EXPECT_EQ(s, "hi");
    // A number read into a string becomes its text, so 7 arrives as "7".
    EXPECT_TRUE(APIManager::SetValue(s, "m", &body));
    EXPECT_EQ(s, "7");
    EXPECT_TRUE(APIManager::SetValue(s, "nul", &body));
    EXPECT_TRUE(log.Contains("SetValue.string is Null"));
    EXPECT_EQ(s, "7");

    DateTime d = DateTime::Make(2000, 1, 1).value();
    EXPECT_TRUE(APIManager::SetValue(d, "d", &body));
    EXPECT_EQ(d, DateTime::Make(2026, 1, 2, 3, 4, 5).value());
    // A date that cannot be read returns true but does overwrite the target, with the minimum.
    // This differs from a missing integer, which leaves the old value.
    EXPECT_TRUE(APIManager::SetValue(d, "dbad", &body));
    EXPECT_EQ(d, DateTime::MinValue());
    EXPECT_TRUE(log.Contains("[WebRequest] DateTime no key!!! : dbad"));

    // Reading into a list appends. The 1 stays, 7 and 12 are added in call order, and the failed
    // read adds nothing.
    std::vector<int> list{1};
    EXPECT_TRUE(APIManager::SetValue(list, "m", &body));
    EXPECT_TRUE(APIManager::SetValue(list, "n", &body));
    EXPECT_FALSE(APIManager::SetValue(list, "bad", &body));
    EXPECT_EQ(list, (std::vector<int>{1, 7, 12}));
}

TEST_F(LinkTest, TheSignKeyAndTokensNeverReachTheLogOrTheDebugText) {
    LogCapture log;
    server.Reply("myinfo", MyInfoBody());
    api->APICalls_MyInfo();
    Settle();
    // Proves that the sign was really received and stored; otherwise its absence from the log
    // would show nothing. The token gets the same check below.
    ASSERT_EQ(GameData::API_AUTHKEY, kSign);
    server.Reply("ticket",
                 R"({"result":"SUCCESS","count":4,"token":"bead-token-123",)"
                 R"("ticket_time":"2026-12-22 10:00:00","ticket_free_time":"2026-12-22 09:00:00"})");
    api->APICalls_UseItem(500);
    Settle();
    ASSERT_EQ(GameData::Tickettokean, "bead-token-123");
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find(kSign), std::string::npos) << line;
        EXPECT_EQ(line.find("bead-token-123"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("WaitForRequest_GET = "));
    // The body is still logged, with only the value replaced. The x delimiter is needed because
    // the text contains a parenthesis followed by a quote, which would end a plain raw string.
    EXPECT_TRUE(log.Contains(R"x("sign":"(hidden)")x"));
    EXPECT_EQ(api->DebugText.find(kSign), std::string::npos);
    EXPECT_EQ(targets.debugText.find(kSign), std::string::npos);
    EXPECT_NE(api->DebugText.find("FINISH!"), std::string::npos);
}

// The two requests report a failed status differently: gamelog logs a fixed text at error level,
// user_ad the status code at info level. Neither applies its reply.
TEST_F(LinkTest, TransportErrorsAreLoggedInTheRequestsStyle) {
    server.Reply("gamelog", "oops", 500);
    server.Reply("user_ad", "oops", 503);
    LogCapture log;
    api->APICalls_GaemLog(false);
    api->APICalls_AdView(81);
    Settle();
    EXPECT_TRUE(log.Contains("E www.isNetworkError || www.isHttpError"));
    EXPECT_TRUE(log.Contains("I HTTP 503"));
    EXPECT_FALSE(targets.Called("SetEnableGameClear"));
    EXPECT_FALSE(targets.Called("SetDoubleReward"));

    // Port 1 on the loopback address is expected to have no listener, so the connection itself
    // fails. Two wordings are accepted because the text comes from the transport library.
    GameData::API_CALLS_HOME = "http://127.0.0.1:1/";
    api->APICalls_AdView(81);
    Settle();
    EXPECT_TRUE(log.Contains("I Couldn't connect to server") || log.Contains("I Could not connect"));
}

} // namespace
} // namespace tv::test
