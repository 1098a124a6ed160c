// APIManager: the play and economy requests and their reply handling.
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/Records.h"

#include <algorithm>

namespace tv {

namespace {

// The count slot of an item id in its use or shop form.
std::optional<DetailShop_TYPE> SlotOf(int itemIndex) {
    // The two ids of a pair share one count, so 400 and 401 both give GOD_MODE. An id outside the
    // table, such as a skin or 502, gives nothing, and callers then leave DicSkillItemList alone.
    switch (itemIndex) {
    case 200:
    case 201:
        return DetailShop_TYPE::FOOD_5;
    case 300:
    case 301:
        return DetailShop_TYPE::FIRE;
    case 400:
    case 401:
        return DetailShop_TYPE::GOD_MODE;
    case 500:
    case 501:
        return DetailShop_TYPE::TICKET;
    case 600:
    case 601:
        return DetailShop_TYPE::JUMP;
    case 51:
        return DetailShop_TYPE::LUCKYWHEEL;
    default:
        return std::nullopt;
    }
}

bool IsSkin(int itemIndex) {
    // Both ends count: 100 and 199 are skins, 200 is the first skill item. Handlers test this
    // before SlotOf, which knows no id in this range.
    return itemIndex >= 100 && itemIndex <= 199;
}

// Replaces the building list by the reply's, when the reply carries one.
bool RefillBuildings(const Json& body, bool onlyWhenNotEmpty) {
    // False means the reply could not be read as a building record, and callers stop handling it.
    // A readable record without a Units list still returns true and keeps the current buildings.
    std::optional<SimCityBuildInfo> built = ReadRecord<SimCityBuildInfo>(body);
    if (!built) {
        return false;
    }
    // An empty list is where the two modes differ: with onlyWhenNotEmpty set the current buildings
    // stay, without it they are cleared.
    if (built->Units && (!onlyWhenNotEmpty || !built->Units->empty())) {
        GameData& data = GameData::Instance();
        data.simCityBuildUnitList.assign(built->Units->begin(), built->Units->end());
    }
    return true;
}

} // namespace

int APIManager::CastleViewInUse() const {
    // Stages up to 99 use view 0, and stage 100 onward uses view 1.
    return GameData::Instance().USER_CURRENT_LEVEL <= 99 ? 0 : 1;
}

void APIManager::APICalls_GaemLog(bool isDoubleReward, int stage) {
    // LEVELCOMPLETE tells the two logs apart: 1 for a cleared stage, 2 for the doubled reward.
    ApiParams params{{API_LIST::STAGE, ""},
                     {API_LIST::LEVELCOMPLETE, isDoubleReward ? "2" : "1"},
                     {API_LIST::ADDGOLD, ""},
                     {API_LIST::SCORE, ""},
                     {API_LIST::KEY, ""}};
    // The stage parameter always reads the current stage; a given one stands in for it in this URL.
    GameData& data = GameData::Instance();
    // Kept so the swap lasts only while the URL is built. With current stage 8 and a given stage
    // 7, the URL is built with 7 and the field reads 8 again before the request goes out.
    const int current = data.USER_CURRENT_LEVEL;
    // The default of -1 keeps the current stage; 0 counts as a given stage.
    if (stage >= 0) {
        data.USER_CURRENT_LEVEL = stage;
    }
    std::string url = MakeStrAPI(Packet_Type::GameLog, Work_Type::None, &params);
    // Must come back before the reply is handled, because HandleGaemLog compares USER_LEVEL with
    // this field to detect a newly reached level.
    data.USER_CURRENT_LEVEL = current;
    Log::Info("strAPI = " + url);
    // The token sent here is the one HandleUseItem stored when item 500 or 501 was used, so that
    // reply has to be handled first for it to be current.
    Send(url, Headers::Standard, GameData::Tickettokean, GetPacketType(Packet_Type::GameLog),
         [isDoubleReward](APIManager& self, const Reply& reply) {
             self.HandleGaemLog(reply, isDoubleReward);
         });
}

void APIManager::APICalls_UseItem(int itemIndex) {
    Log::Info("APICalls_UseItem!");
    ApiParams params{{API_LIST::VAL, std::to_string(itemIndex)}};
    // Only 500 goes to the Ticket path; 501 fills the same slot but travels as an ordinary
    // ChangeState request.
    Packet_Type packet = itemIndex == 500 ? Packet_Type::Ticket : Packet_Type::ChangeState;
    std::string url = MakeStrAPI(packet, Work_Type::UseItem, &params);
    Log::Info("strAPI = " + url);
    // The callback keeps the requested id, since the handler picks its branch by it and not by
    // anything in the reply. It gets the manager as an argument and so captures no pointer to it.
    Send(url, Headers::Standard, "", GetPacketType(packet),
         [itemIndex](APIManager& self, const Reply& reply) { self.HandleUseItem(reply, itemIndex); });
}

void APIManager::APICalls_UseHead(int itemIndex) {
    Log::Info("APICalls_UseItem!");
    ApiParams params{{API_LIST::VAL, std::to_string(itemIndex)}};
    // Differs from APICalls_UseItem only in the work type and the indicator. The reply goes to the
    // same handler, where an id from 100 to 199 takes the skin branch.
    std::string url = MakeStrAPI(Packet_Type::ChangeState, Work_Type::HeadType, &params);
    Log::Info("strAPI = " + url);
    // Raised before sending because HandleUseItem takes it down, both on a refusal and at the end
    // of the skin branch.
    Targets().Loading_Start();
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ChangeState),
         [itemIndex](APIManager& self, const Reply& reply) { self.HandleUseItem(reply, itemIndex); });
}

void APIManager::APICalls_GoldToItem(int itemIndex, int count) {
    ApiParams params{{API_LIST::VAL, std::to_string(itemIndex)}, {API_LIST::COUNT, std::to_string(count)}};
    std::string url = MakeStrAPI(Packet_Type::ChangeState, Work_Type::BuyItemEx, &params);
    Log::Info("strAPI = " + url);
    // HandleGoldToItem lowers the indicator once it has read a result, whether the purchase went
    // through or was refused.
    Targets().Loading_Start();
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ChangeState),
         [itemIndex](APIManager& self, const Reply& reply) { self.HandleGoldToItem(reply, itemIndex); });
}

void APIManager::APICalls_RevieWithGold() {
    // Sends the number of the revive being asked for, not of those already used: a count of 0
    // sends 1. HandleRevieWithGold stops the count at 2, so from then on 3 is sent.
    ApiParams params{{API_LIST::VAL, std::to_string(GameData::Instance().REVIVE_GAME_COUNT + 1)},
                     {API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::ChangeState, Work_Type::Revive, &params);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ChangeState),
         [](APIManager& self, const Reply& reply) { self.HandleRevieWithGold(reply); });
}

void APIManager::APICalls_AdView(int adType) {
    Log::Info("adType = " + std::to_string(adType));
    ApiParams params{{API_LIST::TYPE, std::to_string(adType)}};
    std::string url = MakeStrAPI(Packet_Type::AD, Work_Type::View, &params);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::AD),
         [adType](APIManager& self, const Reply& reply) { self.HandleAdView(reply, adType); });
}

void APIManager::APICalls_Ticket() {
    // Lowered before the request so that an old confirmation cannot be taken for this one.
    // HandleTicket raises it again when the reply confirms item 500.
    GameData::Instance().SENDTICKET = false;
    Log::Info("APICalls_Ticket!");
    std::string url = MakeStrAPI(Packet_Type::Ticket, Work_Type::UseItem, nullptr);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::Ticket),
         [](APIManager& self, const Reply& reply) { self.HandleTicket(reply); });
}

void APIManager::APICalls_DailyGift() {
    std::string url = MakeStrAPI(Packet_Type::ChangeState, Work_Type::DailyGift, nullptr);
    Log::Info("strAPI = " + url);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ChangeState),
         [](APIManager& self, const Reply& reply) { self.HandleDailyGift(reply); });
}

void APIManager::APICalls_LuckyWheel(int idx) {
    ApiParams params{{API_LIST::VAL, std::to_string(idx)}, {API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::LuckyWheel, Work_Type::Loulette, &params);
    Log::Info("strAPI = " + url);
    // Carries the token that HandleUseItem stored for item 51, so the wheel item has to be used
    // before the spin is requested.
    Send(url, Headers::Standard, GameData::LuckyWheeltokean, GetPacketType(Packet_Type::LuckyWheel),
         [](APIManager& self, const Reply& reply) { self.HandleLuckyWheel(reply); });
}

void APIManager::APICalls_SimCityTouch(int type) {
    ApiParams params{{API_LIST::TYPE, std::to_string(type)}, {API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::SimCity, Work_Type::Touch, &params);
    Log::Info("strAPI = " + url);
    // Worked out once and carried to the handler. If the current stage moved from 99 to 100 while
    // the request was out, asking again would switch on view 1 and leave view 0 disabled.
    int view = CastleViewInUse();
    Targets().SetSimCityEnabled(view, false);
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::SimCity),
         [view](APIManager& self, const Reply& reply) { self.HandleSimCityTouch(reply, view); });
}

void APIManager::APICalls_SimCityUpgrade(int simBuildLv) {
    ApiParams params{{API_LIST::TYPE, std::to_string(simBuildLv)}, {API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::SimCity, Work_Type::Upgrade, &params);
    Log::Info("strAPI = " + url);
    Targets().BlockUpgradeButton();
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::SimCity),
         [](APIManager& self, const Reply& reply) { self.HandleSimCityUpgrade(reply); });
}

void APIManager::APICalls_ChangeNickName(const std::string& value) {
    ApiParams params{{API_LIST::VAL, value}, {API_LIST::KEY, ""}};
    std::string url = MakeStrAPI(Packet_Type::ChangeState, Work_Type::Nick, &params);
    Log::Info("str_api = " + url);
    // The name is captured by copy, because the caller's string may be gone when the reply arrives
    // on a later frame.
    Send(url, Headers::Standard, "", GetPacketType(Packet_Type::ChangeState),
         [value](APIManager& self, const Reply& reply) { self.HandleChangeNickName(reply, value); });
}

void APIManager::HandleGaemLog(const Reply& reply, bool isDoubleReward) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::ErrorLine, body, result)) {
        return;
    }
    if (!IsSuccess(result)) {
        Log::Info("FAIL");
        return;
    }
    Log::Info("SUCCESS");
    GameData& data = GameData::Instance();
    // The keys are read in order and the first absent one ends the handling, with the values
    // before it already stored. A value that is present but no number becomes 0 and does not stop
    // it.
    if (!ParseKey(body, "level", data.USER_LEVEL) || !ParseKey(body, "best_score", data.USER_SCORE) ||
        !ParseKey(body, "gold", data.USER_GOLD)) {
        return;
    }
    // A doubled reward ends here, so it can bring up neither the building popup nor the game-clear
    // step below.
    if (isDoubleReward) {
        Targets().UI_SetDoubleReward();
        return;
    }
    // Holds when the server's level is one past the stage just played, for example level 10 after
    // stage 9. Replaying an older stage leaves a larger gap and goes straight to the game-clear
    // step.
    if (Preferences::GetInt("AlreadyClear") == 0 && data.USER_LEVEL == data.USER_CURRENT_LEVEL + 1) {
        // Stands in when the building info has not been loaded, so the loop runs zero times. It is
        // a named local because units may refer to it for the rest of the block.
        const std::vector<SimCityUnit> none;
        const std::vector<SimCityUnit>& units =
            data.SimCityInfo && data.SimCityInfo->Units ? *data.SimCityInfo->Units : none;
        Log::Info("GameData.Instance.SimCityInfo.Units.Length = " + std::to_string(units.size()));
        for (size_t i = 0; i < units.size(); ++i) {
            // Only a building whose level equals the newly reached one matters; most levels match
            // none and fall through to the game-clear step.
            if (units[i].level != data.USER_LEVEL) {
                continue;
            }
            int built = static_cast<int>(data.simCityBuildUnitList.size());
            Log::Info("GameData.Instance.SimCityInfo.Units[i].level = " + std::to_string(units[i].level));
            Log::Info("GameData.Instance.USER_LEVEL = " + std::to_string(data.USER_LEVEL));
            Log::Info("lv = " + std::to_string(units[i].level / 10 + 1));
            Log::Info("GameData.Instance.simCityBuildUnitList.Count = " + std::to_string(built));
            // level / 10 serves as the building's zero-based position. For level 20 that is 2:
            // with three buildings it already stands and the popup is skipped, with two it is the
            // next to build and the popup shows. The logged lv is the same position counted from
            // one.
            if (units[i].level / 10 < built) {
                break;
            }
            // The popup takes the position in Units, not the building's level. Returning after it
            // keeps the game-clear step from running as well.
            Targets().PopUpSimCityUpdate(static_cast<int>(i));
            Targets().InputLobbyMessageType(static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_GOLD_MYCASTLE));
            return;
        }
    }
    Targets().SetEnableGameClear();
}

void APIManager::HandleUseItem(const Reply& reply, int itemIndex) {
    Json body;
    if (!ReadBody(reply, LogStyle::TransportText, body)) {
        // TellServerUnreachable takes the indicator down itself, so only a reply that arrived but
        // could not be parsed needs the explicit stop.
        if (reply.networkError || reply.httpError) {
            TellServerUnreachable();
        } else {
            Targets().Loading_Stop();
        }
        // Item 500 is the request that starts a game, so the play flow has to hear of every exit
        // that does not reach SetInvokePlay. Other items have no one waiting in that way.
        if (itemIndex == 500) {
            Targets().PlayRequestFailed();
        }
        return;
    }
    std::string result;
    // A reply without a result and a refusal are treated alike; ReadBody has already dealt with
    // transport and parse errors.
    if (!ReadResult(body, result) || !IsSuccess(result)) {
        // Whoever waits on this reply gets the screen back; the play button works again, and the
        // player learns why the game did not start.
        Targets().Loading_Stop();
        if (itemIndex == 500) {
            if (result == "NO TICKET") {
                Targets().Message(Say("마법 구슬이 부족합니다. 마법구슬을 구매해 보세요!",
                                      "No Have Bead ! Try to but magic bead !"),
                                  2.0f);
                Targets().InputLobbyMessageType(static_cast<int>(LOBBY_MESSAGE_TYPE::NEED_BEAD));
            } else {
                Targets().Message(Say("게임을 시작할 수 없습니다. 잠시 후 다시 시도해 주세요.",
                                      "The game could not start. Please try again."),
                                  2.0f);
            }
            Targets().PlayRequestFailed();
        }
        return;
    }
    Log::Info("m_ItemIndex = " + std::to_string(itemIndex));
    GameData& data = GameData::Instance();
    if (IsSkin(itemIndex)) {
        // The head worn is the one the server reports, not the one asked for. It is stored first
        // because the tail count below is looked up by it.
        if (!ParseKey(body, "head_type", data.HEAD_TYPE)) {
            return;
        }
        Targets().UpdateSkin();
        Targets().HideUserSkinPopup();
        Targets().SetInitialAmount(data.TailCount(data.HEAD_TYPE));
        Targets().ResetBodyParts();
        Targets().Loading_Stop();
        return;
    }

    // The count is the new total, not a change. When the reply has none, 0 stays and is what the
    // slot receives.
    int count = 0;
    if (FindKey(body, "count")) {
        ParseKey(body, "count", count);
    }
    if (std::optional<DetailShop_TYPE> slot = SlotOf(itemIndex)) {
        data.DicSkillItemList[*slot] = count;
    }
    if (itemIndex == 500 || itemIndex == 501) {
        // The outcome is ignored on purpose of flow: a missing token leaves the old one in place,
        // and handling goes on to the ticket times.
        SetValue(GameData::Tickettokean, "token", &body);
        std::optional<User_TICKET_TIME> times = ReadRecord<User_TICKET_TIME>(body);
        if (!times) {
            if (itemIndex == 500) {
                Targets().PlayRequestFailed();
            }
            return;
        }
        data.TICKET_TIME = times->TicketTime;
        data.TICKET_FREE_TIME = times->TicketFreeTime;
    } else if (itemIndex == 51) {
        SetValue(GameData::LuckyWheeltokean, "token", &body);
        // A lucky_wheel value that is not an integer ends the handling here, before the spin can
        // start on a stale result.
        if (!SetValue(data.LUCKYWHEEL_VAL, "lucky_wheel", &body)) {
            return;
        }
    }
    // Comes after the counts and ticket times are stored, so the refresh shows the new values.
    Targets().UpdateItem();

    // Items used during play. The id ending in 00 also starts the skill's delay, while its partner
    // ending in 01 gives the same effect without one.
    if (itemIndex >= 200 && itemIndex <= 499) {
        Targets().SetEffectAni();
        if (itemIndex == 400 || itemIndex == 401) {
            Targets().SetSpeed();
            Targets().SetOffIsPowerUpSpeed();
            if (itemIndex == 400) {
                Targets().SetSkillDelay(400);
            }
        } else if (itemIndex == 300 || itemIndex == 301) {
            Targets().SetFireBall();
            if (itemIndex == 300) {
                Targets().SetSkillDelay(300);
            }
        } else if (itemIndex == 200 || itemIndex == 201) {
            // One call adds one part, so the loop gives the five that the score text below
            // announces.
            for (int i = 0; i < 5; ++i) {
                Targets().AddBodyPart();
            }
            if (itemIndex == 200) {
                Targets().SetSkillDelay(200);
            }
            Targets().SetScoreText(5, "GAME_CG", 0);
        }
    } else if (itemIndex == 500 || itemIndex == 501) {
        // Reached by both ticket ids, and only after the token and ticket times are stored; the
        // game log sends that token later.
        Targets().SetInvokePlay();
    } else if (itemIndex == 600 || itemIndex == 601) {
        // Jump differs from the other skills: 601 starts the delay too, and under the id 600.
        Targets().SetJump();
        Targets().SetSkillDelay(600);
    } else if (itemIndex == 51) {
        // The wheel may have been closed while the request was out; the item count is updated
        // either way.
        if (Targets().HasLuckeyWheel()) {
            Targets().StartNetworkSpin();
        }
    }
    Targets().Loading_Stop();
}

void APIManager::HandleGoldToItem(const Reply& reply, int itemIndex) {
    Json body;
    if (!ReadBody(reply, LogStyle::TransportText, body)) {
        if (reply.networkError || reply.httpError) {
            TellServerUnreachable();
        }
        return;
    }
    std::string result;
    if (!ReadResult(body, result)) {
        return;
    }
    if (IsSuccess(result)) {
        GameData& data = GameData::Instance();
        Log::Info("m_ItemIndex = " + std::to_string(itemIndex));
        // Gold and count are both optional here. Without gold the known balance stays; without
        // count the slot written below gets 0.
        if (FindKey(body, "gold")) {
            ParseKey(body, "gold", data.USER_GOLD);
        }
        int count = 0;
        if (FindKey(body, "count")) {
            ParseKey(body, "count", count);
        }
        Log::Info("GameData.Instance.USER_GOLD = " + std::to_string(data.USER_GOLD));
        Targets().SetGoldMoneyText(data.USER_GOLD);
        if (IsSkin(itemIndex)) {
            // SkinList holds each skin once, so a repeated reply for the same id adds nothing.
            if (std::find(data.SkinList.begin(), data.SkinList.end(), itemIndex) == data.SkinList.end()) {
                data.SkinList.push_back(itemIndex);
            }
        } else if (itemIndex >= 500 && itemIndex <= 502) {
            // The range is tested before SlotOf because 502 can be bought but has no entry there.
            data.DicSkillItemList[DetailShop_TYPE::TICKET] = count;
        } else if (std::optional<DetailShop_TYPE> slot = SlotOf(itemIndex); slot && itemIndex != 51) {
            // Item 51 is kept out, so a purchase reply never overwrites the wheel count even
            // though SlotOf knows the id.
            data.DicSkillItemList[*slot] = count;
        }
        Targets().UpdateItem();
        Targets().UpdateSkin();
        Targets().PlaySound("shop_coin", "MainGame");
        Targets().Message(Say("구매가 완료되었습니다.", "Your purchase is complete."), 2.0f);
        // A bought skin is selected at once; this needs the id to be in SkinList already, which
        // the branch above ensures.
        if (IsSkin(itemIndex)) {
            Targets().InputSkinType(itemIndex);
            Targets().CheckSKin();
            Targets().HideUserSkinPopup();
        }
    }
    // Runs for a refused purchase as well, so the shop dialogs close whatever the result was.
    Targets().SetConfirmShop(false);
    Targets().SetDetailPopup(false);
    Targets().Loading_Stop();
    // Skill and ticket items return the player to the skill popup; skins and item 51 lie below 200
    // and do not.
    if (itemIndex >= 200) {
        Targets().SetSkillPopUp(true);
    }
}

void APIManager::HandleRevieWithGold(const Reply& reply) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::ErrorLine, body, result)) {
        return;
    }
    GameData& data = GameData::Instance();
    if (IsSuccess(result)) {
        // Stricter than ParseKey: gold that is not an integer stops the revive, where ParseKey
        // would have stored 0 and gone on.
        if (!SetValue(data.USER_GOLD, "gold", &body)) {
            return;
        }
        Log::Info("GameData.Instance.USER_GOLD = " + std::to_string(data.USER_GOLD));
        Targets().SetGoldMoneyText(data.USER_GOLD);
        // True marks a revive paid with gold; HandleAdView passes false for one earned by an ad.
        Targets().SetREVIVE(true);
        // Counted only after the server agreed, and held at 2, so APICalls_RevieWithGold never
        // asks for more than the third.
        data.REVIVE_GAME_COUNT = std::min(data.REVIVE_GAME_COUNT + 1, 2);
    } else if (result == "LOW MONEY") {
        Targets().Message(Say("골드가 부족합니다.", "Not Enough Gold"), 2.0f);
    }
}

void APIManager::HandleAdView(const Reply& reply, int /*adType*/) {
    Json body;
    if (!ReadSuccess(reply, LogStyle::TransportText, body)) {
        return;
    }
    GameData& data = GameData::Instance();
    int kindValue = 0;
    int views = 0;
    if (!ParseKey(body, "ad_type", kindValue) || !ParseKey(body, "ad_count", views)) {
        return;
    }
    // The ad kind comes from the reply, not from the request. The cast does not check the number,
    // so an unknown kind gets a view count and then falls to the default cases.
    auto kind = static_cast<AD_TYPE>(kindValue);
    data.DicADList[kind] = views;
    // Without its own count the reply's view count is used: ad_count 3 and no count gives an item
    // count of 3.
    int count = views;
    if (FindKey(body, "count")) {
        ParseKey(body, "count", count);
    }

    // This first switch changes the player data. The messages wait for the second one, after
    // UpdateItem, so they appear once the new counts are shown.
    switch (kind) {
    case AD_TYPE::REVIVE:
        Targets().SetREVIVE(false);
        break;
    case AD_TYPE::DOUBLEGOLD:
        Targets().SetDoubleReward();
        break;
    case AD_TYPE::REWARD_SHARE:
    case AD_TYPE::TICKET:
        data.DicSkillItemList[DetailShop_TYPE::TICKET] = count;
        break;
    case AD_TYPE::LUCKYWHEEL:
        data.DicSkillItemList[DetailShop_TYPE::LUCKYWHEEL] = count;
        break;
    case AD_TYPE::TAIL:
        data.DicSkillItemList[DetailShop_TYPE::FOOD_5] = count;
        break;
    case AD_TYPE::FIRE:
        data.DicSkillItemList[DetailShop_TYPE::FIRE] = count;
        break;
    case AD_TYPE::GOD:
        data.DicSkillItemList[DetailShop_TYPE::GOD_MODE] = count;
        break;
    case AD_TYPE::JUMP:
        data.DicSkillItemList[DetailShop_TYPE::JUMP] = count;
        break;
    case AD_TYPE::DAILY_REWARD: {
        // Stopping here leaves the whole handler, so neither the result popup nor the reward
        // message follows. Values read before the failing one stay stored.
        if (!SetValue(data.DAILY_GIFT, "day_gift_idx", &body) ||
            !SetValue(data.DAILY_GIFT_TIME, "day_gift_time", &body) ||
            !SetValue(data.USER_GOLD, "gold", &body)) {
            return;
        }
        const DayGiftInfo* day = data.GetDailyGiftInfo(data.DAILY_GIFT);
        // The item list is needed only on days that give fire or god items. On other days, or when
        // the day is unknown and day is null, the reply may come without one.
        if (day && (day->fire > 0 || day->god > 0)) {
            std::optional<UserItemList> items = ReadRecord<UserItemList>(body);
            if (!items) {
                return;
            }
            if (items->items && !items->items->empty()) {
                // SetUserItem is handed a check for skin ids, so that the scene decides which
                // skins are known.
                data.SetUserItem(*items->items, [this](int skin) { return Targets().IsKnownSkin(skin); });
            }
        }
        // True tells the popup that the gift came through an ad; HandleDailyGift passes false.
        Targets().ViewDayGiftResultPopup(true);
        Targets().SetGoldMoneyText(data.USER_GOLD);
        break;
    }
    default:
        break;
    }
    Targets().UpdateItem();

    if (kind == AD_TYPE::MY_SIMCITY) {
        // An empty building list in an ad reply is ignored, so it cannot wipe the buildings on
        // screen.
        if (!RefillBuildings(body, true)) {
            return;
        }
        // Asked after this view's count went into DicADList, so the view that has just ended is
        // included in what the buttons are judged by.
        if (!data.AdViewAllowed(AD_TYPE::MY_SIMCITY)) {
            Targets().HideSimCityAdButtons();
        }
        Targets().UpdateSimCityRewardLists();
    }

    // Kinds without a case here, such as REVIVE and JUMP, end without a message.
    switch (kind) {
    case AD_TYPE::DOUBLEGOLD:
    case AD_TYPE::DAILY_REWARD:
    case AD_TYPE::TAIL:
    case AD_TYPE::FIRE:
    case AD_TYPE::GOD:
        Targets().Message(Targets().Localize("ads_reward"), 2.0f);
        break;
    case AD_TYPE::TICKET:
        if (!data.AdViewAllowed(AD_TYPE::TICKET)) {
            Targets().SetTicketAdBtnOff();
        }
        Targets().Message(Targets().Localize("bead_reward"), 2.0f);
        break;
    case AD_TYPE::MY_SIMCITY:
        Targets().SimMessage(Targets().Localize("btn_ad_halftime"), 2.0f);
        break;
    case AD_TYPE::REWARD_SHARE:
        Targets().SetToastMessageShare();
        break;
    case AD_TYPE::LUCKYWHEEL:
        Targets().BtnToStartSpin();
        break;
    default:
        break;
    }
    Log::Info(std::string("AD_TYPE = ") + ToString(kind));
    Log::Info("count = " + std::to_string(count));
}

void APIManager::HandleTicket(const Reply& reply) {
    Json body;
    if (!ReadSuccess(reply, LogStyle::TransportText, body)) {
        return;
    }
    GameData& data = GameData::Instance();
    std::optional<TICKET_TIME> times = ReadRecord<TICKET_TIME>(body);
    if (!times) {
        return;
    }
    // Stored before item and count are checked, so the ticket time is updated even if one of those
    // is absent. The free time that HandleUseItem also sets is not touched here.
    data.TICKET_TIME = times->TicketTime;
    Log::Info("GameData.Instance.TICKET_TIME = " + data.TICKET_TIME.Format("yyyy-MM-dd HH:mm:ss"));
    int item = 0;
    int count = 0;
    if (!ParseKey(body, "item", item) || !ParseKey(body, "count", count)) {
        return;
    }
    // Only item 500 confirms the ticket. With another item, SENDTICKET stays false as
    // APICalls_Ticket left it.
    if (item == 500) {
        data.SENDTICKET = true;
        data.DicSkillItemList[DetailShop_TYPE::TICKET] = count;
    }
    Log::Info("itemIndex = " + std::to_string(item));
    Log::Info("itemCount = " + std::to_string(count));
}

void APIManager::HandleDailyGift(const Reply& reply) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::TransportText, body, result)) {
        return;
    }
    // Checked before the success test because it is a refusal with its own ending: the popup
    // closes and no player data changes.
    if (result == "Already day gift") {
        Targets().HideDailyPopup();
        return;
    }
    if (!IsSuccess(result)) {
        return;
    }
    GameData& data = GameData::Instance();
    if (!SetValue(data.DAILY_GIFT, "day_gift_idx", &body) ||
        !SetValue(data.DAILY_GIFT_TIME, "day_gift_time", &body) || !SetValue(data.USER_GOLD, "gold", &body)) {
        return;
    }
    const DayGiftInfo* day = data.GetDailyGiftInfo(data.DAILY_GIFT);
    if (day && (day->fire > 0 || day->god > 0)) {
        std::optional<UserItemList> items = ReadRecord<UserItemList>(body);
        // Leaving here skips the result popup and the saved preference, though the gift day, time
        // and gold are already stored.
        if (!items) {
            return;
        }
        if (items->items && !items->items->empty()) {
            data.SetUserItem(*items->items, [this](int skin) { return Targets().IsKnownSkin(skin); });
        }
    }
    Targets().UpdateItem();
    Targets().SetGoldMoneyText(data.USER_GOLD);
    Targets().ViewDayGiftResultPopup(false);
    // Written last, so the preference records only a gift whose reply was handled to the end.
    Preferences::SetInt("DailyGift", data.DAILY_GIFT);
}

void APIManager::HandleLuckyWheel(const Reply& reply) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::ErrorLine, body, result)) {
        return;
    }
    if (!IsSuccess(result)) {
        Log::Info("FAIL");
        return;
    }
    Log::Info("SUCCESS");
    GameData& data = GameData::Instance();
    int item = 0;
    int count = 0;
    // All three are read strictly: one that is present but not an integer ends the handling before
    // a prize is applied.
    if (!SetValue(item, "item", &body) || !SetValue(count, "count", &body) ||
        !SetValue(data.USER_GOLD, "gold", &body)) {
        return;
    }
    // Item 0 is a gold prize and needs only the gold text refreshed. For the others count replaces
    // the stored number, so a count of 4 means four held, not four more.
    switch (item) {
    case 0:
        Targets().SetGoldMoneyText(data.USER_GOLD);
        break;
    case 300:
        data.DicSkillItemList[DetailShop_TYPE::FIRE] = count;
        break;
    case 400:
        data.DicSkillItemList[DetailShop_TYPE::GOD_MODE] = count;
        break;
    case 500:
        data.DicSkillItemList[DetailShop_TYPE::TICKET] = count;
        break;
    default:
        break;
    }
    Targets().UpdateItem();
}

void APIManager::HandleSimCityTouch(const Reply& reply, int castleView) {
    Json body;
    std::string result;
    // Kept in a variable because an unread reply and a refused touch share the exit below, while
    // the WAIT TIME text means something only when a result was read.
    const bool read = ReadReply(reply, LogStyle::ErrorLine, body, result);
    if (!read || !IsSuccess(result)) {
        if (read && result == "WAIT TIME") {
            Log::Info("WAIT TIME!");
        }
        // The view was switched off for the touch; a failed touch must not leave it frozen.
        Targets().SetSimCityEnabled(castleView, true);
        return;
    }
    GameData& data = GameData::Instance();
    // From here on each early return has to switch the view back on itself, because the shared
    // exit above has been passed.
    if (!SetValue(data.USER_GOLD, "gold", &body)) {
        Targets().SetSimCityEnabled(castleView, true);
        return;
    }
    Targets().SetGoldMoneyText(data.USER_GOLD);
    if (!RefillBuildings(body, false)) {
        Targets().SetSimCityEnabled(castleView, true);
        return;
    }
    // The list is refreshed before the view is switched on, so the player touches buildings in
    // their new state.
    Targets().SetUpdateSimCityList(castleView);
    Targets().SetSimCityEnabled(castleView, true);
    Targets().PlaySound("getCoin", "SimCity");

    int reward = 0;
    if (FindKey(body, "reward_gold")) {
        ParseKey(body, "reward_gold", reward);
    }
    if (data.SimCityInfo && data.SimCityInfo->Units) {
        for (const SimCityUnit& unit : *data.SimCityInfo->Units) {
            // The building is found by its reward amount, so the first unit with that amount wins.
            // open_type counts from one: 3 gives SIMCITY_REWARD_NO 2. With no match, the old
            // number stays and no score text appears.
            if (unit.reward_gold == reward) {
                data.SIMCITY_REWARD_NO = unit.open_type - 1;
                Targets().SetScoreText(reward, castleView == 0 ? "ScSimCity0" : "ScSimCity1",
                                       data.SIMCITY_REWARD_NO);
                break;
            }
        }
    }
    // Plays even when no unit matched the reward; false marks a touch, and the upgrade handler
    // passes true.
    Targets().PlaySimCityCoins(false);
}

void APIManager::HandleSimCityUpgrade(const Reply& reply) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::ErrorLine, body, result)) {
        return;
    }
    GameData& data = GameData::Instance();
    if (IsSuccess(result)) {
        Log::Info("SUCCESS!");
        // Has to come first, because the number of buildings below is read from the refilled list.
        if (!RefillBuildings(body, false)) {
            return;
        }
        int built = static_cast<int>(data.simCityBuildUnitList.size());
        // The last position is passed as the new building: four buildings give 3.
        Targets().SetSimCity(false, built - 1);
        Targets().CheckSimNewIcon();
        Targets().PlaySound("build", "SimCity");
        Targets().PlaySound("getCoin", "SimCity");
        // The building is already shown at this point; a reply without gold only skips the gold
        // text and the coins.
        if (!ParseKey(body, "gold", data.USER_GOLD)) {
            return;
        }
        Targets().SetGoldMoneyText(data.USER_GOLD);
        // The coins are left out for the very first building.
        if (built > 1) {
            Targets().PlaySimCityCoins(true);
        }
        return;
    }
    Log::Info(result);
    if (result == "HAVE TYPE") {
        // This refusal carries a building list too, so the local list is brought in line with the
        // server before the view is redrawn.
        if (!RefillBuildings(body, false)) {
            return;
        }
        // Passes -1 since no single building is new here, unlike the success branch, which names
        // the last one.
        Targets().SetSimCity(true, -1);
    } else if (result == "LOW MONEY") {
        Targets().SimMessage(Say("골드가 부족합니다.", "Not Enough Gold"), 2.0f);
    } else if (result == "LOW LEVEL") {
        Targets().SimMessage(Say("레벨이 낮습니다. 모험을 떠나 챕터를 완료하세요!",
                                 "Low Level ! Explore adventure and finish the chapter !"),
                             2.0f);
    }
}

void APIManager::HandleChangeNickName(const Reply& reply, const std::string& value) {
    Json body;
    std::string result;
    if (!ReadReply(reply, LogStyle::ErrorLine, body, result)) {
        return;
    }
    if (IsSuccess(result)) {
        // Takes the name that was sent, so the reply needs to carry nothing but its result.
        GameData::Instance().USER_NICKNAME = value;
        Targets().SetInputFieldText();
        Targets().Message(Say("닉네임이 변경이 되었습니다.", "Nickname is changed."), 2.0f);
        // The tutorial moves on from step 2 only through an accepted name; a refused one leaves
        // the player on that step.
        if (Targets().GetIsActive() && Targets().GetStartTutorolNum() == 2) {
            Targets().BtnTutorialMessage();
        }
        return;
    }
    // USER_NICKNAME still holds the old name here, as it changes only on success. This runs for
    // every refusal, while only a duplicate name gets a message.
    Targets().SetInputFieldText();
    if (result == "NICK FAIL") {
        Targets().Message(Say("중복된 닉네임 입니다. 다시 시도해 주세요.", "Already exist."), 2.0f);
    }
}

} // namespace tv
