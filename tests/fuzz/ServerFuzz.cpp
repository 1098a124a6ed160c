// Fuzz entries of the reference server: raw HTTP requests sent to it on loopback, and the economy
// file it loads at start.
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzTargets.h"
#include "gameserver/Clock.h"
#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Signing.h"
#include "gameserver/Store.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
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
// How long the server may take to answer one request before the harness calls it hung.
constexpr int kAnswerSeconds = 8;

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

// Percent-decodes a query word, '+' as a space, as HTTP servers read queries.
std::string Decode(std::string_view word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : -1;
        };
        if (word[i] == '%' && i + 2 < word.size() && hex(word[i + 1]) >= 0 && hex(word[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(word[i + 1]) * 16 + hex(word[i + 2])));
            i += 2;
        } else {
            out.push_back(word[i] == '+' ? ' ' : word[i]);
        }
    }
    return out;
}

// The decoded query parameters of a raw request, so the harness knows whose keys to fill in.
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
    std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    while (!query.empty()) {
        const std::string_view pair = query.substr(0, query.find('&'));
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        const size_t eq = pair.find('=');
        params.emplace(Decode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1)));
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
        std::signal(SIGPIPE, SIG_IGN); // a connection the server has closed must not end the process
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
        options.port = 0;
        options.threads = 2;
        options.logRequests = true; // the log line quotes request text
        http_ = std::make_unique<gameserver::HttpServer>(service_, options, [](const std::string& line) {
            if (Tracing()) {
                std::fprintf(stderr, "  log: %s\n", line.c_str());
            }
        });
        if (!http_->Start(error)) {
            Fault("cannot start the server on loopback: " + error, {}, {});
        }
    }
    ~ServerRun() {
        http_->Stop();
        sqlite3_close(admin_);
    }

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
        const std::string response = Exchange(request);
        if (Tracing()) {
            const size_t head = response.find("\r\n\r\n");
            const std::string_view shown = head == std::string::npos
                                               ? std::string_view(response)
                                               : std::string_view(response).substr(head + 4);
            std::fprintf(stderr, "%s\n  -> %.*s\n", request.substr(0, request.find("\r\n")).c_str(),
                         static_cast<int>(std::min<size_t>(shown.size(), 300)), shown.data());
        }
        Check(request, response);
    }

    // Sends the bytes on a new loopback connection and reads the reply. A whole GET or HEAD with a
    // plain request line and no body is answered on the open connection, as a client waits; any
    // other request ends the sending side, so the server sees it stop there rather than waiting.
    std::string Exchange(std::string_view request) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(http_->Port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval limit{kAnswerSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Closed with a reset, so thousands of connections a second leave no ports in TIME_WAIT.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        if (fd < 0 || !Connect(fd, addr)) {
            Fault(std::string("cannot connect to the server on loopback: ") + std::strerror(errno), request,
                  {});
        }
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break; // the server may close early on a request it refuses
            }
            sent += static_cast<size_t>(n);
        }
        const bool whole = request.size() >= 4 && request.substr(request.size() - 4) == "\r\n\r\n";
        const bool ended = !whole || !PlainRequestLine(request) || HasField(request, "content-length") ||
                           HasField(request, "transfer-encoding");
        if (ended) {
            ::shutdown(fd, SHUT_WR);
        }
        std::string response;
        char buffer[4096];
        const bool headOnly = request.rfind("HEAD ", 0) == 0;
        while (!Complete(response, headOnly)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) {
                continue; // libFuzzer's timer signal
            }
            if (n < 0 && errno == ECONNRESET) {
                // A server that closes with request bytes unread resets the connection, and the reset
                // drops what it had sent and this side had not read yet: nothing to judge.
                response.clear();
                break;
            }
            if (n == 0) {
                break;
            }
            if (n < 0) {
                ::close(fd);
                Fault("the server did not answer or close within " + std::to_string(kAnswerSeconds) + " s",
                      request, response);
            }
            response.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        if (!Complete(response, headOnly)) {
            if (ended) {
                return {}; // the server may stop writing to a client that has stopped sending
            }
            if (!response.empty()) {
                Fault("the reply was cut short", request, response);
            }
        }
        return response;
    }

    // "GET|HEAD <target> HTTP/1.x": a line a parser can finish without more bytes. After a line it
    // cannot judge yet (an empty or short version), a server rightly waits for more until its
    // request deadline.
    static bool PlainRequestLine(std::string_view request) {
        const std::string_view line = request.substr(0, request.find("\r\n"));
        const bool method = line.rfind("GET ", 0) == 0 || line.rfind("HEAD ", 0) == 0;
        const size_t space = line.rfind(' ');
        const std::string_view version = space == std::string_view::npos ? line : line.substr(space + 1);
        return method && (version == "HTTP/1.1" || version == "HTTP/1.0") && line.find(' ') != space;
    }

    // Connects, carrying on when a signal (libFuzzer's timer) interrupts the call.
    static bool Connect(int fd, const sockaddr_in& addr) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            return true;
        }
        if (errno != EINTR && errno != EINPROGRESS) {
            return false;
        }
        pollfd wait{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&wait, 1, kAnswerSeconds * 1000);
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t size = sizeof error;
        if (ready <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            errno = ready <= 0 ? ETIMEDOUT : error;
            return false;
        }
        return true;
    }

    // Whether the header block names the field (any case).
    static bool HasField(std::string_view message, std::string_view name) {
        std::string head(message.substr(0, message.find("\r\n\r\n")));
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return head.find("\n" + std::string(name) + ":") != std::string::npos;
    }

    // Whether a final reply has arrived whole: its header block and the body its Content-Length gives
    // (none for HEAD).
    static bool Complete(std::string_view response, bool headOnly) {
        while (response.rfind("HTTP/1.1 1", 0) == 0 && response.find("\r\n\r\n") != std::string_view::npos) {
            response.remove_prefix(response.find("\r\n\r\n") + 4);
        }
        const size_t head = response.find("\r\n\r\n");
        if (head == std::string_view::npos) {
            return false;
        }
        if (headOnly) {
            return true;
        }
        std::string lower(response.substr(0, head));
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        const size_t field = lower.find("\ncontent-length:");
        if (field == std::string::npos) {
            return false; // read on until the server closes
        }
        const size_t length = std::strtoul(lower.c_str() + field + 16, nullptr, 10);
        return response.size() - head - 4 >= length;
    }

    // Every reply is an HTTP response, never a server failure, with a JSON object that says its
    // result; a reply that reports an account never shows it below zero.
    void Check(std::string_view request, std::string_view response) {
        if (response.empty()) {
            return; // the connection ended before the request did (a body never sent): no reply is due
        }
        while (response.rfind("HTTP/1.1 1", 0) == 0 && response.find("\r\n\r\n") != std::string_view::npos) {
            response.remove_prefix(response.find("\r\n\r\n") + 4); // an interim 1xx reply
        }
        if (response.rfind("HTTP/1.1 ", 0) != 0) {
            Fault("not an HTTP response", request, response);
        }
        const size_t head = response.find("\r\n\r\n");
        if (head == std::string_view::npos) {
            Fault("response without an end of headers", request, response);
        }
        if (response.size() > 9 && response[9] == '5') {
            Fault("the server failed the request", request, response);
        }
        std::string_view body = response.substr(head + 4);
        // A pipelined request's own reply may follow in the same read: judge the first reply by
        // the length it declares.
        std::string lower(response.substr(0, head));
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (const size_t field = lower.find("\ncontent-length:"); field != std::string::npos) {
            body = body.substr(0, std::strtoul(lower.c_str() + field + 16, nullptr, 10));
        }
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
    r += "+40\r\n\r\n"; // a clear takes its time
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
