// Handlers for the lobby: skins and the shop, the daily gift, nicknames, rewarded ads and the castle.
#include "gameserver/Handlers.h"
#include "gameserver/Nickname.h"

#include <algorithm>
#include <limits>

namespace gameserver {

namespace {

// These handlers serve the lobby requests by changing the Account they are given and filling
// c.reply. Each reads its parameters first, then tests the account against the Economy tables, and
// changes the account only after the last refusal, so a refused request costs and pays nothing.
// The daily gift can be claimed by DayGift or, doubled, by AdView, and both go through
// GiftTakenToday and PayGift, so they share one claim a day. AdView also moves a game token to the
// state that GameLog needs before it pays a double reward.
constexpr std::int64_t MaxInt = std::numeric_limits<std::int32_t>::max();
// Bounds the lots in one purchase; the price is then worked out in 64 bits.
constexpr std::int64_t MaxBuyCount = 99;

// The slot a purchase fills: the skin itself, or the use form of a skill item.
int PurchaseSlot(int shopId) {
    if (item::IsSkin(shopId)) {
        return shopId;
    }
    switch (shopId) {
    case 201:
        return item::Food5;
    case 301:
        return item::Fire;
    case 401:
        return item::God;
    case 501:
    // Both bead ids fill the same count; how many beads each adds comes from the itemQty of its
    // own shop entry.
    case 502:
        return item::Bead;
    case 601:
        return item::Jump;
    default:
        // Zero is no slot at all, and BuyItem refuses on it even when the shop table lists the id.
        return 0;
    }
}

// A gift is due only on a local day later than the last claim's, so a clock set back and
// corrected does not pay the same day twice.
bool GiftTakenToday(const Call& c, const Account& a) {
    // An account without a claim time has never had a gift, so one is due. The stored time is UTC
    // and has to be turned into a local day before the two can be compared.
    return a.row.dayGiftTime && c.now.LocalDay() <= LocalDayOf(c.clock, *a.row.dayGiftTime);
}

// Pays today's gift `times` over and fills in the reply keys the client reads.
void PayGift(Call& c, Account& a, int times) {
    // The multiplier applies to the amounts and not to the calendar: a doubled gift still moves
    // the index on by a single step.
    const int day = c.economy.NextGiftDay(a.row.dayGiftIdx);
    if (const GiftDay* g = c.economy.FindGift(day)) {
        AddGold(a, std::int64_t{g->gold} * times);
        AddItem(a, item::Fire, std::int64_t{g->fire} * times);
        AddItem(a, item::God, std::int64_t{g->god} * times);
    }
    // The index and time are stamped even when the table has no entry for the day, so the claim
    // counts as made and the sequence goes on.
    a.row.dayGiftIdx = day;
    a.row.dayGiftTime = c.now.utc;
    c.reply["day_gift_idx"] = a.row.dayGiftIdx;
    c.reply["day_gift_time"] = TimeText(c.clock, c.now.utc);
    c.reply["gold"] = a.row.gold;
    c.reply["my_items"] = ItemsJson(a);
}

} // namespace

Outcome HeadType(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> val;
    if (auto bad = IntParam(c, "val", true, 0, MaxInt, val)) {
        return *bad;
    }
    // The cast loses nothing because IntParam has already held the value to the 32-bit range.
    if (!item::IsSkin(static_cast<int>(*val)) || a.Count(static_cast<int>(*val)) <= 0) {
        return Refuse(result::NotOwned);
    }
    a.row.headType = static_cast<int>(*val);
    c.reply["head_type"] = a.row.headType;
    return {};
}

Outcome BuyItem(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> val, count;
    if (auto bad = IntParam(c, "val", true, 0, MaxInt, val)) {
        return *bad;
    }
    if (auto bad = IntParam(c, "count", true, 1, MaxBuyCount, count)) {
        return *bad;
    }
    const int id = static_cast<int>(*val);
    const ShopEntry* entry = c.economy.FindShop(id);
    // A purchase needs both a shop entry, for the price, and a slot, for where the goods go.
    const int slot = PurchaseSlot(id);
    if (entry == nullptr || slot == 0) {
        return Refuse(result::BadItem);
    }
    const bool skin = item::IsSkin(id);
    if (skin && a.Count(id) > 0) {
        return Refuse(result::HaveItem);
    }
    // A skin is owned or not, so its count is checked as a parameter but then ignored: a count of
    // 5 still charges for one.
    const std::int64_t lots = skin ? 1 : *count;
    // For example, a payAmt of 300 with a count of 3 costs 900, and an account holding exactly 900
    // can pay.
    const std::int64_t price = std::int64_t{entry->payAmt} * lots;
    c.reply["item"] = id;
    if (a.row.gold < price) {
        c.reply["gold"] = a.row.gold;
        return Refuse(result::LowMoney);
    }
    AddGold(a, -price);
    if (skin) {
        a.items[id] = 1;
    } else {
        AddItem(a, slot, std::int64_t{entry->itemQty} * lots);
    }
    c.reply["gold"] = a.row.gold;
    // The count is that of the slot filled, while "item" echoes the shop id: buying 201 reports
    // how many Food5 the account now has.
    c.reply["count"] = a.Count(slot);
    return {};
}

Outcome DayGift(Call& c, Session&, Account& a) {
    if (GiftTakenToday(c, a)) {
        return Refuse(result::AlreadyDayGift);
    }
    PayGift(c, a, 1);
    return {};
}

Outcome Nick(Call& c, Session& s, Account& a) {
    std::optional<std::string> val;
    if (auto bad = TextParam(c, "val", true, val)) {
        return *bad;
    }
    if (const std::string problem = NickProblem(*val); !problem.empty()) {
        c.reply["reason"] = problem;
        return Refuse(result::BadNick);
    }
    // Uniqueness is tested on the key form of the nickname, but the text is stored as it was sent.
    if (s.NickTaken(NickKey(*val), a.row.rowid)) {
        return Refuse(result::NickFail);
    }
    a.row.nick = *val;
    c.reply["nick"] = a.row.nick;
    return {};
}

Outcome AdView(Call& c, Session& s, Account& a) {
    std::optional<std::int64_t> type;
    if (auto bad = IntParam(c, "type", true, 0, MaxInt, type)) {
        return *bad;
    }
    const int kind = static_cast<int>(*type);
    const AdLimit* limit = c.economy.FindAdLimit(kind);
    if (limit == nullptr) {
        return Refuse(result::BadAd);
    }
    // The lookup comes before the index because operator[] would add a zero entry for a kind not
    // seen yet.
    const int views = a.adCounts.count(kind) != 0 ? a.adCounts[kind] : 0;
    // A maxCount of zero or less means no limit. With a limit of 5, the view made at a count of 4
    // is the last one accepted.
    if (limit->maxCount > 0 && views >= limit->maxCount) {
        return Refuse(result::AdLimit);
    }
    const Economy& e = c.economy;
    std::optional<int> count;
    switch (kind) {
    case ad::Revive:
        // Nothing is paid here; the view is only counted against its limit.
        break;
    case ad::DoubleGold: {
        std::optional<GameToken> t = s.LatestLoggedToken(a.row.rowid);
        const std::int64_t lifetime = std::int64_t{e.gameTokenMinutes} * 60;
        // The lifetime runs from the issue of the token, not from the moment the run was logged,
        // and matches the expiry test in GameLog.
        if (!t || t->issued + lifetime < c.now.utc) {
            return Refuse(result::NoDouble);
        }
        // GameLog pays a levelcomplete of 2 only for a token in this state.
        t->state = GameToken::DoubleGranted;
        s.UpdateToken(*t);
        break;
    }
    case ad::MySimCity:
        // Halves what is left of every running timer.
        for (auto& b : a.buildings) {
            if (b.rewardAt > c.now.utc) {
                // With the clock at 1000 and a reward due at 1600, the new time is 1300. The
                // division rounds down, so a timer with one second left becomes due at once.
                b.rewardAt = c.now.utc + (b.rewardAt - c.now.utc) / 2;
            }
        }
        break;
    case ad::RewardShare:
        AddItem(a, item::Bead, e.shareBeadReward);
        count = a.Count(item::Bead);
        break;
    case ad::LuckyWheel:
        AddItem(a, item::WheelSpin, e.adWheelSpins);
        count = a.Count(item::WheelSpin);
        break;
    case ad::DailyReward:
        if (GiftTakenToday(c, a)) {
            return Refuse(result::AlreadyDayGift);
        }
        // This stands in for the plain gift, so a player who has already taken that one is refused
        // above.
        PayGift(c, a, 2);
        break;
    // From here on the ad kind is itself an item id, and the reward goes to that item.
    case item::Bead:
        AddItem(a, item::Bead, e.adBeadReward);
        count = a.Count(item::Bead);
        break;
    case item::Food5:
    case item::Fire:
    case item::God:
    case item::Jump:
        AddItem(a, kind, e.adItemReward);
        count = a.Count(kind);
        break;
    default:
        // Reached by a kind that has a limit entry but no reward here; it is refused without being
        // counted.
        return Refuse(result::BadAd);
    }
    // Counting comes last, so a refusal in the switch does not use up a view.
    a.adCounts[kind] = views + 1;
    c.reply["ad_type"] = kind;
    c.reply["ad_count"] = views + 1;
    if (count) {
        c.reply["count"] = *count;
    }
    if (kind == ad::MySimCity) {
        c.reply["my_simcity"] = BuildingsJson(a, c.clock);
    }
    return {};
}

Outcome CastleTouch(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> type;
    if (auto bad = IntParam(c, "type", true, 0, MaxInt, type)) {
        return *bad;
    }
    auto b = std::find_if(a.buildings.begin(), a.buildings.end(),
                          [&](const Building& x) { return x.type == *type; });
    // The lot number is checked against the castle table here because it indexes that table below.
    if (b == a.buildings.end() || b->lot >= static_cast<int>(c.economy.castle.size())) {
        return Refuse(result::NoBuilding);
    }
    c.reply["gold"] = a.row.gold;
    if (b->rewardAt > c.now.utc) {
        c.reply["my_simcity"] = BuildingsJson(a, c.clock);
        return Refuse(result::WaitTime);
    }
    const CastleLot& lot = c.economy.castle[static_cast<std::size_t>(b->lot)];
    AddGold(a, lot.rewardGold);
    // The next wait starts at the touch, not at the old due time, so idle hours do not pile up
    // rewards. A reward due at 1000 but taken at 5000, with a 10 minute wait, is next due at 5600.
    b->rewardAt = c.now.utc + std::int64_t{lot.rewardMinutes} * 60;
    c.reply["gold"] = a.row.gold;
    c.reply["reward_gold"] = lot.rewardGold;
    c.reply["my_simcity"] = BuildingsJson(a, c.clock);
    return {};
}

Outcome CastleUpgrade(Call& c, Session&, Account& a) {
    std::optional<std::int64_t> type;
    if (auto bad = IntParam(c, "type", true, 0, MaxInt, type)) {
        return *bad;
    }
    const std::int64_t built = static_cast<std::int64_t>(a.buildings.size());
    // Filled in before the checks so that every refusal below carries the current state; a
    // successful build overwrites both keys.
    c.reply["gold"] = a.row.gold;
    c.reply["my_simcity"] = BuildingsJson(a, c.clock);
    if (*type >= 1 && *type <= built) {
        return Refuse(result::HaveType);
    }
    // Lots are built in order: the request names the lot after the last one built.
    if (*type != built + 1 || *type > static_cast<std::int64_t>(c.economy.castle.size())) {
        // This also catches type 0 and a castle whose lots are all built.
        return Refuse(result::BadType);
    }
    // Types count from 1 and table entries from 0: with two lots built, only type 3 passes, and it
    // opens entry 2.
    const int lotIndex = static_cast<int>(*type - 1);
    const CastleLot& lot = c.economy.castle[static_cast<std::size_t>(lotIndex)];
    if (a.row.level < lot.level) {
        return Refuse(result::LowLevel);
    }
    if (a.row.gold < lot.openGold) {
        return Refuse(result::LowMoney);
    }
    AddGold(a, -lot.openGold);
    // A new building starts with a full wait, so its first reward is not due at once. The openType
    // stored here is what CastleTouch later matches against the request.
    a.buildings.push_back(
        {lotIndex, lot.openType, c.now.utc, c.now.utc + std::int64_t{lot.rewardMinutes} * 60});
    c.reply["gold"] = a.row.gold;
    c.reply["my_simcity"] = BuildingsJson(a, c.clock);
    return {};
}

} // namespace gameserver
