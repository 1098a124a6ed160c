// One player's account as a request sees it: loaded whole, changed by the rules, saved back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gameserver {

// A built castle lot.
struct Building {
    int lot = 0;
    int type = 0;
    std::int64_t built = 0;
    std::int64_t rewardAt = 0;

    bool operator==(const Building&) const = default;
};

// The scalar part of an account: one row of the accounts table.
struct AccountRow {
    std::int64_t rowid = 0;
    std::string userId;
    std::string signKey;
    std::string nick;
    std::int64_t gold = 0;
    int level = 0;
    int bestScore = 0;
    int headType = 100;
    std::int64_t created = 0;
    std::int64_t ticketTime = 0;
    std::optional<std::int64_t> ticketFreeTime;
    int dayGiftIdx = 0;
    std::optional<std::int64_t> dayGiftTime;
    std::int64_t dailyDay = 0; // local day whose daily grants have been applied
    std::optional<std::string> wheelTokenDigest;
    int wheelPosition = 0;
    std::int64_t goldDay = 0;    // local day goldEarned counts
    std::int64_t goldEarned = 0; // gold game logs paid on goldDay

    bool operator==(const AccountRow&) const = default;
};

struct Account {
    AccountRow row;
    std::map<int, int> items;    // item id to count; owned skins hold 1
    std::int64_t adDay = 0;      // local day the ad counts belong to
    std::map<int, int> adCounts; // ad kind to views on adDay
    std::vector<Building> buildings;

    int Count(int id) const {
        const auto it = items.find(id);
        return it == items.end() ? 0 : it->second;
    }
    bool operator==(const Account&) const = default;
};

// A game token: issued by a bead use, spent by the game log of that run.
struct GameToken {
    enum State { Issued = 0, Logged = 1, DoubleGranted = 2, Doubled = 3 };
    std::string digest;
    std::int64_t account = 0;
    std::int64_t issued = 0;
    int state = Issued;
    int stage = -1;
    int gold = 0; // gold credited by the plain log
    std::int64_t logged = 0;
};

} // namespace gameserver
