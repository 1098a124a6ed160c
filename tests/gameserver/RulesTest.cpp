// The economy rules, driven over HTTP with a hand-set clock.
#include "gameserver/ServerFixture.h"

namespace gameserver::test {
namespace {

constexpr std::int64_t Minute = 60;

json Info(Player& p) {
    return p.MyInfo();
}

TEST(Beads, FreePlayWindowThenOneBeadPerGameAndRefillOverTime) {
    Server server;
    Player p(server, "beads");
    p.MyInfo();
    const Economy& e = server.economy();

    // A new account's free-play window: games cost nothing and still get a token.
    Reply free = p.UseBead();
    EXPECT_EQ(free.Result(), "SUCCESS");
    EXPECT_EQ(free.body["count"], e.ticketMax);
    EXPECT_EQ(free.body["token"].get<std::string>().size(), 32u);

    server.clock().Advance(e.ticketFreeMinutes * Minute + 1);
    Reply paid = p.UseBead();
    EXPECT_EQ(paid.body["count"], e.ticketMax - 1);
    // Spending from a full stock starts the refill interval now.
    EXPECT_EQ(paid.body["ticket_time"], FormatLocal(server.clock().Now().Local()));
    EXPECT_NE(paid.body["token"], free.body["token"]);

    // Starts at 1 because one bead is already gone: with ticketMax at 5, four more empty the
    // stock. The clock stands still through the loop, so nothing refills between games.
    for (int i = 1; i < e.ticketMax; ++i) {
        EXPECT_EQ(p.UseBead().Result(), "SUCCESS");
    }
    EXPECT_EQ(p.UseBead().Result(), "NO TICKET");

    // One bead per interval: the refill report returns the server's count and the running interval.
    const std::int64_t started = server.clock().Now().utc;
    // Stopping one second short and then adding that second pins the boundary: a bead arrives
    // exactly when the interval ends, counted from the spend that took the stock below full.
    server.clock().Advance(e.ticketUpdateMinutes * Minute - 1);
    Reply early = p.Get("ticket", "useitem");
    EXPECT_EQ(early.body["item"], 500);
    EXPECT_EQ(early.body["count"], 0);
    server.clock().Advance(1);
    Reply one = p.Get("ticket", "useitem");
    EXPECT_EQ(one.body["count"], 1);
    // FormatLocal takes local seconds, so the fixture's Offset is added to the UTC value by hand.
    // The reported time is the start of the running interval: once one bead has arrived, it has
    // moved on by one whole interval.
    EXPECT_EQ(one.body["ticket_time"],
              FormatLocal(started + e.ticketUpdateMinutes * Minute + Server::Offset));
    server.clock().Advance(100 * e.ticketUpdateMinutes * Minute);
    EXPECT_EQ(Player::ItemCount(Info(p), 500), e.ticketMax) << "refill stops at ticket_max";
    EXPECT_EQ(p.Get("ticket", "useitem", {{"val", "300"}}).Result(), "BAD ITEM");
}

TEST(GameLog, NeedsTheTokenOfABeadUseAndPaysWhatTheStageCan) {
    Server server;
    Player p(server, "runner");
    p.MyInfo();
    Player q(server, "thief");
    q.MyInfo();
    const Economy& e = server.economy();

    // GameLog takes the stage, levelcomplete, the claimed gold, the token and an optional score. A
    // token issued to one account means nothing under another, and the gold checked further down
    // shows that none of these attempts paid.
    EXPECT_EQ(p.GameLog(0, 1, 50, "").Result(), "NO TOKEN");
    EXPECT_EQ(p.GameLog(0, 1, 50, std::string(32, 'a')).Result(), "BAD TOKEN");
    const std::string theirs = q.UseBead().body["token"];
    EXPECT_EQ(p.GameLog(0, 1, 50, theirs).Result(), "BAD TOKEN");

    const std::string token = p.UseBead().body["token"];
    // This refusal leaves the token unspent: the same one succeeds on stage 0 next. The log that
    // succeeds uses it up, after which the answer is USED TOKEN, not BAD TOKEN.
    EXPECT_EQ(p.GameLog(1, 1, 50, token).Result(), "BAD STAGE") << "stage 1 is still locked";
    Reply first = p.GameLog(0, 1, 50, token, 1234);
    EXPECT_EQ(first.Result(), "SUCCESS");
    EXPECT_EQ(first.body["level"], 1);
    EXPECT_EQ(first.body["gold"], e.startGold + 50);
    EXPECT_EQ(first.body["best_score"], 1234);
    EXPECT_EQ(p.GameLog(0, 1, 50, token).Result(), "USED TOKEN");

    // A replay of a cleared stage pays but does not raise the level; a claim over the cap is cut.
    Reply replay = p.Clear(0, 1000000);
    // Clearing stage 0 took the level from 0 to 1, so repeating it leaves 1, and clearing stage 1
    // then gives 2. A stage is open once the level has reached its number: stage 1 was refused at
    // level 0 and is accepted at level 1.
    EXPECT_EQ(replay.body["level"], 1);
    EXPECT_EQ(replay.body["addgold"], e.StageGoldCap(0));
    EXPECT_EQ(replay.body["best_score"], 1234);
    EXPECT_EQ(p.Clear(1, 10).body["level"], 2);

    // A token outlives a long run but not forever.
    const std::string old = p.UseBead().body["token"];
    server.clock().Advance(e.gameTokenMinutes * Minute + 1);
    EXPECT_EQ(p.GameLog(2, 1, 10, old).Result(), "BAD TOKEN");
}

TEST(GameLog, DoubleRewardNeedsTheAdAndPaysAtMostTwiceTheClear) {
    Server server;
    Player p(server, "doubler");
    const int start = p.MyInfo()["gold"];
    const std::string token = p.UseBead().body["token"];
    EXPECT_EQ(p.AdView(81).Result(), "NO DOUBLE") << "nothing logged yet to double";
    ASSERT_EQ(p.GameLog(0, 1, 40, token).Result(), "SUCCESS");
    // Doubling runs in a fixed order with one token: log the clear with 1, view ad 81, then log
    // again with 2. A doubling refused for want of the ad does not spend the token, as the
    // accepted one below shows.
    EXPECT_EQ(p.GameLog(0, 2, 80, token).Result(), "NO DOUBLE") << "no ad watched";
    ASSERT_EQ(p.AdView(81).Result(), "SUCCESS");
    Reply doubled = p.GameLog(0, 2, 500, token);
    EXPECT_EQ(doubled.Result(), "SUCCESS");
    // The second payment is capped at twice the 40 already logged, so a claim of 500 yields 80. It
    // comes on top of the first 40, giving start + 120 in all.
    EXPECT_EQ(doubled.body["addgold"], 80);
    EXPECT_EQ(doubled.body["gold"], start + 40 + 80);
    EXPECT_EQ(doubled.body["level"], 1);
    EXPECT_EQ(p.GameLog(0, 2, 80, token).Result(), "USED TOKEN");
}

TEST(Shop, PurchasesSpendGoldOnlyWhenItIsThere) {
    // 5000 has to cover two of 301, one of 502 and skin 101, yet be too little for 115 once the
    // first two are paid, or the LOW MONEY check would fail.
    Server server([](Economy& e) { e.startGold = 5000; });
    Player p(server, "shopper");
    const int gold = p.MyInfo()["gold"];
    const Economy& e = server.economy();
    const int firePrice = e.FindShop(301)->payAmt;

    Reply bought = p.Buy(301, 2);
    EXPECT_EQ(bought.Result(), "SUCCESS");
    EXPECT_EQ(bought.body["gold"], gold - 2 * firePrice);
    EXPECT_EQ(bought.body["count"], 2);
    const int left = bought.body["gold"];
    Reply pack = p.Buy(502, 1);
    // The pack's quantity is added on top of a full stock, so bought beads may exceed ticketMax,
    // the limit that stops the timed refill.
    EXPECT_EQ(pack.body["count"], e.ticketMax + e.FindShop(502)->itemQty) << "a pack holds several beads";

    Reply poor = p.Buy(115, 1);
    EXPECT_EQ(poor.Result(), "LOW MONEY");
    EXPECT_EQ(poor.body["gold"], left - e.FindShop(502)->payAmt);
    EXPECT_EQ(p.Buy(100, 1).Result(), "HAVE ITEM");
    EXPECT_EQ(p.Buy(777, 1).Result(), "BAD ITEM");
    EXPECT_EQ(p.Buy(51, 1).Result(), "BAD ITEM");

    // A skin is owned before it can be worn.
    EXPECT_EQ(p.Get("change_state", "head_type", {{"val", "101"}}).Result(), "NOT OWNED");
    ASSERT_EQ(p.Buy(101, 5).Result(), "SUCCESS");
    EXPECT_EQ(p.Get("change_state", "head_type", {{"val", "101"}}).body["head_type"], 101);
    const json info = Info(p);
    EXPECT_EQ(info["head_type"], 101);
    EXPECT_EQ(Player::ItemCount(info, 101), 1);

    // Using an item takes one; none left is refused.
    EXPECT_EQ(p.Get("change_state", "useitem", {{"val", "300"}}).body["count"], 1);
    // 300 and 301 draw on the same stock: the two bought through 301 are used up by one call with
    // each index, and a third finds nothing left.
    EXPECT_EQ(p.Get("change_state", "useitem", {{"val", "301"}}).body["count"], 0);
    EXPECT_EQ(p.Get("change_state", "useitem", {{"val", "300"}}).Result(), "NO ITEM");
    EXPECT_EQ(p.Get("change_state", "useitem", {{"val", "999"}}).Result(), "BAD ITEM");
}

TEST(Revive, CostsThePriceOfItsIndex) {
    Server server;
    Player p(server, "reviver");
    int gold = p.MyInfo()["gold"];
    const auto& prices = server.economy().reviveGold;
    for (int index = 1; index <= 3; ++index) {
        Reply r = p.Get("change_state", "revive", {{"val", std::to_string(index)}, {"key", ""}});
        // val counts from 1 while reviveGold is indexed from 0. The test keeps its own gold total
        // and takes whichever branch that total calls for, so a refused revive must report the
        // gold unchanged and later indexes still get their turn.
        if (gold < prices[index - 1]) {
            EXPECT_EQ(r.Result(), "LOW MONEY");
            EXPECT_EQ(r.body["gold"], gold);
            continue;
        }
        gold -= prices[index - 1];
        EXPECT_EQ(r.Result(), "SUCCESS");
        EXPECT_EQ(r.body["gold"], gold);
    }
    // Holds only while the gold left after the loop is below the third price; raising the start
    // gold or lowering the prices can break it.
    EXPECT_EQ(p.Get("change_state", "revive", {{"val", "3"}, {"key", ""}}).Result(), "LOW MONEY");
}

TEST(Ads, EachKindPaysItsRewardUpToTheDailyLimit) {
    Server server;
    Player p(server, "viewer");
    const json info = p.MyInfo();
    const Economy& e = server.economy();
    struct Case {
        int type;
        int item;
        int expected;
    };
    // Rows share one account and depend on their order: 83 pays into the same bead stock as 500,
    // so its total includes the earlier reward. Were ticketMax 5 and the two rewards 1 and 2, they
    // would expect 6 and then 8.
    const Case cases[] = {
        {200, 200, e.adItemReward},
        {300, 300, e.adItemReward},
        {400, 400, e.adItemReward},
        {600, 600, e.adItemReward},
        {500, 500, e.ticketMax + e.adBeadReward},
        {83, 500, e.ticketMax + e.adBeadReward + e.shareBeadReward},
        {84, 51, e.startWheelSpins + e.adWheelSpins},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Reply r = p.AdView(c.type);
        EXPECT_EQ(r.Result(), "SUCCESS");
        EXPECT_EQ(r.body["ad_type"], c.type);
        EXPECT_EQ(r.body["ad_count"], 1);
        EXPECT_EQ(r.body["count"], c.expected);
    }
    EXPECT_EQ(p.AdView(80).body["ad_count"], 1);
    EXPECT_EQ(p.AdView(99).Result(), "BAD AD");

    // The limit holds until the local day turns.
    const int limit = e.FindAdLimit(300)->maxCount;
    for (int i = 1; i < limit; ++i) {
        EXPECT_EQ(p.AdView(300).Result(), "SUCCESS");
    }
    EXPECT_EQ(p.AdView(300).Result(), "AD LIMIT");
    // This time and the next one set are two seconds apart but on either side of local midnight.
    // The earlier views were made around noon, so the count follows the calendar day and not a
    // span of 24 hours.
    server.clock().Set(UtcFromLocal(2030, 3, 10, 23, 59, 59, Server::Offset));
    EXPECT_EQ(p.AdView(300).Result(), "AD LIMIT");
    server.clock().Set(UtcFromLocal(2030, 3, 11, 0, 0, 1, Server::Offset));
    Reply fresh = p.AdView(300);
    EXPECT_EQ(fresh.Result(), "SUCCESS");
    EXPECT_EQ(fresh.body["ad_count"], 1);
    const json after = Info(p);
    for (const auto& unit : after["my_ad"]) {
        EXPECT_EQ(unit["ad_count"], unit["ad_type"] == 300 ? 1 : 0);
    }
}

TEST(DailyGift, PaysOncePerLocalDayAndLoopsTheCalendar) {
    Server server;
    Player p(server, "gifted");
    p.MyInfo();
    const Economy& e = server.economy();
    int gold = Info(p)["gold"];
    const int days = static_cast<int>(e.gifts.size());
    // One pass more than the calendar has entries: with 7 gifts, day 8 expects gift 1 again.
    for (int day = 1; day <= days + 1; ++day) {
        SCOPED_TRACE(day);
        const GiftDay& g = *e.FindGift(day > days ? 1 : day);
        Reply r = p.Get("change_state", "daygift");
        ASSERT_EQ(r.Result(), "SUCCESS");
        EXPECT_EQ(r.body["day_gift_idx"], g.idx);
        gold += g.gold;
        EXPECT_EQ(r.body["gold"], gold);
        EXPECT_EQ(r.body["day_gift_time"], FormatLocal(server.clock().Now().Local()));
        EXPECT_EQ(p.Get("change_state", "daygift").Result(), "Already day gift");
        // Late evening, then just past local midnight.
        server.clock().Set(UtcFromLocal(2030, 3, 10 + day - 1, 23, 59, 0, Server::Offset));
        EXPECT_EQ(p.Get("change_state", "daygift").Result(), "Already day gift");
        // Pass number day claims on March 10 + day - 1, so this moves to the next date, ready for
        // the following claim. The first claim is made at noon and the second at 00:01, about
        // twelve hours later, so a new date is enough and a full day need not pass.
        server.clock().Set(UtcFromLocal(2030, 3, 10 + day, 0, 1, 0, Server::Offset));
    }
    // The ad claims today's gift twice over, once.
    const GiftDay& next = *e.FindGift(2);
    // The extra pass wrapped round to gift 1 and the clock already stands on the next day, so gift
    // 2 is due. Ad 85 takes the place of the ordinary claim and pays double its gold and fire; the
    // plain claim is then refused.
    const json before = Info(p);
    Reply doubled = p.AdView(85);
    ASSERT_EQ(doubled.Result(), "SUCCESS");
    EXPECT_EQ(doubled.body["day_gift_idx"], 2);
    EXPECT_EQ(doubled.body["gold"], before["gold"].get<int>() + 2 * next.gold);
    EXPECT_EQ(Player::ItemCount(doubled.body, 300), Player::ItemCount(before, 300) + 2 * next.fire);
    EXPECT_EQ(p.Get("change_state", "daygift").Result(), "Already day gift");
}

TEST(LuckyWheel, PaysOnlyTheClaimOfTheSlotTheServerPicked) {
    Server server;
    Player p(server, "spinner");
    p.MyInfo();
    const Economy& e = server.economy();
    Reply spin = p.Get("change_state", "useitem", {{"val", "51"}});
    ASSERT_EQ(spin.Result(), "SUCCESS");
    EXPECT_EQ(spin.body["count"], e.startWheelSpins - 1);
    const int position = spin.body["lucky_wheel"];
    const std::string token = spin.body["token"];
    const WheelSegment* right = nullptr;
    const WheelSegment* wrong = nullptr;
    // The spin reply names a position on the wheel, while a claim sends the segment's idx. right
    // is the segment at that position; wrong ends up as the last of the others. The pointers refer
    // into e.wheel and copy nothing.
    for (const auto& s : e.wheel) {
        (s.position == position ? right : wrong) = &s;
    }
    ASSERT_TRUE(right && wrong);
    auto claim = [&](const WheelSegment& s, const Sign& sign) {
        return p.Get("luckywheel", "roulette", {{"val", std::to_string(s.idx)}, {"key", ""}}, sign);
    };
    EXPECT_EQ(claim(*right, {}).Result(), "NO TOKEN");
    EXPECT_EQ(claim(*right, Sign{.token = std::string(32, '0')}).Result(), "BAD TOKEN");
    EXPECT_EQ(claim(*wrong, Sign{.token = token}).Result(), "WRONG SLOT");

    const json before = Info(p);
    Reply won = claim(*right, Sign{.token = token});
    ASSERT_EQ(won.Result(), "SUCCESS");
    // The test does not choose the slot, so it can meet a prize of any type; each branch compares
    // the balance that this type changes with the one read just before the claim.
    switch (right->type) {
    case WheelPrize::Gold:
        EXPECT_EQ(won.body["item"], 0);
        EXPECT_EQ(won.body["gold"], before["gold"].get<int>() + right->count);
        break;
    case WheelPrize::Fire:
        EXPECT_EQ(won.body["count"], Player::ItemCount(before, 300) + right->count);
        break;
    case WheelPrize::God:
        EXPECT_EQ(won.body["count"], Player::ItemCount(before, 400) + right->count);
        break;
    case WheelPrize::Ticket:
        EXPECT_EQ(won.body["count"], Player::ItemCount(before, 500) + right->count);
        break;
    }
    EXPECT_EQ(claim(*right, Sign{.token = token}).Result(), "BAD TOKEN") << "a prize is paid once";

    // Needs startWheelSpins to be 1, so that the single spin above has emptied the stock.
    EXPECT_EQ(p.Get("change_state", "useitem", {{"val", "51"}}).Result(), "NO SPIN");
    // A new local day brings the free spin back.
    server.clock().Set(UtcFromLocal(2030, 3, 11, 0, 0, 5, Server::Offset));
    EXPECT_EQ(Player::ItemCount(Info(p), 51), e.dailyFreeSpins);
}

TEST(Castle, LotsUnlockByLevelCostGoldAndPayOnTheirTimer) {
    constexpr int start = 400;
    Server server([](Economy& e) { e.startGold = start; });
    Player p(server, "builder");
    p.MyInfo();
    const Economy& e = server.economy();
    const CastleLot& lot0 = e.castle[0];
    auto upgrade = [&](int type) {
        return p.Get("simcity", "upgrade", {{"type", std::to_string(type)}, {"key", ""}});
    };
    auto touch = [&](int type) {
        return p.Get("simcity", "touch", {{"type", std::to_string(type)}, {"key", ""}});
    };

    EXPECT_EQ(upgrade(1).Result(), "LOW LEVEL");
    p.Clear(0, 0);
    EXPECT_EQ(upgrade(2).Result(), "BAD TYPE") << "lots are built in order";
    Reply built = upgrade(1);
    ASSERT_EQ(built.Result(), "SUCCESS");
    EXPECT_EQ(built.body["gold"], start - lot0.openGold);
    ASSERT_EQ(built.body["my_simcity"].size(), 1u);
    EXPECT_EQ(built.body["my_simcity"][0]["type"], lot0.openType);
    Reply again = upgrade(1);
    EXPECT_EQ(again.Result(), "HAVE TYPE");
    EXPECT_EQ(again.body["my_simcity"].size(), 1u);
    EXPECT_EQ(upgrade(2).Result(), "LOW LEVEL") << "lot 1 needs level 10";

    EXPECT_EQ(touch(lot0.openType).Result(), "WAIT TIME");
    EXPECT_EQ(touch(e.castle[5].openType).Result(), "NO BUILDING");
    // The castle ad halves the wait that is left.
    server.clock().Advance(lot0.rewardMinutes * Minute / 2);
    Reply ad = p.AdView(82);
    ASSERT_EQ(ad.Result(), "SUCCESS");
    // Half the wait has passed and the ad halves the other half, which leaves a quarter: a 60
    // minute reward viewed after 30 minutes is ready in 15. Whole minutes in seconds divide evenly
    // by 4, so no rounding creeps in.
    const std::int64_t ready = server.clock().Now().utc + lot0.rewardMinutes * Minute / 4;
    EXPECT_EQ(ad.body["my_simcity"][0]["rewardtime"], FormatLocal(ready + Server::Offset));
    server.clock().Set(ready - 1);
    EXPECT_EQ(touch(lot0.openType).Result(), "WAIT TIME");
    server.clock().Set(ready);
    Reply paid = touch(lot0.openType);
    ASSERT_EQ(paid.Result(), "SUCCESS");
    EXPECT_EQ(paid.body["reward_gold"], lot0.rewardGold);
    EXPECT_EQ(paid.body["gold"], start - lot0.openGold + lot0.rewardGold);
    EXPECT_EQ(touch(lot0.openType).Result(), "WAIT TIME") << "the timer starts again";

    // Reaching level 10 unlocks lot 1, which then needs its price.
    for (int stage = 1; stage < 10; ++stage) {
        p.Clear(stage, 0);
    }
    // Nine clears, stages 1 to 9, took the level from 1 to 10. The answer changes from LOW LEVEL
    // to LOW MONEY, so the level is checked before the price.
    Reply poor = upgrade(2);
    EXPECT_EQ(poor.Result(), "LOW MONEY");
}

TEST(Nickname, StoredVerbatimUniqueWithoutCaseAndChecked) {
    Server server;
    Player p(server, "named");
    p.MyInfo();
    Player q(server, "rival");
    q.MyInfo();
    auto rename = [](Player& who, const std::string& nick) {
        return who.Get("change_state", "nick", {{"val", nick}, {"key", ""}});
    };

    // Quotes and SQL text are data: stored as given, and the tables survive.
    const std::string sneaky = "x'); DROP TABLE a;--";
    ASSERT_EQ(rename(p, sneaky).Result(), "SUCCESS");
    EXPECT_EQ(Info(p)["nick"], sneaky);
    const std::string quoted = "\"Bob\" O'Neil; --";
    ASSERT_EQ(rename(q, quoted).Result(), "SUCCESS");
    EXPECT_EQ(Info(q)["nick"], quoted);
    EXPECT_EQ(Info(p)["nick"], sneaky);
    EXPECT_EQ(Player(server, "newcomer").MyInfo()["gold"], server.economy().startGold);

    EXPECT_EQ(rename(q, "X'); drop TABLE A;--").Result(), "NICK FAIL");
    // The clash test ignores case but must leave out the player's own row, or changing the case of
    // one's own name would be refused.
    EXPECT_EQ(rename(p, "X'); drop TABLE A;--").Result(), "SUCCESS") << "one's own name in new case";
    // Case folding has to reach beyond ASCII: Ä against ä and É against é count as the same name.
    ASSERT_EQ(rename(p, "Ärger Élan").Result(), "SUCCESS");
    EXPECT_EQ(rename(q, "äRGER éLAN").Result(), "NICK FAIL");
    EXPECT_EQ(rename(q, "용감한뱀").Result(), "SUCCESS");
    EXPECT_EQ(Info(q)["nick"], "용감한뱀");

    for (const std::string& bad :
         {std::string("abc"), std::string(21, 'n'), std::string("myGuest1"), std::string(" lead"),
          std::string("tab\there"), std::string("bad\xff\xfe")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(rename(q, bad).Result(), "BAD NICK");
    }
    EXPECT_EQ(Info(q)["nick"], "용감한뱀");
}

TEST(Nickname, LookAlikesOfATakenNameAndOfGuestAreRefused) {
    Server server;
    Player owner(server, "owner");
    owner.MyInfo();
    Player copier(server, "copier");
    copier.MyInfo();
    auto rename = [](Player& who, const std::string& nick) {
        return who.Get("change_state", "nick", {{"val", nick}, {"key", ""}}).Result();
    };
    ASSERT_EQ(rename(owner, "admin45919"), "SUCCESS");
    struct Case {
        const char* nick;
        const char* result;
    };
    // Two refusals are told apart: NICK FAIL means the name folds to one already taken, BAD NICK
    // that it holds invisible or direction-changing characters or reads as guest. admin45918
    // differs by one real digit and must pass, which keeps the folding from being too broad.
    const Case cases[] = {
        {"\uFF41\uFF44\uFF4D\uFF49\uFF4E45919", "NICK FAIL"}, // fullwidth
        {"ADMIN45919", "NICK FAIL"},
        {"\u0430dmin45919", "NICK FAIL"},                 // Cyrillic a
        {"adm\u0131n45919", "NICK FAIL"},                 // dotless i
        {"ad\u200Dmin45919", "BAD NICK"},                 // zero-width joiner
        {"admin45919\u200D", "BAD NICK"},                 // trailing joiner
        {"\u202Eadmin45919", "BAD NICK"},                 // right-to-left override
        {"admin\u2066459\u2069", "BAD NICK"},             // isolates
        {"ad\u00ADmin45919", "BAD NICK"},                 // soft hyphen
        {"\uFF27\uFF35\uFF25\uFF33\uFF3450", "BAD NICK"}, // fullwidth GUEST
        {"GU\u0415ST50", "BAD NICK"},                     // Cyrillic E
        {"admin45918", "SUCCESS"},
        {"\uC6A9\uAC10\uD55C\uBC40", "SUCCESS"}, // Hangul stays usable
    };
    for (const Case& c : cases) {
        // The text is parsed as a JSON string, so a new row with a bare quote or an invalid
        // backslash escape would make parse throw.
        const std::string nick = json::parse(std::string("\"") + c.nick + "\"").get<std::string>();
        SCOPED_TRACE(c.nick);
        EXPECT_EQ(rename(copier, nick), c.result);
    }
    EXPECT_EQ(Info(owner)["nick"], "admin45919");
}

TEST(GameLog, FarmingIsBoundByClearTimeScoreAndTheDailyGoldCeiling) {
    Server server([](Economy& e) {
        e.minClearSeconds = AssetEconomy().minClearSeconds;
        e.dailyGoldCap = 500;
    });
    const Economy& e = server.economy();
    Player p(server, "farmer");
    p.MyInfo();
    const int least = e.MinClearSeconds(0);
    // With least at 0 the next clock step would be negative and no log could come too soon.
    ASSERT_GT(least, 0);

    // A log sooner than the course allows is refused, and the token stays good for the real end.
    std::string token = p.UseBead().body["token"];
    server.clock().Advance(least - 1);
    EXPECT_EQ(p.GameLog(0, 1, 100, token).Result(), "TOO FAST");
    server.clock().Advance(1);
    // 2000000000 still fits a 32-bit int, so it gets past parameter parsing and meets the stage's
    // own limit instead.
    Reply ok = p.GameLog(0, 1, 100, token, 2000000000);
    ASSERT_EQ(ok.Result(), "SUCCESS");
    EXPECT_EQ(ok.body["best_score"], e.StageMaxScore(0)) << "no run scores more than its stage can";
    EXPECT_EQ(ok.body["level"], 1);

    // Gold from runs stops at the day's ceiling and starts again the next local day.
    int paid = 100;
    // With the first 100 counted, seven runs claim 700 against a ceiling of 500: the first four
    // passes pay 100 each and the last two pay 0. They still answer SUCCESS, so reaching the
    // ceiling does not refuse the log.
    for (int run = 0; run < 6; ++run) {
        token = p.UseBead().body["token"].get<std::string>();
        server.clock().Advance(least);
        Reply r = p.GameLog(0, 1, 100, token);
        ASSERT_EQ(r.Result(), "SUCCESS");
        paid += r.body["addgold"].get<int>();
    }
    EXPECT_EQ(paid, e.dailyGoldCap);
    EXPECT_EQ(Info(p)["gold"], e.startGold + e.dailyGoldCap);
    server.clock().Set(UtcFromLocal(2030, 3, 11, 0, 1, 0, Server::Offset));
    token = p.UseBead().body["token"].get<std::string>();
    server.clock().Advance(least);
    EXPECT_EQ(p.GameLog(0, 1, 100, token).body["addgold"], 100);
}

TEST(DailyLimits, AClockSteppedBackAndCorrectedPaysNothingTwice) {
    Server server;
    Player p(server, "traveller");
    p.MyInfo();
    const std::int64_t today = server.clock().Now().utc;
    ASSERT_EQ(p.Get("change_state", "daygift").Result(), "SUCCESS");
    const AdLimit* shareLimit = server.economy().FindAdLimit(83);
    ASSERT_TRUE(shareLimit != nullptr && shareLimit->maxCount == 1);
    ASSERT_EQ(p.AdView(83).Result(), "SUCCESS");
    // The clock goes back one day, then two, then returns to a minute after the start. A date that
    // merely differs from the last claim is not enough to pay; it has to be later. The refused
    // tries on earlier dates must not move the stored day back either, or the return to today
    // would pay again.
    for (const std::int64_t when : {today - 24 * 3600, today - 48 * 3600, today + 60}) {
        SCOPED_TRACE(when - today);
        server.clock().Set(when);
        EXPECT_EQ(p.Get("change_state", "daygift").Result(), "Already day gift");
        EXPECT_EQ(p.AdView(85).Result(), "Already day gift");
        EXPECT_EQ(p.AdView(83).Result(), "AD LIMIT");
    }
    server.clock().Set(UtcFromLocal(2030, 3, 11, 0, 1, 0, Server::Offset));
    EXPECT_EQ(p.Get("change_state", "daygift").Result(), "SUCCESS") << "the next real day pays";
    EXPECT_EQ(p.AdView(83).Result(), "SUCCESS");
}

} // namespace
} // namespace gameserver::test
