// The player data store: every player value and server table, shared by the whole program.
#pragma once

#include "server/DateTime.h"
#include "server/DetailShopType.h"
#include "server/ServerRecords.h"
#include "services/AdType.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// State of one day of the gift calendar.
enum class DayGift_TYPE : int { GIFTED = 0, GIFT = 1, NORMAL = 2 };

// The hint the lobby's message bubble shows.
enum class LOBBY_MESSAGE_TYPE : int {
    NONE = 0,
    EXPLAIN_THEMA = 1,
    NEED_BEAD = 2,
    NEED_SKILL_ITEM = 3,
    NEED_GOLD_MYCASTLE = 4,
    NEED_BUILD_MAYCASTLE = 5,
    NEED_BUILD_CLEAR = 6,
};

const char* ToString(DayGift_TYPE type);

// Process-wide store of the account state. The server is the authority: reply handlers overwrite
// these values; game and lobby code read them by name and change a few locally.
class GameData {
public:
    // The single store, created on first use.
    static GameData& Instance();
    // Drops the store so the next Instance() builds a fresh one. Tests only: nothing may hold a
    // reference across the call.
    static void ResetForTests();
    // How many stores were constructed since the process started.
    static int constructedCount() { return constructed_.load(); }

    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Seeds the item and ad tables with 0 and allows bead refill reports. Running it again leaves
    // the tables as one run leaves them.
    void Init();
    void SetDayGift(const std::optional<std::vector<DayGiftInfo>>& infos);
    const DayGiftInfo* GetDailyGiftInfo(int day) const;
    int NextGiftDay(int day) const;
    // Whether the local date has moved on since the last gift was taken.
    bool CheckDailyGift(const DateTime& now) const;
    bool CheckDailyGift() const;
    DayGift_TYPE GetGiftType(int day) const;
    void SetLuckyWheel(const std::optional<std::vector<LuckyWheelInfo>>& infos);
    const LuckyWheelInfo* GetLuckyWheelInfo(int position) const;
    // Applies the server's item list: counts are overwritten, skins the lobby knows (knownSkin) are
    // added once.
    void SetUserItem(const std::vector<Item>& items, const std::function<bool(int skin)>& knownSkin);

    // Whether the device-side limit lets one more rewarded view of a kind through: an entry of 0 in
    // DicADConfigList means no limit, a negative one no views, and a kind without an entry is one the
    // server does not offer.
    bool AdViewAllowed(AD_TYPE type) const;

    // Count of an item slot, 0 when the slot is absent.
    int SkillItemCount(DetailShop_TYPE type) const;
    // Starting body length of a head skin, 0 when the table has no entry for it.
    int TailCount(int headType) const;

    // The request signing, reached from the player data as the request layer's callers expect.
    static std::string GetMD5Key(std::string_view text);
    static std::string GetEncodingKey(std::string_view md5, std::string_view signKey);
    static std::string GetAgentKey(std::string_view text);

    // Preference keys and settings.
    static constexpr const char* NEED_GOLD_SIMCITY = "NeedGoldSimCity";
    static constexpr const char* STORY2_CLEAR_BTN = "Story2Btn";
    static constexpr const char* CURRENT_LEVEL = "CURRENT_LEVEL";
    static constexpr int API_TIMEOUT = 40;
    static constexpr int TIME_VIBRATION_SHORT = 250;
    // Base URL of every request; a build setting, replaced at start-up when the game talks to
    // another server.
    static inline std::string API_CALLS_HOME = "http://127.0.0.1:8077/";

    // Signing state of the request layer.
    static inline std::string API_AUTHKEY;
    static inline std::string API_ENCODEKEY;
    static inline std::string Tickettokean;
    static inline std::string LuckyWheeltokean;

    std::string USER_ID = "test07";
    std::string USER_NICKNAME = "nick01";
    std::string USER_GMAIL;
    int USER_GOLD = 0;
    int USER_SCORE = 0;
    int USER_LEVEL = 0;
    int USER_CURRENT_LEVEL = 0;
    int GAME_RESULT_GOLD = 0;
    int HEAD_TYPE = 0;
    int SIMCITY_REWARD_NO = 0;
    int TICKET_MAX = 0;
    int TICKET_UPDATE_TIME = 0;
    int TICKET_LATELY_TIME = 0;
    int TICKET_FREETIME = 0;
    int TICKET_AD_COUNT = 0;
    int REVIVE_AD_CONFIG = 0;
    int REVIVE_AD_COUNT = 0;
    int REVIVE_GAME_CONFIG = 0;
    int REVIVE_GAME_COUNT = 0;
    int LUCKYWHEEL_VAL = 0;
    int LUCKYWHEEL_TIME = 0;
    int DAILY_GIFT = 0;
    bool GOOGLE_PLAY = false;
    bool SENDTICKET = false;
    std::string GAME_SERVER_ADDRESS;
    int GAME_SERVER_PORT = 0;
    tv::LOBBY_MESSAGE_TYPE LOBBY_MESSAGE_TYPE = tv::LOBBY_MESSAGE_TYPE::NONE;
    DateTime GAMECREATE_TIME{};
    DateTime TICKET_TIME{};
    DateTime TICKET_FREE_TIME{};
    DateTime DAILY_GIFT_TIME{};
    std::optional<tv::SimCityInfo> SimCityInfo;
    std::vector<SimCityBuildUnit> simCityBuildUnitList;
    std::vector<int> SkinList;
    std::map<DetailShop_TYPE, int> DicSkillItemList;
    std::map<int, int> DicTailList;
    std::map<int, int> DicItemPriceList;
    std::vector<LuckyWheelInfo> LuckyWheelInfoList;
    std::vector<DayGiftInfo> DailyGiftInfos;
    std::map<AD_TYPE, int> DicADConfigList;
    std::map<AD_TYPE, int> DicADList;
    std::vector<int> ReviveCostList;

private:
    GameData();
    ~GameData() = default;

    static std::atomic<GameData*> instance_;
    static std::atomic<int> constructed_;
};

} // namespace tv
