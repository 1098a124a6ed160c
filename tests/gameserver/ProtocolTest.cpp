// Signing, authentication, malformed requests and the start-up replies, over real HTTP.
#include "gameserver/ServerFixture.h"
#include "gameserver/Signing.h"

#include <set>

namespace gameserver::test {
namespace {

TEST(Signing, AgentKeyFollowsTheClientAlgorithm) {
    // Pins the digest to upper-case hex: the sign keys checked below are searched for A to F in
    // upper case, so both sides must use the same letters.
    EXPECT_EQ(Md5Upper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Upper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Each MD5 digit maps to the alphabet letter at its first position in the sign key; digits the
    // key lacks contribute nothing.
    EXPECT_EQ(EncodingKey("0F0A", "F0"), "101");
    // Tracing the pair above: in the key "F0" the digit 0 sits at index 1 and F at index 0, so 0F0
    // becomes 101, and A is dropped. Here neither 9 nor A occurs in 0123, so the result is an
    // empty string, not an error.
    EXPECT_EQ(EncodingKey("9A", "0123"), "");
    for (int i = 0; i < 20; ++i) {
        const auto key = MakeSignKey();
        ASSERT_TRUE(key);
        EXPECT_LE(key->size(), 36u);
        // EncodingKey drops digits the key lacks, so a key missing one hex digit would shorten
        // some agent keys. Holding all sixteen is what keeps the agent key at 32 characters, one
        // for each digit of the digest.
        for (char digit : std::string("0123456789ABCDEF")) {
            EXPECT_NE(key->find(digit), std::string::npos) << *key;
        }
        EXPECT_EQ(AgentKey("1700000000player", *key), ClientAgentKey("1700000000player", *key));
        EXPECT_EQ(AgentKey("1700000000player", *key).size(), 32u);
    }
}

TEST(MyInfo, NewAccountStartsWithFullBeadsGoldAndTheBasicSkin) {
    Server server;
    Player p(server, "first.player@example.com");
    const json info = p.MyInfo();
    const Economy& e = server.economy();
    EXPECT_EQ(info["version"], e.clientVersion);
    EXPECT_EQ(info["ischeck"], "off");
    EXPECT_EQ(info["gold"], e.startGold);
    EXPECT_EQ(info["level"], 0);
    EXPECT_EQ(info["head_type"], 100);
    EXPECT_EQ(Player::ItemCount(info, 500), e.ticketMax);
    EXPECT_EQ(Player::ItemCount(info, 100), 1);
    EXPECT_EQ(info["day_gift_idx"], 0);
    // Literal times tie these checks to the local time at which the fixture's clock starts.
    // ticket_free_time equals the creation time, so it marks the start of the free-play window,
    // not its end.
    EXPECT_EQ(info["create_time"], "2030-03-10 12:00:00");
    EXPECT_EQ(info["ticket_free_time"], "2030-03-10 12:00:00");
    EXPECT_NE(info["nick"].get<std::string>().find("GUEST"), std::string::npos);

    // A second sign-in finds the same account and the same key.
    server.clock().Advance(60);
    // The new Player carries nothing over from the first, so an equal sign must come from the
    // stored account. The clock has moved 60 seconds, so an account created afresh would show a
    // later create_time.
    Player again(server, "first.player@example.com");
    const json second = again.MyInfo();
    EXPECT_EQ(second["sign"], info["sign"]);
    EXPECT_EQ(second["create_time"], info["create_time"]);
    EXPECT_NE(Player(server, "someone.else").MyInfo()["nick"], info["nick"]);
}

TEST(Config, ServesEveryTableBeforeTheSignKeyExists) {
    Server server;
    // The first request of a launch goes out with empty keys.
    Reply r = server.Raw("/game_config?id=nobody&date=1&", {{"vyragentkey", ""}, {"vyrauthkey", ""}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.Result(), "SUCCESS");
    EXPECT_EQ(r.body["simcity"].size(), 21u);
    EXPECT_EQ(r.body["luckywheel"].size(), 8u);
    EXPECT_GE(r.body["daygift"].size(), 7u);
    EXPECT_EQ(r.body["ticket_max"], server.economy().ticketMax);
    EXPECT_EQ(r.body["revive_gold3"], server.economy().reviveGold[2]);
    EXPECT_FALSE(r.body["luckywheel"][0].contains("weight")) << "pick weights stay on the server";
    std::set<int> skins;
    for (const auto& item : r.body["shopitem"]) {
        if (item["idx"] >= 100 && item["idx"] <= 199) {
            EXPECT_GT(item["addtail"].get<int>(), 0);
            skins.insert(item["idx"].get<int>());
        }
    }
    // Index 100 is the head_type a new account already wears, so the shop list has to describe it
    // too.
    EXPECT_TRUE(skins.count(100));

    Player p(server, "lists");
    p.MyInfo();
    EXPECT_EQ(p.Get("shop_item", "", {{"key", ""}}).body["shopitem"], r.body["shopitem"]);
    EXPECT_EQ(p.Get("simcity", "list", {{"key", ""}}).body["simcity"], r.body["simcity"]);
    Reply ads = p.Get("user_ad", "list");
    EXPECT_EQ(ads.body["adconfig"], r.body["adconfig"]);
    EXPECT_EQ(ads.body["revive_ad"], r.body["revive_ad"]);
}

TEST(Auth, RefusesRequestsThatAreNotSignedByTheAccount) {
    Server server;
    Player p(server, "signed");
    p.MyInfo();
    Player other(server, "other");
    other.MyInfo();
    const std::int64_t now = server.clock().Now().utc;
    const std::string d = std::to_string(now);

    struct Case {
        const char* name;
        Sign sign;
        const char* result;
    };
    // The 301 and 300 second rows sign the shifted date itself, so only its age can decide the
    // result. The limit is inclusive: 300 seconds old passes, while 301 in either direction is
    // refused. The row ten seconds off keeps the request's own date and shifts only the signed
    // one, so it fails on the agent key though the date is fresh.
    const Case cases[] = {
        {"valid", {}, "SUCCESS"},
        {"no headers", Sign{.headers = false}, "BAD AUTHKEY"},
        {"another account's sign key", Sign{.authKey = other.sign()}, "BAD AUTHKEY"},
        {"forged agent key", Sign{.agentKey = std::string(32, 'A')}, "BAD AGENTKEY"},
        {"empty agent key", Sign{.agentKey = ""}, "BAD AGENTKEY"},
        {"agent key of another date",
         Sign{.agentKey = ClientAgentKey(std::to_string(now - 10) + "signed", p.sign())}, "BAD AGENTKEY"},
        {"agent key under another sign key", Sign{.agentKey = ClientAgentKey(d + "signed", other.sign())},
         "BAD AGENTKEY"},
        {"stale by 301 s",
         Sign{.agentKey = ClientAgentKey(std::to_string(now - 301) + "signed", p.sign()), .date = now - 301},
         "BAD DATE"},
        {"ahead by 301 s",
         Sign{.agentKey = ClientAgentKey(std::to_string(now + 301) + "signed", p.sign()), .date = now + 301},
         "BAD DATE"},
        {"within 300 s",
         Sign{.agentKey = ClientAgentKey(std::to_string(now - 300) + "signed", p.sign()), .date = now - 300},
         "SUCCESS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new account already owns and wears 100, so setting it again changes nothing and the
        // accepted rows leave the same state for those after them.
        Reply r = p.Get("change_state", "head_type", {{"val", "100"}}, c.sign);
        EXPECT_EQ(r.Result(), c.result);
        EXPECT_EQ(r.status, std::string(c.result) == "SUCCESS" ? 200 : 403);
    }

    // Building a Player does not create an account; the first MyInfo call does, and none is made
    // here.
    Player stranger(server, "never.signed.in");
    EXPECT_EQ(stranger.Get("change_state", "head_type", {{"val", "100"}}).Result(), "NO ACCOUNT");
    EXPECT_EQ(p.Get("shop_item", "", {{"key", d + "other"}}).Result(), "BAD KEY");
    // My-info checks its date too, so an old URL cannot be replayed to read the sign key.
    EXPECT_EQ(server
                  .Raw("/myinfo?id=signed&date=" + std::to_string(now - 600) +
                       "&work=myinfo&key=" + std::to_string(now - 600) + "signed")
                  .Result(),
              "BAD DATE");
}

TEST(Malformed, EveryBadRequestGetsAJsonRefusal) {
    Server server;
    Player p(server, "mal");
    p.MyInfo();
    const std::string d = std::to_string(server.clock().Now().utc);
    const std::string base = "id=mal&date=" + d + "&";
    struct Case {
        std::string target;
        int status;
        const char* result;
    };
    // Length is limited in three steps: 300 characters fail as a value, 2100 fail the whole query
    // with 400, and 9000 fail with 414 under the same result text. A repeated parameter is
    // refused, not resolved to its first or last copy. count must be a plain positive number that
    // fits: 1e3, 0 and 99999999999, which is beyond 32 bits, all fail.
    const Case cases[] = {
        {"/unknown_path?" + base, 404, "NO PATH"},
        {"/a/b/c", 404, "NO PATH"},
        {"/change_state?" + base + "work=teleport&", 400, "NO WORK"},
        {"/change_state?" + base, 400, "NO WORK"},
        {"/gamelog?" + base + "work=view&", 400, "NO WORK"},
        {"/change_state?date=" + d + "&work=useitem&val=300&", 400, "MISSING PARAM"},
        {"/change_state?id=mal&work=useitem&val=300&", 400, "MISSING PARAM"},
        {"/change_state?id=mal&date=soon&work=useitem&val=300&", 400, "BAD PARAM"},
        {"/change_state?id=mal&date=-5&work=useitem&val=300&", 400, "BAD PARAM"},
        {"/change_state?id=&date=" + d + "&work=useitem&val=300&", 400, "BAD PARAM"},
        {"/change_state?id=m%00al&date=" + d + "&work=useitem&val=300&", 400, "BAD PARAM"},
        {"/change_state?" + base + "work=useitem&work=nick&", 400, "BAD PARAM"},
        {"/myinfo?" + base + "work=myinfo&key=" + d + "mal&key=" + d + "other", 400, "BAD PARAM"},
        {"/change_state?" + base + "work=buyitemEx&val=301&count=1e3&", 400, "BAD PARAM"},
        {"/change_state?" + base + "work=buyitemEx&val=301&count=0&", 400, "BAD PARAM"},
        {"/change_state?" + base + "work=buyitemEx&val=301&count=99999999999&", 400, "BAD PARAM"},
        {"/change_state?" + base + "work=revive&val=4&key=" + d + "mal", 400, "BAD PARAM"},
        {"/gamelog?" + base + "stage=abc&levelcomplete=1&addgold=0&score=0&key=" + d + "mal", 400,
         "BAD PARAM"},
        {"/gamelog?" + base + "stage=200&levelcomplete=1&addgold=0&score=0&key=" + d + "mal", 400,
         "BAD PARAM"},
        {"/gamelog?" + base + "stage=1&levelcomplete=3&addgold=0&score=0&key=" + d + "mal", 400, "BAD PARAM"},
        {"/gamelog?" + base + "stage=1&levelcomplete=1&addgold=-5&score=0&key=" + d + "mal", 400,
         "BAD PARAM"},
        {"/user_ad?" + base + "work=view&", 400, "MISSING PARAM"},
        {"/change_state?" + base + "work=nick&val=" + std::string(300, 'x') + "&key=" + d + "mal", 400,
         "BAD PARAM"},
        {"/change_state?" + base + "work=nick&val=" + std::string(2100, 'x'), 400, "QUERY TOO LONG"},
        {"/change_state?" + base + "work=nick&val=" + std::string(9000, 'x'), 414, "QUERY TOO LONG"},
    };
    // One header set serves the whole table because it signs d and mal. Rows with another date or
    // id do not match it and still expect 400, so the parameter checks must be answered ahead of
    // the signature checks.
    const httplib::Headers signedHeaders = {{"vyrauthkey", p.sign()},
                                            {"vyragentkey", ClientAgentKey(d + "mal", p.sign())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 120));
        Reply r = server.Raw(c.target, signedHeaders);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.Result(), c.result);
    }
    // Other methods are refused in JSON as well, and the server keeps serving.
    httplib::Client cli("127.0.0.1", server.port());
    auto post = cli.Post("/myinfo", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_GE(post->status, 400);
    // With exceptions turned off, parse returns a discarded value for text that is not JSON, so a
    // plain-text or HTML error page fails the check instead of throwing out of the test.
    EXPECT_FALSE(json::parse(post->body, nullptr, false).is_discarded());
    EXPECT_EQ(p.Get("change_state", "head_type", {{"val", "100"}}).Result(), "SUCCESS");
}

} // namespace
} // namespace gameserver::test
