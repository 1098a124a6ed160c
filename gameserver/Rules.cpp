/*
 * Applies the game's account rules to an Account in memory and builds the JSON lists sent to the
 * client. Time comes in as a Moment or Clock, and saving is left to the caller, who can compare
 * copies with NeedsSave. Bead refill rests on ticketTime, which Normalize and SpendBead both move
 * and must keep in step.
 */
#include "gameserver/Rules.h"

#include <algorithm>
#include <limits>

namespace gameserver {

namespace {
constexpr std::int64_t MaxCount = std::numeric_limits<std::int32_t>::max();
}

Account NewAccount(const std::string& userId, const std::string& signKey, const Economy& e, Moment now) {
    Account a;
    AccountRow& r = a.row;
    r.userId = userId;
    r.signKey = signKey;
    r.gold = e.startGold;
    r.headType = item::BasicSkin;
    r.created = now.utc;
    r.ticketTime = now.utc;
    // Opens the free-play window at creation; FreePlayOpen treats an unset time as closed.
    if (e.freePlayForNewAccount) {
        r.ticketFreeTime = now.utc;
    }
    r.dailyDay = now.LocalDay();
    r.goldDay = now.LocalDay();
    for (int id : SkillItems) {
        a.items[id] = 0;
    }
    a.items[item::Bead] = e.ticketMax;
    a.items[item::WheelSpin] = e.startWheelSpins;
    a.items[item::BasicSkin] = 1;
    a.adDay = now.LocalDay();
    return a;
}

void Normalize(Account& a, const Economy& e, Moment now) {
    const std::int64_t today = now.LocalDay();
    // Daily counts start again only on a later day than the one they count, never on an earlier
    // one: a clock stepped back keeps today's limits.
    if (today > a.adDay) {
        a.adDay = today;
        a.adCounts.clear();
    }
    if (today > a.row.dailyDay) {
        a.row.dailyDay = today;
        // Tops the spins up to the daily number instead of adding to them, so a player holding
        // more keeps what they have and unused free spins do not pile up.
        if (a.Count(item::WheelSpin) < e.dailyFreeSpins) {
            a.items[item::WheelSpin] = e.dailyFreeSpins;
        }
    }
    const int beads = a.Count(item::Bead);
    if (beads >= e.ticketMax) {
        return;
    }
    const std::int64_t interval = std::int64_t{e.ticketUpdateMinutes} * 60;
    const std::int64_t elapsed = now.utc - a.row.ticketTime;
    if (elapsed < interval) {
        return;
    }
    const std::int64_t add = std::min<std::int64_t>(elapsed / interval, e.ticketMax - beads);
    a.items[item::Bead] = beads + static_cast<int>(add);
    // Moves on by whole intervals, not to the current time, so part of an interval is kept. With a
    // 600-second interval and 1500 seconds elapsed, two beads are added, ticketTime moves 1200
    // seconds and 300 count towards the next bead.
    a.row.ticketTime += add * interval;
}

bool NeedsSave(const Account& now, const Account& before) {
    // A new day that cleared some ad counts shows up in adCounts. If there were none to clear, the
    // next Normalize can simply move the day again.
    return now.row != before.row || now.items != before.items || now.adCounts != before.adCounts ||
           now.buildings != before.buildings;
}

bool FreePlayOpen(const Account& a, const Economy& e, Moment now) {
    if (!a.row.ticketFreeTime) {
        return false;
    }
    const std::int64_t elapsed = now.utc - *a.row.ticketFreeTime;
    // Both ends of the window are included. A start time later than the clock counts as closed.
    return elapsed >= 0 && elapsed <= std::int64_t{e.ticketFreeMinutes} * 60;
}

bool SpendBead(Account& a, const Economy& e, Moment now) {
    if (FreePlayOpen(a, e, now)) {
        return true;
    }
    const int beads = a.Count(item::Bead);
    if (beads <= 0) {
        return false;
    }
    // A full stock was not refilling; the refill interval starts with this bead.
    if (beads >= e.ticketMax) {
        a.row.ticketTime = now.utc;
    }
    a.items[item::Bead] = beads - 1;
    return true;
}

void AddItem(Account& a, int id, std::int64_t amount) {
    // The sum is taken in 64 bits before clamping. A negative amount stops at zero: 3 items plus
    // -5 gives 0, so a caller charging a price must check the balance first.
    const std::int64_t next = std::clamp<std::int64_t>(a.Count(id) + amount, 0, MaxCount);
    a.items[id] = static_cast<int>(next);
}

void AddGold(Account& a, std::int64_t amount) {
    a.row.gold = std::clamp<std::int64_t>(a.row.gold + amount, 0, MaxCount);
}

std::string TimeText(const Clock& clock, std::int64_t utc) {
    // Asks for the offset at the stored time itself, so an old time is shown with the offset that
    // applied then.
    return FormatLocal(utc + clock.OffsetAt(utc));
}

Json ItemsJson(const Account& a) {
    Json list = Json::array();
    for (int id : SkillItems) {
        list.push_back({{"item_id", id}, {"count", a.Count(id)}});
    }
    for (const auto& [id, count] : a.items) {
        // Skins are listed when owned, whereas the skill slots above are reported even at zero.
        if (item::IsSkin(id) && count > 0) {
            list.push_back({{"item_id", id}, {"count", count}});
        }
    }
    return list;
}

Json BuildingsJson(const Account& a, const Clock& clock) {
    Json list = Json::array();
    for (const auto& b : a.buildings) {
        list.push_back({{"type", b.type},
                        {"updatetime", TimeText(clock, b.built)},
                        {"rewardtime", TimeText(clock, b.rewardAt)}});
    }
    return list;
}

Json AdCountsJson(const Account& a, const Economy& e) {
    Json list = Json::array();
    for (const auto& l : e.adLimits) {
        // Walks the configured limits, not the stored counts: an ad type not yet watched reports
        // 0, and a stored type without a limit is left out.
        const auto it = a.adCounts.find(l.adType);
        list.push_back({{"ad_type", l.adType}, {"ad_count", it == a.adCounts.end() ? 0 : it->second}});
    }
    return list;
}

} // namespace gameserver
