/*
 * Takes a request from its raw parameters to a reply. Dispatch checks path, work, id, date and key
 * in a fixed order, then answers game_config from text built at construction, hands sign-in to
 * MyInfo and everything else to Authed. MyInfo tries a read-only snapshot first and writes only
 * when the account is new or has to be brought up to date. Authed does its whole job in one store
 * write: load, check both keys, normalize, run the rule, save. HandleQuick takes the same path but
 * gives up with an empty result where the store's write side would be needed.
 */
#include "gameserver/GameService.h"

#include "gameserver/Handlers.h"
#include "gameserver/Nickname.h"
#include "gameserver/Signing.h"

#include <charconv>
#include <cstdio>

namespace gameserver {

namespace {

// Each value needs a row in Routes to be reachable and a case in Authed, unless Dispatch answers
// it earlier as it does Config and MyInfo.
enum class Work {
    Config,
    MyInfo,
    AdList,
    AdView,
    UseItem,
    HeadType,
    BuyItem,
    Revive,
    DayGift,
    Nick,
    CastleList,
    CastleTouch,
    CastleUpgrade,
    GameLog,
    Ticket,
    ShopList,
    Roulette,
};

struct Route {
    std::string_view path;
    std::string_view work; // empty: the request carries no work
    Work kind;
};

// Each pair of path and work appears once. The search in Dispatch does not stop at a match, so
// with a repeated pair the later row would win.
constexpr Route Routes[] = {
    {"game_config", "", Work::Config},
    {"myinfo", "myinfo", Work::MyInfo},
    {"user_ad", "list", Work::AdList},
    {"user_ad", "view", Work::AdView},
    {"change_state", "useitem", Work::UseItem},
    {"change_state", "head_type", Work::HeadType},
    {"change_state", "buyitemEx", Work::BuyItem},
    {"change_state", "revive", Work::Revive},
    {"change_state", "daygift", Work::DayGift},
    {"change_state", "nick", Work::Nick},
    {"simcity", "list", Work::CastleList},
    {"simcity", "touch", Work::CastleTouch},
    {"simcity", "upgrade", Work::CastleUpgrade},
    {"gamelog", "", Work::GameLog},
    {"ticket", "useitem", Work::Ticket},
    {"shop_item", "", Work::ShopList},
    {"luckywheel", "roulette", Work::Roulette},
};

constexpr std::size_t MaxIdBytes = 64;
constexpr std::size_t MaxValueBytes = 256;

// Builds the reply text from an outcome and the fields a rule has filled in. Those fields go out
// only with status 200, so a refusal with another status carries just the result and perhaps the
// param. The detail text travels beside the body and is not part of it.
ServiceReply Finish(const Outcome& o, Json& body, std::string detail) {
    ServiceReply r;
    r.status = o.status;
    r.result = o.result;
    Json out = Json::object();
    out["result"] = o.result;
    if (!o.param.empty()) {
        out["param"] = o.param;
    }
    if (o.status == 200) {
        for (auto& [k, v] : body.items()) {
            // The outcome decides the result, so a member of that name in the body is skipped
            // rather than allowed to overwrite it.
            if (k != "result") {
                // Moves the values out, leaving the caller's body spent.
                out[k] = std::move(v);
            }
        }
    }
    r.body = out.dump();
    r.detail = std::move(detail);
    return r;
}

ServiceReply Plain(const Outcome& o, std::string detail = {}) {
    Json none = Json::object();
    return Finish(o, none, std::move(detail));
}

// Builds one of the prepared replies. The config flag includes every section, while each other
// flag selects only its own, so a table has the same shape in both places.
Json StaticReply(const Economy& e, bool config, bool ads, bool shop, bool castle) {
    Json r = Json::object();
    r["result"] = result::Success;
    if (config) {
        r["ticket_freetime"] = e.ticketFreeMinutes;
        r["ticket_max"] = e.ticketMax;
        r["ticket_update"] = e.ticketUpdateMinutes;
        r["revive_gold"] = e.reviveGold[0];
        r["revive_gold2"] = e.reviveGold[1];
        r["revive_gold3"] = e.reviveGold[2];
    }
    if (config || ads) {
        r["revive_ad"] = e.reviveAd;
        Json limits = Json::array();
        for (const auto& l : e.adLimits) {
            limits.push_back({{"ad_type", l.adType}, {"maxcount", l.maxCount}});
        }
        r["adconfig"] = limits;
    }
    if (config) {
        Json wheel = Json::array();
        // The segment's weight is left out on purpose of the fields below, because clients are not
        // told the odds.
        for (const auto& s : e.wheel) {
            wheel.push_back({{"idx", s.idx},
                             {"group", s.group},
                             {"position", s.position},
                             {"type", static_cast<int>(s.type)},
                             {"count", s.count}});
        }
        r["luckywheel"] = wheel;
        Json days = Json::array();
        for (const auto& g : e.gifts) {
            days.push_back({{"idx", g.idx}, {"gold", g.gold}, {"fire", g.fire}, {"god", g.god}});
        }
        r["daygift"] = days;
    }
    if (config || castle) {
        Json lots = Json::array();
        for (const auto& l : e.castle) {
            lots.push_back({{"level", l.level},
                            {"open_type", l.openType},
                            {"open_gold", l.openGold},
                            {"reward_gold", l.rewardGold},
                            {"reward_time", l.rewardMinutes}});
        }
        r["simcity"] = lots;
    }
    if (config || shop) {
        Json items = Json::array();
        for (const auto& s : e.shop) {
            items.push_back({{"idx", s.idx},
                             {"item", s.item},
                             {"item_qty", s.itemQty},
                             {"addtail", s.addtail},
                             {"pay_type", s.payType},
                             {"pay_amt", s.payAmt}});
        }
        r["shopitem"] = items;
    }
    return r;
}

// Accepts plain decimal digits only: "007" is 7, while "", "+7", "-7" and "7 " are refused. The
// callers allow at most 12 digits, which fits 64 bits easily.
bool ParseDigits(std::string_view text, std::size_t maxDigits, std::int64_t& out) {
    if (text.empty() || text.size() > maxDigits) {
        return false;
    }
    // from_chars would accept a leading minus by itself, so each character is checked first.
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

} // namespace

// The state of one request. It lives on Dispatch's stack and is passed on by reference to MyInfo
// and Authed.
struct GameService::Context {
    Call call;
    Work work;
};

// An empty return means no objection, not that a value was found: an optional parameter that is
// absent also returns empty and leaves `out` empty. Callers must look at `out` before using it.
std::optional<Outcome> TextParam(const Call& c, const char* name, bool required,
                                 std::optional<std::string>& out) {
    out.reset();
    const auto range = c.params.equal_range(name);
    if (range.first == range.second) {
        if (required) {
            return Malformed(result::MissingParam, name);
        }
        return std::nullopt;
    }
    // A name sent twice is refused, so no rule has to decide which of the values counts.
    if (std::next(range.first) != range.second) {
        return Malformed(result::BadParam, name);
    }
    if (range.first->second.size() > MaxValueBytes) {
        return Malformed(result::BadParam, name);
    }
    out = range.first->second;
    return std::nullopt;
}

// Bounds are inclusive. With 1 to 100, "0042" gives 42, while "0" and "101" are refused. A minus
// sign never gets through ParseDigits, so a negative `lo` would have no effect.
std::optional<Outcome> IntParam(const Call& c, const char* name, bool required, std::int64_t lo,
                                std::int64_t hi, std::optional<std::int64_t>& out) {
    out.reset();
    std::optional<std::string> text;
    if (auto bad = TextParam(c, name, required, text)) {
        return bad;
    }
    if (!text) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    if (!ParseDigits(*text, 10, v) || v < lo || v > hi) {
        return Malformed(result::BadParam, name);
    }
    out = v;
    return std::nullopt;
}

// Uses the offset in force at that time, not the present one. For utc 82800 with offset 3600 the
// local time is 86400, which is day 1 although the UTC day is still 0.
std::int64_t LocalDayOf(const Clock& clock, std::int64_t utc) {
    return Moment{utc, clock.OffsetAt(utc)}.LocalDay();
}

GameService::GameService(Economy economy, std::unique_ptr<Store> store, std::shared_ptr<const Clock> clock)
    : economy_(std::move(economy)), store_(std::move(store)), clock_(std::move(clock)) {
    // The tables do not change after this, so the replies are rendered once and copied for each
    // request. They read economy_, since the parameter has been moved from.
    configBody_ = StaticReply(economy_, true, false, false, false).dump();
    adConfigBody_ = StaticReply(economy_, false, true, false, false).dump();
    shopBody_ = StaticReply(economy_, false, false, true, false).dump();
    simcityBody_ = StaticReply(economy_, false, false, false, true).dump();
}

GameService::~GameService() = default;

void GameService::LimitNewAccounts(int perHour) {
    // Dividing by 3600.0 keeps the fraction: 36 an hour is 0.01 a second, where integer division
    // would give 0.
    newAccounts_.Configure(perHour / 3600.0, perHour);
}

ServiceReply GameService::Handle(const ServiceRequest& request) {
    // Dereferenced without a test because Dispatch returns an empty result only when quick is
    // true. A new empty return must keep to that.
    return *Dispatch(request, false);
}

std::optional<ServiceReply> GameService::HandleQuick(const ServiceRequest& request) {
    // An empty result means the request was not answered and has to go through Handle.
    return Dispatch(request, true);
}

std::optional<ServiceReply> GameService::Dispatch(const ServiceRequest& request, bool quick) {
    static const Params noParams;
    // Params may be null, so an empty set stands in for it. It is static because the call refers
    // to it beyond this line.
    const Params& params = request.params != nullptr ? *request.params : noParams;
    if (request.queryBytes > MaxQueryBytes) {
        return Plain(Malformed(result::QueryTooLong, {}));
    }
    // Looked up separately from the work so that an unknown path gives 404, while a known path
    // with the wrong work gives NoWork.
    bool pathKnown = false;
    for (const auto& r : Routes) {
        pathKnown = pathKnown || r.path == request.path;
    }
    if (!pathKnown) {
        return Plain({result::NoPath, 404, {}});
    }
    // The clock is read once here, so every rule in the request sees the same moment. Work::Config
    // only fills the field until the route is known.
    Context ctx{Call{request, params, clock_->Now(), economy_, *clock_, {}, 0}, Work::Config};
    Call& c = ctx.call;

    std::optional<std::string> work;
    if (auto bad = TextParam(c, "work", false, work)) {
        return Plain(*bad);
    }
    const Route* route = nullptr;
    for (const auto& r : Routes) {
        // A request without work matches only rows that carry none: user_ad alone finds no route,
        // while gamelog does.
        if (r.path == request.path && (work ? r.work == *work : r.work.empty())) {
            route = &r;
        }
    }
    if (route == nullptr) {
        return Plain(Malformed(result::NoWork, "work"));
    }
    ctx.work = route->kind;

    std::optional<std::string> id;
    if (auto bad = TextParam(c, "id", true, id)) {
        return Plain(*bad);
    }
    if (!IsCleanText(*id, MaxIdBytes)) {
        return Plain(Malformed(result::BadParam, "id"));
    }
    c.id = *id;
    std::optional<std::string> date;
    if (auto bad = TextParam(c, "date", true, date)) {
        return Plain(*bad);
    }
    if (!ParseDigits(*date, 12, c.date)) {
        return Plain(Malformed(result::BadParam, "date"));
    }
    std::optional<std::string> key;
    if (auto bad = TextParam(c, "key", false, key)) {
        return Plain(*bad);
    }
    // The key is optional, but if sent it must be the date text followed by the id: date 1000 and
    // id ab give 1000ab. The text is compared as it was sent, so leading zeros count.
    if (key && *key != *date + c.id) {
        return Plain({result::BadKey, 403, {}});
    }

    // Answered before the date window is tested, so a client whose clock is wrong can still fetch
    // the tables.
    if (ctx.work == Work::Config) {
        // Sent before the player has a sign key; the tables are the same for everyone.
        ServiceReply r;
        r.body = configBody_;
        r.result = result::Success;
        return r;
    }
    // The date is compared as UTC seconds, and being too early or too late is refused alike.
    // Twelve digits at most keep the subtraction far from overflow.
    const std::int64_t skew = c.date - c.now.utc;
    if (skew > DateWindowSeconds || skew < -DateWindowSeconds) {
        return Plain({result::BadDate, 403, {}});
    }
    if (ctx.work == Work::MyInfo) {
        return MyInfo(ctx, quick);
    }
    // Authed works inside a store write, so a quick call stops here before touching the store.
    if (quick) {
        return std::nullopt;
    }
    return Authed(ctx);
}

namespace {

// Appends a JSON string; the texts written here are checked UTF-8, so only escapes are needed.
void Quote(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character, so it is compared as unsigned.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

// Starts with a comma, so it must follow a member already written in the same object. The key is
// written unescaped and has to be a plain name.
void Field(std::string& out, const char* key, std::int64_t v) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(v);
}

void Field(std::string& out, const char* key, std::string_view v) {
    out += ",\"";
    out += key;
    out += "\":";
    Quote(out, v);
}

} // namespace

std::string GameService::MyInfoBody(const Account& a) const {
    // Written directly rather than through a JSON tree: sign-in is the busiest request.
    const Economy& e = economy_;
    const AccountRow& r = a.row;
    std::string out;
    out.reserve(1024);
    out += "{\"result\":\"SUCCESS\"";
    Field(out, "version", e.clientVersion);
    Field(out, "ischeck", e.serverCheck);
    Field(out, "nick", r.nick);
    Field(out, "sign", r.signKey);
    Field(out, "best_score", r.bestScore);
    Field(out, "gold", r.gold);
    Field(out, "level", r.level);
    Field(out, "head_type", r.headType);
    Field(out, "day_gift_idx", r.dayGiftIdx);
    Field(out, "day_gift_time", r.dayGiftTime ? TimeText(*clock_, *r.dayGiftTime) : NeverText);
    Field(out, "create_time", TimeText(*clock_, r.created));
    Field(out, "ticket_time", TimeText(*clock_, r.ticketTime));
    Field(out, "ticket_free_time", r.ticketFreeTime ? TimeText(*clock_, *r.ticketFreeTime) : NeverText);
    out += ",\"my_ad\":[";
    // The configured limits drive the list, not the stored counts: a kind not viewed today is sent
    // as 0, and a count for a kind that is no longer configured is left out.
    for (std::size_t i = 0; i < e.adLimits.size(); ++i) {
        const int type = e.adLimits[i].adType;
        const auto it = a.adCounts.find(type);
        out += i == 0 ? "{\"ad_type\":" : ",{\"ad_type\":";
        out += std::to_string(type);
        out += ",\"ad_count\":";
        out += std::to_string(it == a.adCounts.end() ? 0 : it->second);
        out += "}";
    }
    out += "],\"my_simcity\":[";
    for (std::size_t i = 0; i < a.buildings.size(); ++i) {
        const Building& b = a.buildings[i];
        out += i == 0 ? "{\"type\":" : ",{\"type\":";
        out += std::to_string(b.type);
        Field(out, "updatetime", TimeText(*clock_, b.built));
        Field(out, "rewardtime", TimeText(*clock_, b.rewardAt));
        out += "}";
    }
    out += "],\"my_items\":[";
    // Shared by both loops below, so the comma is right even if the first loop writes nothing.
    bool first = true;
    auto item = [&](int id, int count) {
        out += first ? "{\"item_id\":" : ",{\"item_id\":";
        first = false;
        out += std::to_string(id);
        out += ",\"count\":";
        out += std::to_string(count);
        out += "}";
    };
    // Skill items are listed even at a count of 0, whereas skins appear only when owned.
    for (int id : SkillItems) {
        item(id, a.Count(id));
    }
    for (const auto& [id, count] : a.items) {
        // The lambda named item does not hide the namespace here, because a name before :: is
        // looked up only among namespaces and types.
        if (item::IsSkin(id) && count > 0) {
            item(id, count);
        }
    }
    out += "]}";
    return out;
}

// Sign-in, the one request that can create an account. It needs no auth key, since its reply is
// what delivers the sign key.
std::optional<ServiceReply> GameService::MyInfo(Context& ctx, bool quick) {
    Call& c = ctx.call;
    const Economy& e = economy_;
    std::string error;
    Outcome outcome;
    // Most sign-ins change nothing: read them from a snapshot, beside other readers, and take the
    // write lock only for a new account or state that time has moved on.
    std::optional<Account> current;
    // The callback sets `current` only if the account exists and Normalize leaves nothing to save.
    // A missing account, stale state or a failed read all leave it empty and fall through to the
    // write below.
    const bool read = store_->Read(
        [&](Session& s) {
            std::optional<Account> loaded = s.LoadAccount(c.id);
            if (!loaded) {
                return;
            }
            // Normalize works on a copy, so the loaded account stays as the reference for
            // NeedsSave.
            Account a = *loaded;
            Normalize(a, e, c.now);
            if (!NeedsSave(a, *loaded)) {
                current = std::move(a);
            }
        },
        error);
    if (read && current) {
        return ServiceReply{200, MyInfoBody(*current), result::Success, {}};
    }
    if (quick) {
        return std::nullopt;
    }
    std::string body;
    const bool ok = store_->Write(
        [&](Session& s) {
            // Loaded again because another request may have created or changed the account since
            // the snapshot was read.
            std::optional<Account> loaded = s.LoadAccount(c.id);
            // Tells a failed load from an absent account. Without this test a database error would
            // look like a new player.
            if (s.Failed()) {
                return false;
            }
            Account before;
            Account a;
            if (loaded) {
                before = *loaded;
                a = *loaded;
            } else {
                // Asked only when an account would be created, so existing players are not counted
                // against the limit of their peer address.
                if (!newAccounts_.Allow(std::string(c.request.peer))) {
                    outcome = {result::TooManyRequests, 429, {}};
                    return false;
                }
                const auto signKey = MakeSignKey();
                if (!signKey) {
                    outcome = {result::ServerError, 500, {}};
                    return false;
                }
                a = NewAccount(c.id, *signKey, e, c.now);
                if (!s.CreateAccount(a)) {
                    return false;
                }
                // Taken after the creation, so NeedsSave sees only what Normalize changes next.
                before = a;
            }
            Normalize(a, e, c.now);
            if (NeedsSave(a, before) && !s.SaveAccount(a, before)) {
                return false;
            }
            body = MyInfoBody(a);
            return true;
        },
        error);
    // An outcome nobody has touched reads as status 200, so `ok` is needed as well to tell success
    // from a store failure.
    if (ok && outcome.status == 200) {
        return ServiceReply{200, std::move(body), result::Success, {}};
    }
    // The write failed without a refusal having been set, so the store is at fault: report a
    // server error and pass its text on as detail.
    if (outcome.status == 200) {
        outcome = {result::ServerError, 500, {}};
    }
    return Finish(outcome, c.reply, error);
}

// Runs every request that needs a signed-in player. Checking, changing and saving happen inside
// one Write callback, so the rule acts on the account that was just loaded and checked.
ServiceReply GameService::Authed(Context& ctx) {
    Call& c = ctx.call;
    std::string error;
    Outcome outcome;
    const bool ok = store_->Write(
        [&](Session& s) {
            std::optional<Account> loaded = s.LoadAccount(c.id);
            if (s.Failed()) {
                return false;
            }
            if (!loaded) {
                outcome = {result::NoAccount, 403, {}};
                return false;
            }
            // A missing key is refused in the same way as a wrong one, and the optional is tested
            // before it is dereferenced.
            if (!c.request.authKey || !SecretsEqual(*c.request.authKey, loaded->row.signKey)) {
                outcome = {result::BadAuthKey, 403, {}};
                return false;
            }
            // Built from the parsed number, unlike the key parameter in Dispatch: a date sent as
            // 0100 counts as 100 here.
            const std::string expected = AgentKey(std::to_string(c.date) + c.id, loaded->row.signKey);
            if (!c.request.agentKey || !SecretsEqual(*c.request.agentKey, expected)) {
                outcome = {result::BadAgentKey, 403, {}};
                return false;
            }
            // A copy, while `a` below refers to the loaded account itself. Making this a reference
            // too would leave NeedsSave with no difference to find.
            const Account before = *loaded;
            Account& a = *loaded;
            // Comes before the rule, so that handlers work on state already brought up to the
            // current moment.
            Normalize(a, economy_, c.now);
            switch (ctx.work) {
            // The list requests have no rule to run, but they still pass the key checks and
            // Normalize. Their prepared bodies are chosen after the write.
            case Work::AdList:
            case Work::ShopList:
            case Work::CastleList:
                break;
            case Work::AdView:
                outcome = AdView(c, s, a);
                break;
            case Work::UseItem:
                outcome = UseItem(c, s, a);
                break;
            case Work::HeadType:
                outcome = HeadType(c, s, a);
                break;
            case Work::BuyItem:
                outcome = BuyItem(c, s, a);
                break;
            case Work::Revive:
                outcome = Revive(c, s, a);
                break;
            case Work::DayGift:
                outcome = DayGift(c, s, a);
                break;
            case Work::Nick:
                outcome = Nick(c, s, a);
                break;
            case Work::CastleTouch:
                outcome = CastleTouch(c, s, a);
                break;
            case Work::CastleUpgrade:
                outcome = CastleUpgrade(c, s, a);
                break;
            case Work::GameLog:
                outcome = GameLog(c, s, a);
                break;
            case Work::Ticket:
                outcome = Ticket(c, s, a);
                break;
            case Work::Roulette:
                outcome = Roulette(c, s, a);
                break;
            // Dispatch answers these two itself, so they do not arrive here; naming them keeps the
            // switch complete.
            case Work::Config:
            case Work::MyInfo:
                break;
            }
            // A rule that refuses with status 200 and another result passes this test and goes on
            // to the save.
            if (outcome.status != 200 || s.Failed()) {
                return false;
            }
            // Refusals still keep what Normalize brought up to date.
            return !NeedsSave(a, before) || s.SaveAccount(a, before);
        },
        error);
    // Status 200 without success means that the store failed, not the rule.
    if (!ok && outcome.status == 200) {
        outcome = {result::ServerError, 500, {}};
    }
    if (outcome.status == 200) {
        // Reached only after the write has succeeded, so even a fixed table is not sent when
        // saving the account failed.
        switch (ctx.work) {
        case Work::AdList:
            return ServiceReply{200, adConfigBody_, result::Success, {}};
        case Work::ShopList:
            return ServiceReply{200, shopBody_, result::Success, {}};
        case Work::CastleList:
            return ServiceReply{200, simcityBody_, result::Success, {}};
        default:
            break;
        }
    }
    // Rules put their reply fields into c.reply, and Finish drops them unless the status is 200.
    // The store's error text is passed on only when the write did not succeed.
    return Finish(outcome, c.reply, ok ? std::string() : error);
}

} // namespace gameserver
