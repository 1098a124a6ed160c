// Fuzz entries of the reference server: raw HTTP requests, and the economy file it loads at start.
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"
#include "gameserver/Clock.h"
#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Signing.h"
#include "gameserver/Store.h"

#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace tv::fuzz {

namespace {

using nlohmann::json;

// The server's clock at the start of every input: 2026-12-15 10:00:00 UTC, in a zone of UTC+9.
constexpr std::int64_t kStartUtc = 1797328800;
constexpr std::int32_t kOffset = 9 * 3600;
// Bounds that keep one input quick.
constexpr int kMaxRequests = 24;
constexpr std::int64_t kMaxAdvance = 40 * 86400;

[[noreturn]] void Fault(const std::string& what, std::string_view request, std::string_view response) {
    std::fprintf(stderr, "fuzz fault: %s\n--- request\n%.*s\n--- response\n%.*s\n", what.c_str(),
                 static_cast<int>(request.size()), request.data(), static_cast<int>(response.size()),
                 response.data());
    std::abort();
}

// TURREVANE_FUZZ_TRACE=1 prints each request line and its reply, to see what an input does.
bool Tracing() {
    static const bool on = std::getenv("TURREVANE_FUZZ_TRACE") != nullptr;
    return on;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// The decoded query parameters of a raw request, read the way the HTTP layer reads them.
gameserver::Params QueryOf(std::string_view request) {
    gameserver::Params params;
    const std::string_view line = request.substr(0, request.find("\r\n"));
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return params;
    }
    std::string_view target = line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    const size_t q = target.find('?');
    if (q != std::string_view::npos) {
        httplib::detail::parse_query_text(std::string(target.substr(q + 1)), params);
    }
    return params;
}

std::string First(const gameserver::Params& params, const char* name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// A reference server over a scratch database, the given economy and a clock that stands still.
class ServerRun {
public:
    ServerRun(const gameserver::Economy& economy, const char* dbName)
        : economy_(economy), db_(Scratch::Path(dbName)),
          clock_(std::make_shared<gameserver::ManualClock>(kStartUtc, kOffset)) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            std::filesystem::remove(db_.string() + suffix, ec);
        }
        std::string error;
        auto store = gameserver::Store::Open(db_, gameserver::SyncMode::Normal, error);
        if (!store) {
            Fault("cannot open the scratch database: " + error, {}, {});
        }
        service_ = std::make_shared<gameserver::GameService>(economy, std::move(store), clock_);
        gameserver::HttpOptions options;
        options.logRequests = true; // the log line quotes request text
        http_ = std::make_unique<gameserver::HttpServer>(service_, options, [](const std::string&) {});
    }
    ~ServerRun() { sqlite3_close(admin_); }

    // Back to the state of a new server: no rows in any table, the clock at its start.
    void Reset() {
        if (admin_ == nullptr && sqlite3_open(db_.c_str(), &admin_) != SQLITE_OK) {
            Fault("cannot open the scratch database to empty it", {}, {});
        }
        std::vector<std::string> tables;
        sqlite3_exec(
            admin_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'schema_version'",
            [](void* out, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(values[0]);
                return 0;
            },
            &tables, nullptr);
        for (const std::string& table : tables) {
            if (sqlite3_exec(admin_, ("DELETE FROM \"" + table + "\"").c_str(), nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
                Fault("cannot empty the table " + table + ": " + sqlite3_errmsg(admin_), {}, {});
            }
        }
        clock_->Set(kStartUtc);
        signs_.clear();
        token_.clear();
        slot_ = 0;
    }

    void Serve(std::string_view input) {
        int served = 0;
        size_t at = 0;
        while (at < input.size() && served < kMaxRequests) {
            size_t end = input.find("\r\n\r\n", at);
            end = end == std::string_view::npos ? input.size() : end + 4;
            std::string_view chunk = input.substr(at, end - at);
            at = end;
            if (!chunk.empty() && chunk.front() == '+') {
                Advance(chunk.substr(1));
                continue;
            }
            ++served;
            One(std::string(chunk));
        }
    }

private:
    void Advance(std::string_view digits) {
        std::int64_t seconds = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') {
                break;
            }
            seconds = std::min(kMaxAdvance, seconds * 10 + (ch - '0'));
        }
        clock_->Advance(seconds);
    }

    void One(std::string request) {
        ReplaceAll(request, "$DATE", std::to_string(clock_->Now().utc));
        if (request.find('$') != std::string::npos) {
            const gameserver::Params params = QueryOf(request);
            const std::string id = First(params, "id");
            const auto sign = signs_.find(id);
            const std::string signKey = sign == signs_.end() ? std::string() : sign->second;
            ReplaceAll(request, "$SIGN", signKey);
            ReplaceAll(request, "$AGENT", gameserver::AgentKey(First(params, "date") + id, signKey));
            ReplaceAll(request, "$TOKEN", token_);
            ReplaceAll(request, "$SLOT", std::to_string(slot_));
        }
        const std::string response = http_->HandleRaw(request);
        if (Tracing()) {
            const std::string_view body = std::string_view(response).substr(response.find("\r\n\r\n") + 4);
            std::fprintf(stderr, "%s\n  -> %.*s\n", request.substr(0, request.find("\r\n")).c_str(),
                         static_cast<int>(std::min<size_t>(body.size(), 300)), body.data());
        }
        Check(request, response);
    }

    // Every reply is an HTTP response with a JSON object that says its result; a reply that reports
    // an account never shows it below zero.
    void Check(std::string_view request, std::string_view response) {
        if (response.rfind("HTTP/1.1 ", 0) != 0) {
            Fault("not an HTTP response", request, response);
        }
        const size_t head = response.find("\r\n\r\n");
        if (head == std::string_view::npos) {
            Fault("response without an end of headers", request, response);
        }
        const std::string_view body = response.substr(head + 4);
        if (request.rfind("HEAD ", 0) == 0) {
            return;
        }
        const json reply = json::parse(body, nullptr, false);
        if (reply.is_discarded() || !reply.is_object() || !reply.contains("result") ||
            !reply["result"].is_string()) {
            Fault("reply body is not a JSON object with a result", request, response);
        }
        for (const char* key : {"gold", "count", "level", "best_score"}) {
            if (reply.contains(key) && reply[key].is_number() && reply[key].get<double>() < 0) {
                Fault(std::string("reply shows a negative ") + key, request, response);
            }
        }
        Harvest(request, reply);
    }

    void Harvest(std::string_view request, const json& reply) {
        if (reply.contains("sign") && reply["sign"].is_string()) {
            signs_[First(QueryOf(request), "id")] = reply["sign"].get<std::string>();
        }
        if (reply.contains("token") && reply["token"].is_string()) {
            token_ = reply["token"].get<std::string>();
        }
        if (reply.contains("lucky_wheel") && reply["lucky_wheel"].is_number_integer()) {
            const int position = reply["lucky_wheel"].get<int>();
            for (const auto& segment : economy_.wheel) {
                if (segment.position == position) {
                    slot_ = segment.idx;
                }
            }
        }
    }

    const gameserver::Economy& economy_;
    std::filesystem::path db_;
    sqlite3* admin_ = nullptr;
    std::shared_ptr<gameserver::ManualClock> clock_;
    std::shared_ptr<gameserver::GameService> service_;
    std::unique_ptr<gameserver::HttpServer> http_;
    std::map<std::string, std::string> signs_;
    std::string token_;
    int slot_ = 0;
};

const gameserver::Economy& ShippedEconomy() {
    static const gameserver::Economy economy = [] {
        std::string error;
        auto loaded =
            gameserver::LoadEconomy(std::filesystem::path(TURREVANE_ASSETS_DIR) / "economy.json", error);
        if (!loaded) {
            Fault("the shipped economy does not load: " + error, {}, {});
        }
        return *loaded;
    }();
    return economy;
}

// What a player does in a first session, the way the game asks for it.
std::string EconomyRound() {
    const std::string q = "id=fz&date=$DATE&";
    const std::string signed_ = " HTTP/1.1\r\nvyrauthkey: $SIGN\r\nvyragentkey: $AGENT\r\n";
    std::string r;
    auto get = [&](const std::string& path, const std::string& rest, const std::string& extra = {}) {
        r += "GET /" + path + "?" + q + rest + signed_ + extra + "\r\n";
    };
    r += "GET /game_config?" + q + " HTTP/1.1\r\n\r\n";
    get("myinfo", "work=myinfo&key=$DATEfz");
    get("user_ad", "work=list&");
    get("shop_item", "");
    get("simcity", "work=list&");
    get("ticket", "work=useitem&val=500&");
    get("gamelog", "stage=0&levelcomplete=1&addgold=999&score=120", "tokean: $TOKEN\r\n");
    get("user_ad", "work=view&type=81&");
    get("gamelog", "stage=0&levelcomplete=2&addgold=999&score=120", "tokean: $TOKEN\r\n");
    get("change_state", "work=useitem&val=51&");
    get("luckywheel", "work=roulette&val=$SLOT&", "tokean: $TOKEN\r\n");
    get("change_state", "work=daygift&");
    get("change_state", "work=buyitemEx&val=301&count=2&");
    get("change_state", "work=revive&val=1&");
    get("simcity", "work=touch&type=1&");
    get("simcity", "work=upgrade&type=1&");
    get("user_ad", "work=view&type=85&");
    r += "+90000\r\n\r\n";
    get("myinfo", "work=myinfo&key=$DATEfz");
    get("ticket", "work=useitem&");
    get("change_state", "work=daygift&");
    return r;
}

} // namespace

int ServerRequestsOneInput(const uint8_t* data, size_t size) {
    // One server for the whole process; emptying its tables is much quicker than building another.
    static ServerRun run(ShippedEconomy(), "server.sqlite");
    run.Reset();
    run.Serve(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

int EconomyOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<gameserver::Economy> economy =
        gameserver::ParseEconomy(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!economy) {
        if (error.empty()) {
            Fault("an economy file was refused without a reason", {}, {});
        }
        return 0;
    }
    static const std::string round = EconomyRound();
    ServerRun run(*economy, "economy.sqlite");
    run.Serve(round);
    return 0;
}

} // namespace tv::fuzz
