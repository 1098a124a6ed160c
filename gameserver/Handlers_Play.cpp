// Handlers for a run: beads and game tokens, item use, revives, game logs and the lucky wheel.
#include "gameserver/Handlers.h"
#include "gameserver/Signing.h"

#include <algorithm>
#include <limits>

namespace gameserver {

namespace {

// These handlers carry a run from its start to its payout, and a wheel spin from the draw to the
// claim. UseBead spends a bead and issues a token, which GameLog later demands before it pays gold
// and raises the level. That token goes from Issued to Logged, then to DoubleGranted through a
// rewarded ad, and ends as Doubled. SpinWheel draws the prize and hands out a token of its own,
// kept on the account, and Roulette pays against it. In both flows the client gets the token
// itself while the server keeps only its digest.
constexpr std::int64_t MaxInt = std::numeric_limits<std::int32_t>::max();

// The count slot an item id uses; 0 for ids that are not skill items.
int SkillSlot(std::int64_t id) {
    switch (id) {
    case 200:
    case 201:
        return item::Food5;
    case 300:
    case 301:
        return item::Fire;
    case 400:
    case 401:
        return item::God;
    case 500:
    case 501:
    // This id counts as beads, yet Ticket and UseItem both single it out and refuse it as
    // something to use.
    case 502:
        return item::Bead;
    case 600:
    case 601:
        return item::Jump;
    case item::WheelSpin:
        return item::WheelSpin;
    default:
        return 0;
    }
}

// Pays one wheel prize and reports the item id and amount the claim reply names.
std::pair<int, int> PayPrize(Account& a, const WheelSegment& seg) {
    switch (seg.type) {
    case WheelPrize::Gold:
        AddGold(a, seg.count);
        // Gold reports item 0 and the amount won, whereas the item prizes report the new total the
        // account holds.
        return {0, seg.count};
    case WheelPrize::Fire:
        AddItem(a, item::Fire, seg.count);
        return {item::Fire, a.Count(item::Fire)};
    case WheelPrize::God:
        AddItem(a, item::God, seg.count);
        return {item::God, a.Count(item::God)};
    case WheelPrize::Ticket:
        AddItem(a, item::Bead, seg.count);
        return {item::Bead, a.Count(item::Bead)};
    }
    return {0, 0};
}

// Finds a segment by its position on the wheel, the value the account remembers between spin and
// claim. Null means the wheel has no such position, and SpinWheel then pays nothing for the old
// prize.
const WheelSegment* SegmentAt(const Economy& e, int position) {
    for (const auto& s : e.wheel) {
        if (s.position == position) {
            return &s;
        }
    }
    return nullptr;
}

// Pays what a game log earned, within what is left of the account's daily ceiling; returns it.
int RunGold(Account& a, const Call& c, std::int64_t earned) {
    const std::int64_t today = c.now.LocalDay();
    // A day counts afresh only once it is later than the one counted: a clock set back does not
    // open a new allowance.
    if (today > a.row.goldDay) {
        a.row.goldDay = today;
        a.row.goldEarned = 0;
    }
    std::int64_t paid = std::max<std::int64_t>(0, earned);
    // A ceiling of zero or less means none, though the day's earnings are still added up below.
    if (c.economy.dailyGoldCap > 0) {
        // With a ceiling of 1000 and 900 already earned, a run worth 250 pays 100. The inner max
        // keeps the remainder from going negative if the earnings already exceed the ceiling.
        paid = std::min<std::int64_t>(paid,
                                      std::max<std::int64_t>(0, c.economy.dailyGoldCap - a.row.goldEarned));
    }
    a.row.goldEarned += paid;
    AddGold(a, paid);
    return static_cast<int>(paid);
}

void BeadTimes(Call& c, const Account& a) {
    c.reply["ticket_time"] = TimeText(c.clock, a.row.ticketTime);
    c.reply["ticket_free_time"] = a.row.ticketFreeTime ? TimeText(c.clock, *a.row.ticketFreeTime) : NeverText;
}

Outcome SpinWheel(Call& c, Session&, Account& a) {
    if (a.Count(item::WheelSpin) <= 0) {
        return Refuse(result::NoSpin);
    }
    // A prize the client never claimed (it lost its token) is paid before the next spin.
    if (a.row.wheelTokenDigest) {
        if (const WheelSegment* old = SegmentAt(c.economy, a.row.wheelPosition)) {
            PayPrize(a, *old);
        }
        // Cleared once settled, so the old token can no longer claim the same prize through
        // Roulette.
        a.row.wheelTokenDigest.reset();
    }
    int total = 0;
    for (const auto& s : c.economy.wheel) {
        total += s.weight;
    }
    const auto pick = RandomBelow(static_cast<std::uint32_t>(total));
    const auto token = MakeToken();
    // Both random values are obtained before the spin is taken, so a failure here does not use one
    // up.
    if (!pick || !token) {
        return {result::ServerError, 500, {}};
    }
    int position = c.economy.wheel.front().position;
    int left = static_cast<int>(*pick);
    for (const auto& s : c.economy.wheel) {
        // Walks the segments, using up the pick by weight. With weights 5, 3 and 2, a pick of 6
        // passes the first, leaves 1, and stops at the second, so each segment wins in proportion
        // to its weight.
        if (left < s.weight) {
            position = s.position;
            break;
        }
        left -= s.weight;
    }
    AddItem(a, item::WheelSpin, -1);
    // The outcome is fixed here on the server; the client only shows it and must name the matching
    // segment to claim it.
    a.row.wheelTokenDigest = TokenDigest(*token);
    a.row.wheelPosition = position;
    c.reply["item"] = item::WheelSpin;
    c.reply["count"] = a.Count(item::WheelSpin);
    c.reply["token"] = *token;
    c.reply["lucky_wheel"] = position;
    return {};
}

} // namespace

Outcome UseBead(Call& c, Session& s, Account& a) {
    // Made before the bead is spent, so a failure to make a token costs the player nothing.
    const auto token = MakeToken();
    if (!token) {
        return {result::ServerError, 500, {}};
    }
    if (!SpendBead(a, c.economy, c.now)) {
        return Refuse(result::NoTicket);
    }
    const std::int64_t lifetime = std::int64_t{c.economy.gameTokenMinutes} * 60;
    // The cutoff uses the same lifetime as GameLog, so tokens that it would still accept are not
    // older than the cutoff.
    s.PruneTokens(a.row.rowid, c.now.utc - lifetime);
    GameToken t;
    t.digest = TokenDigest(*token);
    t.account = a.row.rowid;
    t.issued = c.now.utc;
    s.InsertToken(t);
    c.reply["item"] = item::Bead;
    c.reply["count"] = a.Count(item::Bead);
    c.reply["token"] = *token;
    BeadTimes(c, a);
    return {};
}

Outcome Ticket(Call& c, Session& s, Account& a) {
    std::optional<std::int64_t> val;
    if (auto bad = IntParam(c, "val", false, 0, MaxInt, val)) {
        return *bad;
    }
    // With a value this is a request to spend a bead and must name a usable bead id; without one
    // it only reports.
    if (val) {
        if (SkillSlot(*val) != item::Bead || *val == 502) {
            return Refuse(result::BadItem);
        }
        return UseBead(c, s, a);
    }
    // A refill report: the account was already brought up to date, so the reply is the truth.
    c.reply["item"] = item::Bead;
    c.reply["count"] = a.Count(item::Bead);
    c.reply["create_time"] = TimeText(c.clock, a.row.created);
    BeadTimes(c, a);
    return {};
}

Outcome UseItem(Call& c, Session& s, Account& a) {
    std::optional<std::int64_t> val;
    if (auto bad = IntParam(c, "val", true, 0, MaxInt, val)) {
        return *bad;
    }
    const int slot = SkillSlot(*val);
    if (slot == item::WheelSpin) {
        return SpinWheel(c, s, a);
    }
    if (slot == item::Bead && *val != 502) {
        return UseBead(c, s, a);
    }
    // A bead slot that gets this far can only be id 502, as the other bead ids were handed to
    // UseBead above.
    if (slot == 0 || slot == item::Bead) {
        return Refuse(result::BadItem);
    }
    if (a.Count(slot) <= 0) {
        return Refuse(result::NoItem);
    }
    AddItem(a, slot, -1);
    // Echoes the id as sent, not the slot: a request for 200 is answered with 200 while the count
    // is that of Food5.
    c.reply["item"] = *val;
    c.reply["count"] = a.Count(slot);
    return {};
}

Outcome GameLog(Call& c, Session& s, Account& a) {
    std::optional<std::int64_t> stage, complete, gold, score;
    if (auto bad = IntParam(c, "stage", true, 0, StageCount - 1, stage)) {
        return *bad;
    }
    // A value of 1 logs a clear, and 2 claims the double reward for a clear logged earlier with
    // the same token.
    if (auto bad = IntParam(c, "levelcomplete", true, 1, 2, complete)) {
        return *bad;
    }
    if (auto bad = IntParam(c, "addgold", true, 0, MaxInt, gold)) {
        return *bad;
    }
    if (auto bad = IntParam(c, "score", true, 0, MaxInt, score)) {
        return *bad;
    }
    if (!c.request.token || c.request.token->empty()) {
        return Refuse(result::NoToken);
    }
    std::optional<GameToken> t = s.FindToken(TokenDigest(*c.request.token));
    const std::int64_t lifetime = std::int64_t{c.economy.gameTokenMinutes} * 60;
    // A token counts only for the account it was issued to, and an unknown, foreign or expired one
    // gets the same answer.
    if (!t || t->account != a.row.rowid || t->issued + lifetime < c.now.utc) {
        return Refuse(result::BadToken);
    }
    if (*complete == 1) {
        // A clear can be logged once per token; every later state means that it already was.
        if (t->state != GameToken::Issued) {
            return Refuse(result::UsedToken);
        }
        // Only unlocked stages can be played; clearing the newest one unlocks the next.
        if (*stage > a.row.level) {
            return Refuse(result::BadStage);
        }
        // No one clears a course faster than its length at the snake's top speed allows.
        if (c.now.utc - t->issued < c.economy.MinClearSeconds(static_cast<int>(*stage))) {
            return Refuse(result::TooFast);
        }
        // Replaying an older stage leaves the level alone. At level 3, clearing stage 3 gives 4,
        // and clearing the last stage gives StageCount, one past the highest stage number.
        if (*stage == a.row.level && a.row.level < StageCount) {
            a.row.level = static_cast<int>(*stage) + 1;
        }
        // The client's own gold figure is only an upper bound: the stage's cap cuts it first, then
        // RunGold applies the daily ceiling.
        const int paid =
            RunGold(a, c, std::min<std::int64_t>(*gold, c.economy.StageGoldCap(static_cast<int>(*stage))));
        t->state = GameToken::Logged;
        t->stage = static_cast<int>(*stage);
        // Keeps what was really paid, not what was asked for, because the double reward is worked
        // out from it.
        t->gold = paid;
        t->logged = c.now.utc;
        c.reply["addgold"] = paid;
    } else {
        if (t->state == GameToken::Doubled) {
            return Refuse(result::UsedToken);
        }
        // The claim must name the same stage as the logged clear. A token still in Issued or
        // Logged ends here too, since no ad has granted the double.
        if (t->state != GameToken::DoubleGranted || t->stage != *stage) {
            return Refuse(result::NoDouble);
        }
        // The double reward pays twice the plain clear on top of it, never more.
        const int paid = RunGold(a, c, std::min<std::int64_t>(*gold, std::int64_t{t->gold} * 2));
        t->state = GameToken::Doubled;
        c.reply["addgold"] = paid;
    }
    // Stores the new state for both branches; without it the same token could be paid again.
    s.UpdateToken(*t);
    const std::int64_t scored =
        std::min<std::int64_t>(*score, c.economy.StageMaxScore(static_cast<int>(*stage)));
    // The best score only ever rises, and a double claim can raise it too.
    a.row.bestScore = std::max(a.row.bestScore, static_cast<int>(scored));
    c.reply["level"] = a.row.level;
    c.reply["best_score"] = a.row.bestScore;
    c.reply["gold"] = a.row.gold;
    return {};
}

Outcome Revive(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> val;
    if (auto bad = IntParam(c, "val", true, 1, 3, val)) {
        return *bad;
    }
    // The range check on val keeps this index between 0 and 2.
    const int price = c.economy.reviveGold[static_cast<std::size_t>(*val - 1)];
    if (a.row.gold < price) {
        c.reply["gold"] = a.row.gold;
        return Refuse(result::LowMoney);
    }
    AddGold(a, -price);
    c.reply["gold"] = a.row.gold;
    return {};
}

Outcome Roulette(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> val;
    if (auto bad = IntParam(c, "val", true, 0, MaxInt, val)) {
        return *bad;
    }
    if (!c.request.token || c.request.token->empty()) {
        return Refuse(result::NoToken);
    }
    // An account without a stored digest has no spin waiting to be claimed.
    if (!a.row.wheelTokenDigest || !SecretsEqual(*a.row.wheelTokenDigest, TokenDigest(*c.request.token))) {
        return Refuse(result::BadToken);
    }
    const WheelSegment* seg = c.economy.FindSegment(static_cast<int>(*val));
    // A wrong segment leaves the token in place, so the client can still claim with the right one.
    if (seg == nullptr || seg->position != a.row.wheelPosition) {
        return Refuse(result::WrongSlot);
    }
    const auto [id, count] = PayPrize(a, *seg);
    // Ends the claim, so neither a repeated request nor the next spin pays this prize again.
    a.row.wheelTokenDigest.reset();
    c.reply["item"] = id;
    c.reply["count"] = count;
    c.reply["gold"] = a.row.gold;
    return {};
}

} // namespace gameserver
