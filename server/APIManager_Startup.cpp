// APIManager: the start-up requests (configuration, my-info) and the three single-table requests.
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/Records.h"

namespace tv {

namespace {
// Preference key used as a flag. At 1, RetryStartup begins with the configuration request;
// HandleConfig and HandleSimCityList write 0 once a non-empty castle list has been stored.
constexpr const char* kCallSimCityList = "CallSimCityList";
}

// Opens the start-up chain. The my-info request is not sent here: HandleConfig sends it after the
// whole configuration has been applied.
void APIManager::APICalls_Config() {
    Log::Info("APICalls_Config!");
    // Drops a retry that is still pending, so that it cannot start the chain a second time beside
    // this request.
    CancelInvoke("RetryStartup");
    std::string url = MakeStrAPI(Packet_Type::GameConfig, Work_Type::None, nullptr);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::GameConfig),
         [](APIManager& self, const Reply& reply) { self.HandleConfig(reply); });
}

// Second link of the chain, reached from HandleConfig, or straight from RetryStartup when the flag
// is not 1. The loading indicator started here is stopped by the code that handles the reply, for
// example at the end of the lobby refresh.
void APIManager::APICalls_MyInfo() {
    CancelInvoke("RetryStartup");
    ApiParams params{{API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::MyInfo, Work_Type::Myinfo, &params);
    Log::Info("str_api = " + url);
    Targets().AppendDebugText("\nAPICalls_MyInfo");
    Targets().Loading_Start();
    DebugText += "APICalls_MyInfo start\n";
    Send(url, Headers::None, "", GetPacketType(Packet_Type::MyInfo),
         [](APIManager& self, const Reply& reply) { self.HandleMyInfo(reply); });
}

void APIManager::APICalls_AdConfig() {
    Log::Info("APICalls_AdConfig!");
    std::string url = MakeStrAPI(Packet_Type::AD, Work_Type::List, nullptr);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::AD),
         [](APIManager& self, const Reply& reply) { self.HandleAdConfig(reply); });
}

void APIManager::APICalls_ShopList() {
    ApiParams params{{API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::ShopItem, Work_Type::None, &params);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ShopItem),
         [](APIManager& self, const Reply& reply) { self.HandleShopList(reply); });
}

void APIManager::APICalls_SimCityList() {
    Log::Info("APICalls_SimCityList!");
    Targets().AppendDebugText("\nAPICalls_SimCityList");
    ApiParams params{{API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::SimCity, Work_Type::List, &params);
    Log::Info("SimCityList_Str_api = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::SimCity),
         [](APIManager& self, const Reply& reply) { self.HandleSimCityList(reply); });
}

void APIManager::RetryStartup() {
    if (Preferences::GetInt(kCallSimCityList) == 1) {
        // The indicator is started here because APICalls_Config does not start it; APICalls_MyInfo
        // in the other branch does so itself.
        Targets().Loading_Start();
        APICalls_Config();
    } else {
        APICalls_MyInfo();
    }
}

void APIManager::ApplyAdLimits(const Json& body, bool logUnits) {
    // Callers have converted the body already once; a failure there stops them before this.
    std::optional<AD_CONFIG_LIST> list = ReadRecord<AD_CONFIG_LIST>(body);
    // A body without Units leaves the present table alone, while a Units list that is there but
    // empty goes on and clears it.
    if (!list || !list->Units) {
        return;
    }
    GameData& data = GameData::Instance();
    // The server's list is the whole table: a kind it leaves out is one it refuses, so the device
    // offers no ad for it instead of keeping the unlimited 0 it was seeded with.
    data.DicADConfigList.clear();
    for (size_t i = 0; i < list->Units->size(); ++i) {
        const AD_CONFIG& unit = (*list->Units)[i];
        if (logUnits) {
            Log::Info("adConfigList.Units[" + std::to_string(i) + "].type = " + std::to_string(unit.ad_type));
            Log::Info("adConfigListUnits[" + std::to_string(i) +
                      "].maxCount = " + std::to_string(unit.maxcount));
        }
        auto kind = static_cast<AD_TYPE>(unit.ad_type);
        // Assignment by key lets the last unit win when a kind is repeated: limits of 5 and then 3
        // for the same ad_type leave 3.
        data.DicADConfigList[kind] = unit.maxcount;
        // Asked only after the ticket unit's own limit has been put into the table.
        if (kind == AD_TYPE::TICKET && !data.AdViewAllowed(AD_TYPE::TICKET)) {
            Targets().SetTicketAdBtnOff();
        }
    }
}

// Returns false only when the record cannot be converted. A body without Items counts as success
// and changes nothing, so HandleConfig can still go on to my-info.
bool APIManager::ApplyShopList(const Json& body, bool logItems) {
    std::optional<ShopItemList> list = ReadRecord<ShopItemList>(body);
    if (!list) {
        return false;
    }
    if (!list->Items) {
        return true;
    }
    GameData& data = GameData::Instance();
    // Prices are replaced only when there is something to replace them with; an empty list keeps
    // the earlier ones. DicTailList is not cleared here: its entries are overwritten one idx at a
    // time.
    if (!list->Items->empty()) {
        data.DicItemPriceList.clear();
    }
    for (size_t i = 0; i < list->Items->size(); ++i) {
        const shopItem& item = (*list->Items)[i];
        if (logItems) {
            Log::Info("shopItemList.items[i].idx) = " + std::to_string(item.idx));
            Log::Info("shopItemList.items[i].item = " + item.item);
        }
        // The idx decides which tables an item enters: 99 enters neither, 150 gets both a price
        // and a tail count, and 200 gets a price only.
        if (item.idx >= 100) {
            data.DicItemPriceList[item.idx] = item.pay_amt;
        }
        if (item.idx >= 100 && item.idx <= 199) {
            data.DicTailList[item.idx] = item.addtail;
        }
    }
    // These calls follow the loop so that TailCount is asked after the new tail counts are stored.
    // During start-up HEAD_TYPE may still change, which is why RefreshLobbyAfterMyInfo sets the
    // amount again once the account is read.
    Targets().UpdateSkin();
    Targets().SetInitialAmount(data.TailCount(data.HEAD_TYPE));
    Targets().SpawnBodyParts();
    return true;
}

// Applies the configuration in stages, each of which can end the handling. Values stored by
// earlier stages stay in GameData when a later one fails, and my-info is requested only from the
// last line.
void APIManager::HandleConfig(const Reply& reply) {
    // A body that is no JSON object or has no "result" (a proxy's error page, say) is treated as a
    // failure to reach the server: the chain is tried again.
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::TransportText, body, result)) {
        StartupFailed();
        return;
    }
    if (!IsSuccess(result)) {
        // The chain cannot go on; rather than leave the indicator up for good, say the server is down.
        Targets().Loading_Stop();
        Targets().SetSeverCheckPopUp();
        return;
    }
    GameData& data = GameData::Instance();
    // The tests run left to right and stop at the first value that cannot be read. Keep the order
    // of the three revive_gold keys, since they all go into ReviveCostList one after another.
    if (!SetValue(data.TICKET_FREETIME, "ticket_freetime", &body) ||
        !SetValue(data.TICKET_MAX, "ticket_max", &body) ||
        !SetValue(data.TICKET_UPDATE_TIME, "ticket_update", &body) ||
        !SetValue(data.REVIVE_AD_CONFIG, "revive_ad", &body) ||
        !SetValue(data.ReviveCostList, "revive_gold", &body) ||
        !SetValue(data.ReviveCostList, "revive_gold2", &body) ||
        !SetValue(data.ReviveCostList, "revive_gold3", &body)) {
        return;
    }

    // Every record is converted before any is applied past this point, so a malformed list stops
    // the handling where the conversion of that list would.
    if (!ReadRecord<AD_CONFIG_LIST>(body)) {
        return;
    }
    ApplyAdLimits(body, false);

    std::optional<LUCKYWHEEL_LIST> wheel = ReadRecord<LUCKYWHEEL_LIST>(body);
    if (!wheel) {
        return;
    }
    if (wheel->Items) {
        data.LuckyWheelInfoList.insert(data.LuckyWheelInfoList.end(), wheel->Items->begin(),
                                       wheel->Items->end());
    }

    std::optional<DAILYGIFT_LIST> gifts = ReadRecord<DAILYGIFT_LIST>(body);
    if (!gifts) {
        return;
    }
    data.SetDayGift(gifts->Items);

    std::optional<SimCityInfo> castle = ReadRecord<SimCityInfo>(body);
    if (!castle) {
        return;
    }
    data.SimCityInfo = *castle;
    // An empty castle list is stored but does not clear the flag, so if it was 1, a later
    // RetryStartup still asks for the configuration again.
    if (castle->Units && !castle->Units->empty()) {
        Preferences::SetInt(kCallSimCityList, 0);
    }

    Targets().AppendDebugText("\nGameController.Instance.InvokeStop");

    if (!ApplyShopList(body, false)) {
        return;
    }
    // Zeroed only when every part of the configuration has been accepted, and before my-info goes
    // out, so that request starts with a fresh count.
    startupFailures_ = 0;
    APICalls_MyInfo();
}

// Checks the reply in a fixed order: transport, JSON, version, result, account. A failure in the
// first three, or a result that cannot be read, goes to StartupFailed; a readable result other
// than success shows the server popup instead.
void APIManager::HandleMyInfo(const Reply& reply) {
    if (reply.networkError || reply.httpError) {
        Log::Error("www.isNetworkError || www.isHttpError");
        DebugText += "www.isNetworkError || www.isHttpError\n";
        StartupFailed();
        return;
    }
    // The reply carries the "sign" value that ReadAccount stores as API_AUTHKEY, so the log and
    // DebugText both get the output of RedactedBody and not reply.text itself.
    std::string logged = "WaitForRequest_GET = " + RedactedBody(reply.text);
    Log::Info(logged);
    DebugText += logged + "\n";
    std::optional<Json> parsed = ParseJsonObject(reply.text);
    // A reply the update check or the result cannot be read from did not come from the game server
    // as it should: the chain is tried again, as after a transport error.
    if (!parsed) {
        Log::Error("[WebRequest] the reply is not a JSON object");
        StartupFailed();
        return;
    }
    const Json& body = *parsed;
    // Done before the result is looked at, so an outdated client is told to update even when the
    // server reports no success.
    if (!CheckClientVersion(body)) {
        StartupFailed();
        return;
    }

    std::string result;
    if (!ReadResult(body, result)) {
        StartupFailed();
        return;
    }
    if (!IsSuccess(result)) {
        Targets().AppendDebugText("\nFail");
        Log::Info("FAIL");
        Targets().Loading_Stop();
        Targets().SetSeverCheckPopUp();
    } else {
        Log::Info("SUCCESS");
        Targets().AppendDebugText("\nSUCCESS");
        startupFailures_ = 0;
        // ReadAccount must come first because the refresh draws from the GameData values it fills.
        // When it fails, the refresh and the FirstMyInfoDone mark below are both skipped.
        if (!ReadAccount(body)) {
            return;
        }
        RefreshLobbyAfterMyInfo();
    }
    // Must stay after RefreshLobbyAfterMyInfo, which tests this mark to decide on the daily gift
    // popup; set earlier, it would keep the popup from showing the first time.
    Targets().SetFirstMyInfoDone(true);
    DebugText += "FINISH!\n";
}

// False means that the version is missing or cannot be compared, and the caller then treats the
// reply as a failed start-up. An outdated client is not a failure: it returns true.
bool APIManager::CheckClientVersion(const Json& body) {
    const Json* version = FindKey(body, "version");
    std::optional<std::string> serverVersion = version ? JsonToText(*version) : std::nullopt;
    if (!serverVersion) {
        Log::Error("[WebRequest] jObject no key!!! : version");
        return false;
    }
    std::string clientVersion = Targets().AppVersion();
    std::optional<bool> older = IsClientOlder(clientVersion, *serverVersion);
    if (!older) {
        Log::Error("[WebRequest] unreadable version : " + *serverVersion);
        return false;
    }
    // Stores 0 when JoinedVersion gives no number for the client's own version.
    Targets().SetClientVersion(JoinedVersion(clientVersion).value_or(0));
    if (*older) {
        Targets().Loading_Stop();
        Targets().Message(
            Say("게임을 업데이트 받기 위해 스토어로 이동합니다.", "Go to the store to get the game updated."),
            2.0f);
        // Scheduled with a delay and not called at once, so that the message above can be seen
        // first. The caller meanwhile goes on to handle the rest of the reply.
        Invoke("UpdateGame", 3.0f);
    }
    return true;
}

// Copies the account into GameData section by section and returns false at the first one that
// cannot be read. There is no rollback: whatever was stored before that point remains.
bool APIManager::ReadAccount(const Json& body) {
    GameData& data = GameData::Instance();
    if (!SetValue(data.USER_NICKNAME, "nick", &body) || !SetValue(GameData::API_AUTHKEY, "sign", &body) ||
        !SetValue(data.USER_SCORE, "best_score", &body) || !SetValue(data.USER_GOLD, "gold", &body) ||
        !SetValue(data.USER_LEVEL, "level", &body) || !SetValue(data.HEAD_TYPE, "head_type", &body) ||
        !SetValue(data.DAILY_GIFT, "day_gift_idx", &body) ||
        !SetValue(data.DAILY_GIFT_TIME, "day_gift_time", &body)) {
        return false;
    }
    // Needs the gift day and gift time read just above. NextGiftDay works from the day the server
    // sent, so moving this up would advance a stale value.
    if (data.CheckDailyGift()) {
        data.DAILY_GIFT = data.NextGiftDay(data.DAILY_GIFT);
    }

    std::string ischeck;
    // The return value is deliberately unused: "ischeck" is optional, unlike the fields above.
    // Only the exact text "on" shows the popup, and reading the account continues after it.
    SetValue(ischeck, "ischeck", &body);
    if (ischeck == "on") {
        Targets().SetSeverCheckPopUp();
    }
    Targets().AppendDebugText("\nSetSeverCheckPopUp");

    std::optional<TICKET_TIME> times = ReadRecord<TICKET_TIME>(body);
    if (!times) {
        return false;
    }
    data.GAMECREATE_TIME = times->GameCreateTime;
    data.TICKET_TIME = times->TicketTime;
    data.TICKET_FREE_TIME = times->TicketFreeTime;

    std::optional<AD_TYPE_LIST> ads = ReadRecord<AD_TYPE_LIST>(body);
    if (!ads) {
        return false;
    }
    // Counts are merged into the table: a kind the reply does not mention keeps the count it had.
    if (ads->Units) {
        for (const AD_UNIT& unit : *ads->Units) {
            data.DicADList[static_cast<AD_TYPE>(unit.ad_type)] = unit.ad_count;
        }
    }
    Targets().AppendDebugText("\nadTypeList");

    std::optional<SimCityBuildInfo> built = ReadRecord<SimCityBuildInfo>(body);
    if (!built) {
        return false;
    }
    // Here a list that is present replaces the old one entirely, so an empty list removes all
    // builds, while an absent one leaves them as they are.
    if (built->Units) {
        data.simCityBuildUnitList.clear();
        for (const SimCityBuildUnit& unit : *built->Units) {
            data.simCityBuildUnitList.push_back(unit);
            Log::Info("simCityBuild type = " + std::to_string(unit.type) +
                      " updatetime = " + unit.updatetime.Format("yyyy-MM-dd HH:mm:ss") +
                      " rewardtime = " + unit.rewardtime.Format("yyyy-MM-dd HH:mm:ss"));
        }
    }
    Targets().AppendDebugText("\nsimCityBuild");

    std::optional<UserItemList> items = ReadRecord<UserItemList>(body);
    if (!items) {
        return false;
    }
    // An absent or empty item list does not reach SetUserItem. The callback lets GameData ask
    // which skins are known without knowing about Targets.
    if (items->items && !items->items->empty()) {
        data.SetUserItem(*items->items, [this](int skin) { return Targets().IsKnownSkin(skin); });
    }
    Targets().AppendDebugText("\nuserItemList");
    return true;
}

void APIManager::RefreshLobbyAfterMyInfo() {
    const GameData& data = GameData::Instance();
    Targets().USER_DATA_UPDATE();
    Targets().CheckSimNewIcon();
    Targets().UpdateSkin();
    Targets().AppendDebugText("\nUpdateSkin");
    // My-info can be requested by RetryStartup without a configuration before it, so there may be
    // no tail counts yet; the initial amount is then left alone.
    if (!data.DicTailList.empty()) {
        Targets().SetInitialAmount(data.TailCount(data.HEAD_TYPE));
    }
    Targets().CoUpdateTicket();
    Targets().SetStoryBtn();
    Targets().ResetBodyParts();
    Targets().Loading_Stop();
    Targets().SetAccountRead();
    // The tutorial takes precedence: a level 0 player does not get the gift popup from here. For
    // other levels it shows only while no my-info reply has been marked as done.
    if (data.USER_LEVEL == 0) {
        Log::Info("GameData.Instance.USER_LEVEL == 0");
        Targets().OnTutorial(false);
    } else if (!Targets().FirstMyInfoDone()) {
        Targets().ViewDayGiftPopup();
    }
}

void APIManager::HandleAdConfig(const Reply& reply) {
    Json body;
    if (!ReadSuccess(reply, LogStyle::TransportText, body)) {
        return;
    }
    // ApplyAdLimits returns nothing, so the list is converted here first to learn whether it is
    // readable. If it is not, "revive_ad" is left unread as well.
    if (!ReadRecord<AD_CONFIG_LIST>(body)) {
        return;
    }
    ApplyAdLimits(body, true);
    SetValue(GameData::Instance().REVIVE_AD_CONFIG, "revive_ad", &body);
}

void APIManager::HandleShopList(const Reply& reply) {
    Json body;
    if (!ReadSuccess(reply, LogStyle::ErrorLine, body)) {
        return;
    }
    // The result can be ignored because no further request depends on it, unlike in HandleConfig.
    ApplyShopList(body, true);
}

void APIManager::HandleSimCityList(const Reply& reply) {
    Json body;
    if (!ReadBody(reply, LogStyle::ErrorLine, body)) {
        return;
    }
    std::optional<SimCityInfo> castle = ReadRecord<SimCityInfo>(body);
    if (!castle) {
        return;
    }
    GameData& data = GameData::Instance();
    data.SimCityInfo = *castle;
    if (castle->Units) {
        for (size_t i = 0; i < castle->Units->size(); ++i) {
            const SimCityUnit& unit = (*castle->Units)[i];
            std::string at = "simCityUnits[" + std::to_string(i) + "].";
            Log::Info(at + "level = " + std::to_string(unit.level));
            Log::Info(at + "open_gold = " + std::to_string(unit.open_gold));
            Log::Info(at + "open_type = " + std::to_string(unit.open_type));
            Log::Info(at + "reward_gold = " + std::to_string(unit.reward_gold));
            Log::Info(at + "reward_time = " + std::to_string(unit.reward_time));
        }
        // Only a list with entries clears the flag, as in HandleConfig. InvokeStop below runs for
        // an empty or absent list too.
        if (!castle->Units->empty()) {
            Preferences::SetInt(kCallSimCityList, 0);
        }
    }
    Targets().AppendDebugText("\nGameController.Instance.InvokeStop");
    Targets().InvokeStop();
}

} // namespace tv
