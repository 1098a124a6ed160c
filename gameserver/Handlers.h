// The request handlers behind GameService, one per protocol work. Each runs inside the request's
// transaction on an account that has already been authenticated and brought up to date.
#pragma once

#include "gameserver/GameService.h"
#include "gameserver/Rules.h"

#include <optional>
#include <string>

namespace gameserver {

// What a handler needs to know about its request.
struct Call {
    const ServiceRequest& request;
    const Params& params;
    Moment now;
    const Economy& economy;
    const Clock& clock;
    std::string id;
    std::int64_t date = 0;
    Json reply = Json::object();
};

// How a handler ended: the result text, the HTTP status, and the parameter at fault if any.
struct Outcome {
    const char* result = result::Success;
    int status = 200;
    std::string param;

    bool Ok() const { return status == 200 && std::string_view(result) == result::Success; }
};

inline Outcome Refuse(const char* text) {
    return {text, 200, {}};
}
inline Outcome Malformed(const char* text, std::string param) {
    return {text, 400, std::move(param)};
}

// The single value of a parameter; nothing when absent. A repeated parameter is malformed.
std::optional<Outcome> TextParam(const Call& c, const char* name, bool required,
                                 std::optional<std::string>& out);
// A decimal integer parameter from lo to hi.
std::optional<Outcome> IntParam(const Call& c, const char* name, bool required, std::int64_t lo,
                                std::int64_t hi, std::optional<std::int64_t>& out);

// The local day a stored UTC time falls on.
std::int64_t LocalDayOf(const Clock& clock, std::int64_t utc);

Outcome UseItem(Call& c, Session& s, Account& a);
Outcome UseBead(Call& c, Session& s, Account& a);
Outcome Ticket(Call& c, Session& s, Account& a);
Outcome GameLog(Call& c, Session& s, Account& a);
Outcome Revive(Call& c, Session& s, Account& a);
Outcome Roulette(Call& c, Session& s, Account& a);

Outcome HeadType(Call& c, Session& s, Account& a);
Outcome BuyItem(Call& c, Session& s, Account& a);
Outcome DayGift(Call& c, Session& s, Account& a);
Outcome Nick(Call& c, Session& s, Account& a);
Outcome AdView(Call& c, Session& s, Account& a);
Outcome CastleTouch(Call& c, Session& s, Account& a);
Outcome CastleUpgrade(Call& c, Session& s, Account& a);

} // namespace gameserver
