// The list records of server replies and how a reply body converts into each of them.
#pragma once

#include "server/JsonRead.h"
#include "server/ServerRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace tv {

// One rewarded-ad limit: the most views allowed for an ad kind.
struct AD_CONFIG {
    int ad_type = 0;
    int maxcount = 0;
};

// One rewarded-ad count: the views of an ad kind already used.
struct AD_UNIT {
    int ad_type = 0;
    int ad_count = 0;
};

// One shop entry; entries from 100 on carry a gold price, skins (100 to 199) a start length.
struct shopItem {
    int idx = 0;
    std::string item;
    int item_qty = 0;
    int addtail = 0;
    std::string pay_type;
    int pay_amt = 0;
};

// "adconfig": the ad limits of the configuration and ad-configuration replies.
struct AD_CONFIG_LIST {
    std::optional<std::vector<AD_CONFIG>> Units;
};

// "my_ad": the player's ad counts in the my-info reply.
struct AD_TYPE_LIST {
    std::optional<std::vector<AD_UNIT>> Units;
};

// "my_simcity": the player's built castle buildings.
struct SimCityBuildInfo {
    std::optional<std::vector<SimCityBuildUnit>> Units;
};

// "my_items": the player's item holdings.
struct UserItemList {
    std::optional<std::vector<Item>> items;
};

// "shopitem": the shop table.
struct ShopItemList {
    std::optional<std::vector<shopItem>> Items;
};

// "luckywheel": the wheel segments.
struct LUCKYWHEEL_LIST {
    std::optional<std::vector<LuckyWheelInfo>> Items;
};

// "daygift": the daily-gift calendar.
struct DAILYGIFT_LIST {
    std::optional<std::vector<DayGiftInfo>> Items;
};

// The account and bead times of the my-info and bead-refill replies.
struct TICKET_TIME {
    DateTime GameCreateTime{};
    DateTime TicketTime{};
    DateTime TicketFreeTime{};
};

// The bead times of the bead use-item reply.
struct User_TICKET_TIME {
    DateTime TicketFreeTime{};
    DateTime TicketTime{};
};

// Converts a whole reply body into a record. Only the keys the record names are read, matched
// without regard to case; a missing key leaves its field at the default. Nothing (with the reason
// logged) when the body is not an object, a list key holds something other than an array of
// objects, or an integer field holds something other than an integer. A date-time that does not
// read becomes the minimum date, with an error logged.
template <class Record>
std::optional<Record> ReadRecord(const Json& body);

} // namespace tv
