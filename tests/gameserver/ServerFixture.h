// A reference server on loopback with a hand-set clock, and a client that signs requests the way
// the game does.
#pragma once

#include "gameserver/Clock.h"
#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Store.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gameserver::test {

using nlohmann::json;
using QueryList = std::vector<std::pair<std::string, std::string>>;

// The client's agent key, written from the protocol independently of the server's code.
inline std::string ClientAgentKey(const std::string& requestKey, const std::string& signKey) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(requestKey.data(), requestKey.size(), md, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        for (char c : {hex[md[i] >> 4], hex[md[i] & 15]}) {
            const auto pos = signKey.find(c);
            if (pos != std::string::npos && pos < alphabet.size()) {
                out.push_back(alphabet[pos]);
            }
        }
    }
    return out;
}

inline std::string Encode(const std::string& v) {
    std::string out;
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

inline std::filesystem::path FreshDir(const std::string& name) {
    static std::atomic<int> serial{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("turrevane-gs-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline Economy AssetEconomy() {
    std::string error;
    auto e = LoadEconomy(std::filesystem::path(TURREVANE_ASSETS_DIR) / "economy.json", error);
    EXPECT_TRUE(e.has_value()) << error;
    return e ? *e : Economy{};
}

struct Reply {
    int status = 0;
    json body;
    std::string Result() const {
        return body.is_object() ? body.value("result", std::string("<none>")) : "<none>";
    }
};

// What the request carries besides its query; by default the account's own keys.
struct Sign {
    std::optional<std::string> authKey;  // header vyrauthkey; the account's sign key when unset
    std::optional<std::string> agentKey; // header vyragentkey; computed when unset
    std::optional<std::int64_t> date;    // the request date; the server clock's when unset
    std::optional<std::string> token;    // header tokean
    bool headers = true;
};

// Where a Player sends its requests: a port on loopback and the time its requests are dated with.
class Endpoint {
public:
    virtual ~Endpoint() = default;
    virtual int port() const = 0;
    virtual std::int64_t NowUtc() const = 0;

    Reply Raw(const std::string& target, const httplib::Headers& headers = {}) const {
        httplib::Client cli("127.0.0.1", port());
        cli.set_read_timeout(10, 0);
        auto res = cli.Get(target.c_str(), headers);
        Reply r;
        if (!res) {
            return r;
        }
        r.status = res->status;
        r.body = json::parse(res->body, nullptr, false);
        EXPECT_FALSE(r.body.is_discarded()) << "not JSON: " << res->body;
        return r;
    }
};

class Server final : public Endpoint {
public:
    // 2030-03-10 12:00:00 in a zone nine hours ahead of UTC.
    static constexpr std::int32_t Offset = 9 * 3600;

    explicit Server(const std::function<void(Economy&)>& tweak = {}, std::filesystem::path dir = {},
                    const std::function<void(HttpOptions&)>& transport = {})
        : dir_(dir.empty() ? FreshDir("srv") : std::move(dir)),
          clock_(std::make_shared<ManualClock>(UtcFromLocal(2030, 3, 10, 12, 0, 0, Offset), Offset)) {
        Economy e = AssetEconomy();
        // Runs in these tests end the moment they begin; tests of the minimum clear time set it.
        e.minClearSeconds = {0};
        if (tweak) {
            tweak(e);
        }
        std::string error;
        auto store = Store::Open(dir_ / "game.sqlite", SyncMode::Normal, error);
        EXPECT_TRUE(store) << error;
        service_ = std::make_shared<GameService>(std::move(e), std::move(store), clock_);
        HttpOptions o;
        o.port = 0;
        o.threads = 8;
        o.logRequests = false;
        if (transport) {
            transport(o);
        }
        http_ = std::make_unique<HttpServer>(service_, o, [](const std::string&) {});
        EXPECT_TRUE(http_->Start(error)) << error;
    }
    ~Server() {
        http_->Stop();
        http_.reset();
        service_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    ManualClock& clock() { return *clock_; }
    GameService& service() { return *service_; }
    HttpServer& http() { return *http_; }
    const Economy& economy() const { return service_->economy(); }
    int port() const override { return http_->Port(); }
    std::int64_t NowUtc() const override { return clock_->Now().utc; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<GameService> service_;
    std::unique_ptr<HttpServer> http_;
};

// One player's client: builds URLs in the client's parameter order and signs them.
class Player {
public:
    Player(const Endpoint& server, std::string id) : server_(server), id_(std::move(id)) {}

    const std::string& id() const { return id_; }
    const std::string& sign() const { return sign_; }

    // Signs in, creating the account on first contact.
    json MyInfo() {
        const std::int64_t date = server_.NowUtc();
        const std::string d = std::to_string(date);
        Reply r =
            server_.Raw("/myinfo?id=" + Encode(id_) + "&date=" + d + "&work=myinfo&key=" + d + Encode(id_));
        EXPECT_EQ(r.status, 200) << "my-info of " << id_;
        EXPECT_EQ(r.Result(), "SUCCESS");
        sign_ = r.body.value("sign", std::string());
        return r.body;
    }

    // Sends path with work (empty for none) and the added parameters; "key" in `params` becomes the
    // request key when its value is empty.
    Reply Get(const std::string& path, const std::string& work, const QueryList& params = {},
              const Sign& s = {}) {
        const std::int64_t date = s.date.value_or(server_.NowUtc());
        const std::string d = std::to_string(date);
        std::string target = "/" + path + "?id=" + Encode(id_) + "&date=" + d + "&";
        if (!work.empty()) {
            target += "work=" + work + "&";
        }
        for (const auto& [k, v] : params) {
            if (k == "key") {
                target += "key=" + (v.empty() ? d + Encode(id_) : Encode(v));
            } else {
                target += k + "=" + Encode(v) + "&";
            }
        }
        httplib::Headers h;
        if (s.headers) {
            h.emplace("Cache-Control", "max-age=0, no-cache, no-store");
            h.emplace("Pragma", "no-cache");
            h.emplace("vyragentkey", s.agentKey.value_or(ClientAgentKey(d + id_, sign_)));
            h.emplace("vyrauthkey", s.authKey.value_or(sign_));
            if (s.token) {
                h.emplace("tokean", *s.token);
            }
        }
        return server_.Raw(target, h);
    }

    // Shorthands for the requests most tests need.
    Reply UseBead() { return Get("ticket", "useitem", {{"val", "500"}}); }
    Reply GameLog(int stage, int complete, int gold, const std::string& token, int score = 0) {
        return Get("gamelog", "",
                   {{"stage", std::to_string(stage)},
                    {"levelcomplete", std::to_string(complete)},
                    {"addgold", std::to_string(gold)},
                    {"score", std::to_string(score)},
                    {"key", ""}},
                   Sign{.token = token});
    }
    // Plays and clears `stage`, reporting `gold`.
    Reply Clear(int stage, int gold) {
        Reply bead = UseBead();
        EXPECT_EQ(bead.Result(), "SUCCESS");
        return GameLog(stage, 1, gold, bead.body.value("token", std::string()));
    }
    Reply AdView(int type) { return Get("user_ad", "view", {{"type", std::to_string(type)}}); }
    Reply Buy(int idx, int count) {
        return Get("change_state", "buyitemEx",
                   {{"val", std::to_string(idx)}, {"count", std::to_string(count)}});
    }

    static int ItemCount(const json& body, int id) {
        for (const auto& it : body.value("my_items", json::array())) {
            if (it.value("item_id", -1) == id) {
                return it.value("count", 0);
            }
        }
        return 0;
    }

private:
    const Endpoint& server_;
    std::string id_;
    std::string sign_;
};

} // namespace gameserver::test
