// The game protocol: one request in, one JSON reply out, each request one storage transaction.
// It knows nothing of HTTP, so the HTTP layer, tests and fuzz targets can all drive it.
#pragma once

#include "gameserver/Clock.h"
#include "gameserver/Economy.h"
#include "gameserver/RateLimit.h"
#include "gameserver/Store.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

// The "result" texts of the protocol.
namespace result {
inline constexpr const char* Success = "SUCCESS";
inline constexpr const char* LowMoney = "LOW MONEY";
inline constexpr const char* LowLevel = "LOW LEVEL";
inline constexpr const char* HaveType = "HAVE TYPE";
inline constexpr const char* WaitTime = "WAIT TIME";
inline constexpr const char* AlreadyDayGift = "Already day gift";
inline constexpr const char* NickFail = "NICK FAIL";
// Refusals the client reads only as "not a success".
inline constexpr const char* BadNick = "BAD NICK";
inline constexpr const char* NoTicket = "NO TICKET";
inline constexpr const char* NoItem = "NO ITEM";
inline constexpr const char* BadItem = "BAD ITEM";
inline constexpr const char* HaveItem = "HAVE ITEM";
inline constexpr const char* NotOwned = "NOT OWNED";
inline constexpr const char* NoToken = "NO TOKEN";
inline constexpr const char* BadToken = "BAD TOKEN";
inline constexpr const char* UsedToken = "USED TOKEN";
inline constexpr const char* BadStage = "BAD STAGE";
inline constexpr const char* NoDouble = "NO DOUBLE";
inline constexpr const char* BadAd = "BAD AD";
inline constexpr const char* AdLimit = "AD LIMIT";
inline constexpr const char* NoSpin = "NO SPIN";
inline constexpr const char* WrongSlot = "WRONG SLOT";
inline constexpr const char* NoBuilding = "NO BUILDING";
inline constexpr const char* BadType = "BAD TYPE";
// Malformed requests and failed checks of identity.
inline constexpr const char* NoPath = "NO PATH";
inline constexpr const char* NoWork = "NO WORK";
inline constexpr const char* MissingParam = "MISSING PARAM";
inline constexpr const char* BadParam = "BAD PARAM";
inline constexpr const char* QueryTooLong = "QUERY TOO LONG";
inline constexpr const char* BadDate = "BAD DATE";
inline constexpr const char* BadKey = "BAD KEY";
inline constexpr const char* NoAccount = "NO ACCOUNT";
inline constexpr const char* BadAuthKey = "BAD AUTHKEY";
inline constexpr const char* BadAgentKey = "BAD AGENTKEY";
inline constexpr const char* ServerError = "SERVER ERROR";
// Refusals of the transport and the rate limits.
inline constexpr const char* BadRequest = "BAD REQUEST";
inline constexpr const char* HeaderTooLarge = "HEADER TOO LARGE";
inline constexpr const char* TooManyRequests = "TOO MANY REQUESTS";
inline constexpr const char* TooManyConnections = "TOO MANY CONNECTIONS";
inline constexpr const char* TooFast = "TOO FAST";
inline constexpr const char* GoldLimit = "GOLD LIMIT";
} // namespace result

using Params = std::multimap<std::string, std::string>;

// A request as the transport decoded it.
struct ServiceRequest {
    std::string_view path; // without the leading slash
    const Params* params = nullptr;
    std::size_t queryBytes = 0;
    std::optional<std::string> authKey;  // header vyrauthkey
    std::optional<std::string> agentKey; // header vyragentkey
    std::optional<std::string> token;    // header tokean
    std::string_view peer;               // the client's address, for per-address limits
};

struct ServiceReply {
    int status = 200;
    std::string body;
    std::string result;
    std::string detail; // what the log shows beside the result; never a secret
};

// Largest query the server reads, in bytes.
inline constexpr std::size_t MaxQueryBytes = 2048;
// How far a request's date may be from the server's clock, in seconds.
inline constexpr std::int64_t DateWindowSeconds = 300;

class GameService {
public:
    GameService(Economy economy, std::unique_ptr<Store> store, std::shared_ptr<const Clock> clock);
    ~GameService();

    // Thread-safe: the HTTP workers call it concurrently.
    ServiceReply Handle(const ServiceRequest& request);
    // The reply when it needs no wait: refusals of malformed requests, the static tables, and a
    // sign-in read from a snapshot. Nothing when the request must write; Handle then serves it.
    std::optional<ServiceReply> HandleQuick(const ServiceRequest& request);

    const Economy& economy() const { return economy_; }

    // New accounts per hour per client address (a burst of as many); 0 leaves creation unlimited.
    void LimitNewAccounts(int perHour);

    struct Context;

private:
    ServiceReply Config(Context& c);
    std::optional<ServiceReply> Dispatch(const ServiceRequest& request, bool quick);
    std::optional<ServiceReply> MyInfo(Context& c, bool quick);
    std::string MyInfoBody(const Account& a) const;
    ServiceReply Authed(Context& c);

    Economy economy_;
    std::unique_ptr<Store> store_;
    RateLimiter newAccounts_;
    std::shared_ptr<const Clock> clock_;
    std::string configBody_;
    std::string adConfigBody_;
    std::string shopBody_;
    std::string simcityBody_;
};

} // namespace gameserver
