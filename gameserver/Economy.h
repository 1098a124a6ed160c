// The economy rules the server applies: prices, limits, bead timing, wheel, gifts and castle lots.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gameserver {

// Item ids shared with the client.
namespace item {
inline constexpr int WheelSpin = 51;
inline constexpr int BasicSkin = 100;
inline constexpr int FirstSkin = 100;
inline constexpr int LastSkin = 199;
inline constexpr int Food5 = 200;
inline constexpr int Fire = 300;
inline constexpr int God = 400;
inline constexpr int Bead = 500;
inline constexpr int Jump = 600;
inline bool IsSkin(int id) {
    return id >= FirstSkin && id <= LastSkin;
}
} // namespace item

// Rewarded-ad kinds.
namespace ad {
inline constexpr int Revive = 80;
inline constexpr int DoubleGold = 81;
inline constexpr int MySimCity = 82;
inline constexpr int RewardShare = 83;
inline constexpr int LuckyWheel = 84;
inline constexpr int DailyReward = 85;
} // namespace ad

// Kinds of wheel prize.
enum class WheelPrize { Gold = 0, Fire = 1, God = 2, Ticket = 3 };

// One entry of the shop list; entries from id 100 on are sold for gold.
struct ShopEntry {
    int idx = 0;
    std::string item;
    int itemQty = 1;
    int addtail = 0;
    std::string payType = "gold";
    int payAmt = 0;
};

// One slot of the wheel; weight is the server's share of picks and is not sent to clients.
struct WheelSegment {
    int idx = 0;
    int group = 1;
    int position = 0;
    WheelPrize type = WheelPrize::Gold;
    int count = 0;
    int weight = 1;
};

// One day of the gift calendar, counted from 1.
struct GiftDay {
    int idx = 0;
    int gold = 0;
    int fire = 0;
    int god = 0;
};

// One castle lot: unlocked at a level, built for gold, paying reward_gold every reward_time minutes.
struct CastleLot {
    int level = 0;
    int openType = 0;
    int openGold = 0;
    int rewardGold = 0;
    int rewardMinutes = 0;
};

// Daily view limit of one ad kind; 0 means no limit.
struct AdLimit {
    int adType = 0;
    int maxCount = 0;
};

inline constexpr int CastleLotCount = 21;
inline constexpr int StageCount = 200;
inline constexpr int StagesPerChapter = 10;

struct Economy {
    std::string clientVersion = "1.0.0";
    std::string serverCheck = "off";

    int startGold = 500;
    int startWheelSpins = 1;
    bool freePlayForNewAccount = true;

    int ticketMax = 5;
    int ticketUpdateMinutes = 20;
    int ticketFreeMinutes = 30;

    int reviveAd = 2;
    std::array<int, 3> reviveGold{100, 200, 300};

    std::vector<AdLimit> adLimits;
    int adItemReward = 1;
    int adBeadReward = 1;
    int shareBeadReward = 1;
    int adWheelSpins = 1;

    int gameTokenMinutes = 180;
    std::vector<int> stageGoldCap; // one entry per chapter; later chapters use the last
    // The least time a clear can take, per chapter: the course length over the fastest climb the
    // snake can reach, with a margin for jumps (0: no minimum).
    std::vector<int> minClearSeconds;
    // The highest score one run of a stage can reach, per chapter.
    std::vector<int> stageMaxScore;
    // The most gold game logs may pay one account in one local day.
    int dailyGoldCap = 0;

    int dailyFreeSpins = 1;
    std::vector<WheelSegment> wheel;
    std::vector<GiftDay> gifts;
    std::vector<CastleLot> castle;
    std::vector<ShopEntry> shop;

    const ShopEntry* FindShop(int idx) const;
    const GiftDay* FindGift(int idx) const;
    const WheelSegment* FindSegment(int idx) const;
    const AdLimit* FindAdLimit(int adType) const;
    // The day after `day` in the looping calendar.
    int NextGiftDay(int day) const;
    // The most gold a clear of `stage` can pay.
    int StageGoldCap(int stage) const;
    int MinClearSeconds(int stage) const;
    int StageMaxScore(int stage) const;
};

// Reads and checks an economy file; on failure returns nothing and says why in `error`.
std::optional<Economy> LoadEconomy(const std::filesystem::path& file, std::string& error);
std::optional<Economy> ParseEconomy(const std::string& text, std::string& error);

} // namespace gameserver
