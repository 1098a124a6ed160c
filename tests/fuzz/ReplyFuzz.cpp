/*
 * Feeds fuzz bytes to the reply handlers of APIManager and to the JSON record readers.
 * ReplyHandlersOneInput keeps one scene for the whole process, resets the game data, passes the
 * bytes to one handler through Dispatch and then finishes what that handler started.
 * RecordsOneInput needs no scene: it parses the bytes and runs the result through the record and
 * value converters. Neither checks a result, so a fault shows as a crash or a sanitizer report.
 */
#include "fuzz/FuzzTargets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Preferences.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/Records.h"

#include <chrono>
#include <memory>
#include <string_view>

namespace tv::fuzz {

namespace {

// One scene with the request layer, kept for the whole run.
struct Harness {
    Harness() {
        Log::SetSink([](LogLevel, std::string_view) {});
        // Requests a handler sends on go nowhere: an unsupported scheme fails at once.
        GameData::API_CALLS_HOME = "fuzz://nowhere/";
        holder = scene.CreateGameObject("APIManager");
        api = holder->AddComponent<APIManager>();
        // A fixed time keeps handlers that ask for it from behaving differently when the same
        // input is run again later.
        api->UnixTimeSource = [] { return int64_t{1700000000}; };
    }
    Scene scene;
    GameObject* holder = nullptr;
    APIManager* api = nullptr;
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

// Handlers that need a second argument get one derived from the reply length, so an input always
// replays the same way while a change of length varies the argument.
void Dispatch(APIManager& api, int which, const APIManager::Reply& reply) {
    switch (which) {
    case 0:
        api.HandleConfig(reply);
        break;
    case 1:
        api.HandleMyInfo(reply);
        break;
    case 2:
        api.HandleAdConfig(reply);
        break;
    case 3:
        api.HandleShopList(reply);
        break;
    case 4:
        api.HandleSimCityList(reply);
        break;
    case 5:
        api.HandleGaemLog(reply, reply.text.size() % 2 == 0);
        break;
    case 6:
        // A length of 12 gives 5 * 100 + 1 = 501, and a length of 8 gives 100.
        api.HandleUseItem(reply,
                          static_cast<int>(reply.text.size() % 7) * 100 + (reply.text.size() % 3 == 0));
        break;
    case 7:
        // The argument runs from 100 to 602; a length of 503 wraps back to 100.
        api.HandleGoldToItem(reply, 100 + static_cast<int>(reply.text.size() % 503));
        break;
    case 8:
        api.HandleRevieWithGold(reply);
        break;
    case 9: {
        // The modulus below must equal the number of entries here, or the index could run past the
        // end.
        static constexpr int kKinds[] = {80, 81, 82, 83, 84, 85, 200, 300, 400, 500, 600, 7};
        api.HandleAdView(reply, kKinds[reply.text.size() % 12]);
        break;
    }
    case 10:
        api.HandleTicket(reply);
        break;
    case 11:
        api.HandleDailyGift(reply);
        break;
    case 12:
        api.HandleLuckyWheel(reply);
        break;
    case 13:
        api.HandleSimCityTouch(reply, static_cast<int>(reply.text.size() % 2));
        break;
    case 14:
        api.HandleSimCityUpgrade(reply);
        break;
    default:
        api.HandleChangeNickName(reply, reply.text.substr(0, 8));
        break;
    }
}

} // namespace

int ReplyHandlersOneInput(const uint8_t* data, size_t size) {
    // The first byte is read as a selector and the body starts after it, so at least one byte is
    // needed.
    if (size == 0) {
        return 0;
    }
    Harness& h = TheHarness();
    GameData::ResetForTests();
    GameData& store = GameData::Instance();
    store.Init();
    // Some tables in place so the handlers that look things up find something.
    store.SetDayGift(std::vector<DayGiftInfo>{{1, 10, 1, 0}, {2, 20, 0, 1}});
    store.SimCityInfo = SimCityInfo{std::vector<SimCityUnit>{{1, 1, 10, 5, 60}, {10, 2, 20, 7, 60}}};
    // 16 and 3 share no factor, so every handler can meet both levels: byte 3 picks handler 3 at
    // level 120, byte 19 picks handler 3 at level 0.
    store.USER_CURRENT_LEVEL = data[0] % 3 == 0 ? 120 : 0;

    APIManager::Reply reply;
    // Both top bits must be set, which leaves the low four to pick the handler: 0xC5 is handler 5
    // with a transport error, 0x85 is handler 5 without one.
    reply.networkError = (data[0] & 0x80) != 0 && (data[0] & 0x40) != 0;
    reply.error = reply.networkError ? "fuzzed transport error" : "";
    reply.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    Dispatch(*h.api, data[0] % kHandlerCount, reply);

    // Whatever a handler sent on fails at once; let it complete and be handled, then drop timed calls.
    HttpClient::Instance().WaitForInFlight(std::chrono::milliseconds(1000));
    h.scene.Tick(1.0f / 60.0f);
    h.api->CancelInvoke();
    // Empties the preferences so that nothing written during this input reaches the next.
    Preferences::DeleteAll();
    return 0;
}

int RecordsOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)RedactedBody(text);
    // Redaction works on the raw text, so it has already run on input that is refused here as not
    // JSON.
    std::optional<Json> body = ParseJsonBody(text);
    if (!body) {
        return 0;
    }
    static bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    (void)ReadRecord<AD_CONFIG_LIST>(*body);
    (void)ReadRecord<AD_TYPE_LIST>(*body);
    (void)ReadRecord<SimCityInfo>(*body);
    (void)ReadRecord<SimCityBuildInfo>(*body);
    (void)ReadRecord<UserItemList>(*body);
    (void)ReadRecord<ShopItemList>(*body);
    (void)ReadRecord<LUCKYWHEEL_LIST>(*body);
    (void)ReadRecord<DAILYGIFT_LIST>(*body);
    (void)ReadRecord<TICKET_TIME>(*body);
    (void)ReadRecord<User_TICKET_TIME>(*body);
    // Only an object has keys to walk; arrays and plain values have already been through the
    // record readers above.
    if (body->is_object()) {
        for (auto it = body->begin(); it != body->end(); ++it) {
            (void)JsonToInt(it.value());
            (void)JsonToText(it.value());
            (void)JsonToDateTime(it.value());
            // Fresh targets for each key, and each key is tried against all four types, so a text
            // value also meets the integer, date and list conversions.
            int i = 0;
            std::string s;
            DateTime d;
            std::vector<int> list;
            APIManager::SetValue(i, it.key(), &*body);
            APIManager::SetValue(s, it.key(), &*body);
            APIManager::SetValue(d, it.key(), &*body);
            APIManager::SetValue(list, it.key(), &*body);
        }
    }
    return 0;
}

} // namespace tv::fuzz
