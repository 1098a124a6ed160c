// Account rules that need no storage beyond the account itself: daily resets, bead timing,
// new accounts, and the JSON forms of the player's lists.
#pragma once

#include "gameserver/Account.h"
#include "gameserver/Clock.h"
#include "gameserver/Economy.h"

#include <nlohmann/json.hpp>
#include <string>

namespace gameserver {

using Json = nlohmann::ordered_json;

// The skill slots every item list reports, skins aside.
inline constexpr int SkillItems[] = {item::WheelSpin, item::Food5, item::Fire,
                                     item::God,       item::Bead,  item::Jump};

// A fresh account for `userId` as a new player finds it.
Account NewAccount(const std::string& userId, const std::string& signKey, const Economy& e, Moment now);

// Brings time-driven state up to `now`: the day's ad counts and free spins, and refilled beads.
void Normalize(Account& a, const Economy& e, Moment now);

// True when `now` holds changes that must be written back; the ad day alone is not one.
bool NeedsSave(const Account& now, const Account& before);

// True while the free-play window is open.
bool FreePlayOpen(const Account& a, const Economy& e, Moment now);

// Spends one bead unless the free-play window is open. False when there is no bead to spend.
bool SpendBead(Account& a, const Economy& e, Moment now);

// Adds to an item count, saturating at the largest count a client can hold.
void AddItem(Account& a, int id, std::int64_t amount);
void AddGold(Account& a, std::int64_t amount);

// Writes a stored UTC time as the local date-time text the client reads.
std::string TimeText(const Clock& clock, std::int64_t utc);
// The text for a time that was never set: the client's minimum date.
inline constexpr const char* NeverText = "0001-01-01 00:00:00";

Json ItemsJson(const Account& a);
Json BuildingsJson(const Account& a, const Clock& clock);
Json AdCountsJson(const Account& a, const Economy& e);

} // namespace gameserver
