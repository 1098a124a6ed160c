// Plain records of the lists the game server sends: items, castle lots, wheel prizes, gift days.
#pragma once

#include "server/DateTime.h"

#include <optional>
#include <vector>

namespace tv {

// Kind of a lucky-wheel prize.
enum class LuckeyWheelType : int { GOLD = 0, FIRE = 1, GOD = 2, TICKET = 3 };

const char* ToString(LuckeyWheelType type);

// One item holding of the player.
struct Item {
    int item_id = 0;
    int count = 0;
};

// One castle lot: the level that unlocks it, its building type, price, reward and reward interval.
struct SimCityUnit {
    int level = 0;
    int open_type = 0;
    int open_gold = 0;
    int reward_gold = 0;
    int reward_time = 0;
};

// The castle lot table; no array until the server sends one.
struct SimCityInfo {
    std::optional<std::vector<SimCityUnit>> Units;
};

// One castle building the player has built.
struct SimCityBuildUnit {
    int type = 0;
    DateTime updatetime{};
    DateTime rewardtime{};
};

// One lucky-wheel prize and the slot it occupies.
struct LuckyWheelInfo {
    int idx = 0;
    int group = 0;
    int position = 0;
    LuckeyWheelType type = LuckeyWheelType::GOLD;
    int count = 0;
};

// One day of the daily-gift calendar, counted from 1.
struct DayGiftInfo {
    int idx = 0;
    int gold = 0;
    int fire = 0;
    int god = 0;
};

} // namespace tv
