// The request layer: builds and signs every request to the game server, sends it without
// blocking a frame, and applies the reply to the player data.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "server/DateTime.h"
#include "server/JsonRead.h"
#include "server/LinkTargets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

class WebRequest;

// The request signing of the protocol: MD5 text, the sign-key mapping, the agent key.
std::string GetMD5Key(std::string_view text);
std::string GetEncodingKey(std::string_view md5, std::string_view signKey);
// GetEncodingKey(GetMD5Key(text), GameData::API_AUTHKEY).
std::string GetAgentKey(std::string_view text);

class APIManager : public Behaviour {
public:
    // Path after the base URL.
    enum class Packet_Type : int {
        MyInfo = 0,
        GameConfig = 1,
        AD = 2,
        ChangeState = 3,
        SimCity = 4,
        GameLog = 5,
        Ticket = 6,
        ShopItem = 7,
        LuckyWheel = 8,
    };
    // Value of the work= parameter; None sends no work= at all.
    enum class Work_Type : int {
        None = 0,
        View = 1,
        Myinfo = 2,
        BuyItemEx = 3,
        BuyItemPackage = 4,
        Revive = 5,
        UseItem = 6,
        UpdateTicket = 7,
        CharType = 8,
        Nick = 9,
        List = 10,
        HeadType = 11,
        DailyGift = 12,
        Touch = 13,
        Upgrade = 14,
        Loulette = 15,
    };
    // Query parameters.
    enum class API_LIST : int {
        ID = 0,
        PW = 1,
        DATE = 2,
        WORK = 3,
        VAL = 4,
        VAL2 = 5,
        KEY = 6,
        TYPE = 7,
        STAGE = 8,
        LEVELCOMPLETE = 9,
        ADDGOLD = 10,
        SCORE = 11,
        COUNT = 12,
    };
    // The request date and request key of one request.
    struct StrCommonAPI {
        std::string strDate;
        std::string key;
    };
    // Parameters a request adds, in the order it adds them.
    using ApiParams = std::vector<std::pair<API_LIST, std::string>>;

    // The scene's APIManager, or null.
    static APIManager* Instance() { return SceneInstance<APIManager>::Get(); }

    APIManager();
    APIManager(const APIManager& other);
    ~APIManager() override = default;

    void Awake() override;
    // Moves every transfer on; the frame loop may poll as well.
    void Update() override;

    // Trace of the my-info request, for the on-screen debug text.
    std::string DebugText;

    // One request as a trace shows it: its path and the values it carried, then how it ended. The
    // account id, the request date and key, the headers and the reply body are never part of it.
    struct RequestNote {
        std::string path;
        std::vector<std::pair<std::string, std::string>> params;
        bool done = false;
        bool networkError = false;
        bool httpError = false;
        long status = 0;
        // The reply's "result" text; empty when the reply has none.
        std::string result;
        std::string error;
    };
    // Told of each request when it is sent and again when its reply has been handled.
    std::function<void(const RequestNote&)> onRequest;

    // Where replies are applied; the base forwards to the scene's managers. Not owned.
    void SetTargets(LinkTargets* targets) { targets_ = targets; }
    LinkTargets& Targets() { return targets_ ? *targets_ : defaultTargets_; }

    // Request date (seconds since 1970 UTC) and key, and the agent key for this request.
    StrCommonAPI CommonAPI();
    static std::string GetPacketType(Packet_Type type);
    static std::string GetWorkType(Work_Type type);
    std::string MakeStrAPI(Packet_Type packet, Work_Type work, const ApiParams* added);

    // Copy one reply value into a target. Each logs and leaves the target alone when obj is null
    // or lacks the key. They return false only where the reply must stop being handled: a value
    // read as an integer that is not one.
    static bool SetValue(int& target, std::string_view key, const Json* obj);
    static bool SetValue(std::string& target, std::string_view key, const Json* obj);
    static bool SetValue(DateTime& target, std::string_view key, const Json* obj);
    static bool SetValue(std::vector<int>& target, std::string_view key, const Json* obj);

    // Opens the store page and quits.
    void UpdateGame();

    // Whether a client version is older than the server's, compared part by part as numbers
    // ("2.0" is newer than "1.9.9"). Nothing when either holds no digit.
    static std::optional<bool> IsClientOlder(std::string_view client, std::string_view server);
    // The digits of a version joined into one number, as the lobby shows it (1.2.10 gives 1210).
    static std::optional<int> JoinedVersion(std::string_view version);

    // Start-up requests.
    void APICalls_Config();
    void APICalls_MyInfo();
    void APICalls_AdConfig();
    void APICalls_ShopList();
    void APICalls_SimCityList();

    // Play and economy requests.
    // The stage is the current one unless given: a double reward is logged for the stage it doubles,
    // after the clear has moved the current stage on.
    void APICalls_GaemLog(bool isDoubleReward, int stage = -1);
    void APICalls_UseItem(int itemIndex);
    void APICalls_UseHead(int itemIndex);
    void APICalls_GoldToItem(int itemIndex, int count);
    void APICalls_RevieWithGold();
    void APICalls_AdView(int adType);
    void APICalls_Ticket();
    void APICalls_DailyGift();
    void APICalls_LuckyWheel(int idx);
    void APICalls_SimCityTouch(int type);
    void APICalls_SimCityUpgrade(int simBuildLv);
    void APICalls_ChangeNickName(const std::string& value);

    // Timed call: sends the start-up chain again after it failed to reach the server.
    void RetryStartup();
    // Failed attempts of the start-up chain in a row.
    int startupFailures() const { return startupFailures_; }

    // Where the request date comes from: seconds since 1970 UTC. Tests fix it.
    std::function<int64_t()> UnixTimeSource;
    // The store page UpdateGame opens; a build setting.
    static constexpr const char* STORE_PAGE_URL = "market://details?id=com.turrevane.game";
    // Seconds before the start-up chain is sent again after a transport error, doubled per
    // failure in a row up to the cap.
    static constexpr float kStartupRetryFirst = 5.0f;
    static constexpr float kStartupRetryCap = 60.0f;

    // One reply to handle. Public so the fuzz targets can drive the handlers without a network.
    struct Reply {
        bool networkError = false;
        bool httpError = false;
        std::string error;
        std::string text;
    };
    void HandleConfig(const Reply& reply);
    void HandleMyInfo(const Reply& reply);
    // The my-info reply in parts: the update check (false when the version cannot be read), the
    // account's fields and records (false, logged, when one is missing), then the lobby's refresh.
    bool CheckClientVersion(const Json& body);
    bool ReadAccount(const Json& body);
    void RefreshLobbyAfterMyInfo();
    void HandleAdConfig(const Reply& reply);
    void HandleShopList(const Reply& reply);
    void HandleSimCityList(const Reply& reply);
    void HandleGaemLog(const Reply& reply, bool isDoubleReward);
    void HandleUseItem(const Reply& reply, int itemIndex);
    void HandleGoldToItem(const Reply& reply, int itemIndex);
    void HandleRevieWithGold(const Reply& reply);
    void HandleAdView(const Reply& reply, int adType);
    void HandleTicket(const Reply& reply);
    void HandleDailyGift(const Reply& reply);
    void HandleLuckyWheel(const Reply& reply);
    void HandleSimCityTouch(const Reply& reply, int castleView);
    void HandleSimCityUpgrade(const Reply& reply);
    void HandleChangeNickName(const Reply& reply, const std::string& value);

private:
    enum class LogStyle { ErrorLine, TransportText };
    enum class Headers { None, Standard };
    using Handler = std::function<void(APIManager&, const Reply&)>;

    // Sends a GET and hands its outcome to handler on the frame the request completes.
    void Send(const std::string& url, Headers headers, const std::string& tokean, std::string path,
              Handler handler);
    Coroutine AwaitReply(std::shared_ptr<WebRequest> request, RequestNote note, Handler handler);

    // The common start of a handler: logs a transport error in the request's style (false), or
    // logs the body and parses it (false with the error logged when it is not a JSON object).
    static bool ReadBody(const Reply& reply, LogStyle style, Json& body);
    // The "result" text; false with the error logged when the reply has none.
    static bool ReadResult(const Json& body, std::string& result);
    static bool IsSuccess(std::string_view result) { return result == "SUCCESS" || result == "SUCESS"; }
    // The opening every handler shares: the body read and parsed, then its "result" (false, logged,
    // when either fails).
    static bool ReadReply(const Reply& reply, LogStyle style, Json& body, std::string& result);
    // ReadReply, and the result a success; for handlers that do nothing on any other result.
    static bool ReadSuccess(const Reply& reply, LogStyle style, Json& body);
    // A key's integer read leniently: 0 when it is no number; false when the key is absent.
    static bool ParseKey(const Json& body, std::string_view key, int& out);

    // A request the player waits on could not reach the server: the indicator goes and a toast says so.
    void TellServerUnreachable();
    void StartupFailed();
    std::string Say(std::string_view korean, std::string_view english);
    void ApplyAdLimits(const Json& body, bool logUnits);
    bool ApplyShopList(const Json& body, bool logItems);
    int CastleViewInUse() const;

    LinkTargets defaultTargets_;
    LinkTargets* targets_ = nullptr;
    int startupFailures_ = 0;
};

} // namespace tv
