/*
 * Creates the one GameData store on demand and fills it from server data. Init seeds the item and
 * ad tables, the Set methods replace or merge server lists, and the const methods answer from
 * those tables and from the saved gift day and date. Lookups that return a pointer point into the
 * stored vectors, so the next Set call for that list ends their validity. The mutex covers
 * creation and reset only, not access to the fields.
 */
#include "server/GameData.h"

#include "platform/core/Log.h"
#include "server/APIManager.h"

#include <algorithm>
#include <mutex>

namespace tv {

namespace {
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

std::atomic<GameData*> GameData::instance_{nullptr};
std::atomic<int> GameData::constructed_{0};

GameData::GameData() {
    constructed_.fetch_add(1);
}

GameData& GameData::Instance() {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished object, without taking the lock.
    GameData* data = instance_.load(std::memory_order_acquire);
    if (!data) {
        std::lock_guard<std::mutex> guard(CreationLock());
        // Another thread may have created the store while this one waited for the lock; without
        // this second look two stores could be built. Relaxed is enough because the mutex already
        // orders the accesses.
        data = instance_.load(std::memory_order_relaxed);
        if (!data) {
            data = new GameData();
            instance_.store(data, std::memory_order_release);
        }
    }
    return *data;
}

void GameData::ResetForTests() {
    std::lock_guard<std::mutex> guard(CreationLock());
    delete instance_.exchange(nullptr);
    // These strings are static and outlive the deleted object, so they have to be cleared by hand
    // for the next test.
    API_AUTHKEY.clear();
    API_ENCODEKEY.clear();
    Tickettokean.clear();
    LuckyWheeltokean.clear();
}

std::string GameData::GetMD5Key(std::string_view text) {
    // The tv:: prefix picks the free function; a bare name would find this member and recurse
    // without end.
    return tv::GetMD5Key(text);
}

std::string GameData::GetEncodingKey(std::string_view md5, std::string_view signKey) {
    return tv::GetEncodingKey(md5, signKey);
}

std::string GameData::GetAgentKey(std::string_view text) {
    return tv::GetAgentKey(text);
}

void GameData::Init() {
    // Seeded by assignment, so a second run resets the same keys instead of adding them again.
    for (DetailShop_TYPE type :
         {DetailShop_TYPE::FOOD_5, DetailShop_TYPE::FIRE, DetailShop_TYPE::GOD_MODE, DetailShop_TYPE::JUMP,
          DetailShop_TYPE::TICKET, DetailShop_TYPE::LUCKYWHEEL}) {
        DicSkillItemList[type] = 0;
    }
    // One list seeds both ad tables. A limit of 0 makes AdViewAllowed let these kinds through
    // until the entries are changed.
    static constexpr AD_TYPE kAdKinds[] = {AD_TYPE::DOUBLEGOLD,   AD_TYPE::TAIL,       AD_TYPE::FIRE,
                                           AD_TYPE::GOD,          AD_TYPE::TICKET,     AD_TYPE::MY_SIMCITY,
                                           AD_TYPE::REWARD_SHARE, AD_TYPE::LUCKYWHEEL, AD_TYPE::DAILY_REWARD,
                                           AD_TYPE::JUMP};
    for (AD_TYPE kind : kAdKinds) {
        DicADConfigList[kind] = 0;
    }
    for (AD_TYPE kind : kAdKinds) {
        DicADList[kind] = 0;
    }
    SENDTICKET = true;
}

void GameData::SetDayGift(const std::optional<std::vector<DayGiftInfo>>& infos) {
    DailyGiftInfos.clear();
    if (infos && !infos->empty()) {
        DailyGiftInfos = *infos;
    }
}

const DayGiftInfo* GameData::GetDailyGiftInfo(int day) const {
    auto it = std::find_if(DailyGiftInfos.begin(), DailyGiftInfos.end(),
                           [day](const DayGiftInfo& info) { return info.idx == day; });
    return it == DailyGiftInfos.end() ? nullptr : &*it;
}

int GameData::NextGiftDay(int day) const {
    // With days 1 to 7 in the table, day 3 gives 4 and day 7 gives 1, since there is no day 8. An
    // empty table gives 1 as well.
    return GetDailyGiftInfo(day + 1) ? day + 1 : 1;
}

bool GameData::CheckDailyGift(const DateTime& now) const {
    // Compares calendar dates, not elapsed time: a gift taken at 23:59 makes the check true at
    // 00:01. Any other date counts, an earlier one too.
    return now.Format("yyyyMMdd") != DAILY_GIFT_TIME.Format("yyyyMMdd");
}

bool GameData::CheckDailyGift() const {
    return CheckDailyGift(DateTime::Now());
}

DayGift_TYPE GameData::GetGiftType(int day) const {
    // With DAILY_GIFT at 3, day 2 is GIFTED, day 3 is GIFT and day 4 is NORMAL.
    DayGift_TYPE result = day < DAILY_GIFT    ? DayGift_TYPE::GIFTED
                          : day == DAILY_GIFT ? DayGift_TYPE::GIFT
                                              : DayGift_TYPE::NORMAL;
    Log::Info(std::string("result = ") + ToString(result));
    return result;
}

void GameData::SetLuckyWheel(const std::optional<std::vector<LuckyWheelInfo>>& infos) {
    LuckyWheelInfoList.clear();
    if (!infos || infos->empty()) {
        return;
    }
    for (const LuckyWheelInfo& info : *infos) {
        LuckyWheelInfoList.push_back(info);
        Log::Info(std::string("info.type = ") + ToString(info.type));
    }
}

const LuckyWheelInfo* GameData::GetLuckyWheelInfo(int position) const {
    auto it = std::find_if(LuckyWheelInfoList.begin(), LuckyWheelInfoList.end(),
                           [position](const LuckyWheelInfo& info) { return info.position == position; });
    return it == LuckyWheelInfoList.end() ? nullptr : &*it;
}

void GameData::SetUserItem(const std::vector<Item>& items, const std::function<bool(int skin)>& knownSkin) {
    // Entries merge into the store: a slot the list does not mention keeps its count, and no skin
    // is removed.
    for (const Item& item : items) {
        // Ids 100 to 199 are skins; the rest go through the switch, where an unlisted id sets no
        // slot and is dropped.
        if (item.item_id < 100 || item.item_id >= 200) {
            std::optional<DetailShop_TYPE> slot;
            switch (item.item_id) {
            case 200:
                slot = DetailShop_TYPE::FOOD_5;
                break;
            case 300:
                slot = DetailShop_TYPE::FIRE;
                break;
            case 400:
                slot = DetailShop_TYPE::GOD_MODE;
                break;
            case 500:
                slot = DetailShop_TYPE::TICKET;
                break;
            case 600:
                slot = DetailShop_TYPE::JUMP;
                break;
            case 51:
                slot = DetailShop_TYPE::LUCKYWHEEL;
                break;
            default:
                break;
            }
            if (slot) {
                DicSkillItemList[*slot] = item.count;
            }
            continue;
        }
        if (std::find(SkinList.begin(), SkinList.end(), item.item_id) != SkinList.end()) {
            continue;
        }
        // An empty function is tested first, because calling it would throw
        // std::bad_function_call; without one no skin is added.
        if (knownSkin && knownSkin(item.item_id)) {
            SkinList.push_back(item.item_id);
        }
    }
}

int GameData::SkillItemCount(DetailShop_TYPE type) const {
    auto it = DicSkillItemList.find(type);
    return it == DicSkillItemList.end() ? 0 : it->second;
}

int GameData::TailCount(int headType) const {
    auto it = DicTailList.find(headType);
    return it == DicTailList.end() ? 0 : it->second;
}

bool GameData::AdViewAllowed(AD_TYPE type) const {
    const auto limit = DicADConfigList.find(type);
    if (limit == DicADConfigList.end() || limit->second < 0) {
        return false;
    }
    if (limit->second == 0) {
        return true;
    }
    const auto views = DicADList.find(type);
    // With a limit of 3, two recorded views allow another and three do not; a kind with no
    // recorded views passes.
    return views == DicADList.end() || views->second < limit->second;
}

const char* ToString(DayGift_TYPE type) {
    switch (type) {
    case DayGift_TYPE::GIFTED:
        return "GIFTED";
    case DayGift_TYPE::GIFT:
        return "GIFT";
    case DayGift_TYPE::NORMAL:
        return "NORMAL";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "?";
}

const char* ToString(LuckeyWheelType type) {
    switch (type) {
    case LuckeyWheelType::GOLD:
        return "GOLD";
    case LuckeyWheelType::FIRE:
        return "FIRE";
    case LuckeyWheelType::GOD:
        return "GOD";
    case LuckeyWheelType::TICKET:
        return "TICKET";
    }
    return "?";
}

const char* ToString(DetailShop_TYPE type) {
    switch (type) {
    case DetailShop_TYPE::FOOD_5:
        return "FOOD_5";
    case DetailShop_TYPE::FIRE:
        return "FIRE";
    case DetailShop_TYPE::GOD_MODE:
        return "GOD_MODE";
    case DetailShop_TYPE::TICKET:
        return "TICKET";
    case DetailShop_TYPE::LUCKYWHEEL:
        return "LUCKYWHEEL";
    case DetailShop_TYPE::JUMP:
        return "JUMP";
    }
    return "?";
}

} // namespace tv
