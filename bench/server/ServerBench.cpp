// Loopback load on the reference server beside a bare Boost.Beast handler in the same run.
// Each benchmark sends a fixed number of requests over a fixed number of keep-alive connections
// and reports requests per second and the median and 99th-percentile latency.
#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Signing.h"
#include "gameserver/Store.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace gameserver;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Passed to the game server as its thread count. It is larger than the 32 connections of the
// biggest run registered below.
constexpr int PoolThreads = 64;

// Request dates come from the same clock type that the game service is given, so the two agree on
// the time.
std::int64_t NowUtc() {
    return SystemClock().Now().utc;
}

// A bare Boost.Beast server answering a fixed body: asynchronous sessions spread over one
// single-threaded I/O context per thread, as many as the game server runs, and no worker hand-off.
// It is what the transport library gives without any of the game server's work.
class BareServer {
public:
    // The order matters: the contexts exist before the acceptor that runs on the first of them,
    // and the first Accept is queued before a thread runs, so next_ is not yet shared when it is
    // first used.
    BareServer() {
        // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into
        // one context and caps large machines at 16.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
        for (unsigned i = 0; i < n; ++i) {
            contexts_.push_back(std::make_unique<asio::io_context>(1));
            // The work guard keeps run() from returning while its context has no connection to
            // serve.
            guards_.push_back(asio::make_work_guard(*contexts_.back()));
        }
        acceptor_.emplace(*contexts_.front(),
                          asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        acceptor_->listen(asio::socket_base::max_listen_connections);
        // The endpoint asked for port 0, so the system picked a free one; it has to be read back
        // for the clients.
        port_ = acceptor_->local_endpoint().port();
        Accept();
        for (auto& c : contexts_) {
            // The lambda holds a reference to the vector's element, so contexts_ must not grow or
            // shrink once threads are running.
            threads_.emplace_back([&c] { c->run(); });
        }
    }
    // Stops every loop and joins its thread before anything is torn down. The acceptor and the
    // guards refer to the contexts, so they go before contexts_ is cleared.
    ~BareServer() {
        for (auto& c : contexts_) {
            c->stop();
        }
        for (auto& t : threads_) {
            t.join();
        }
        acceptor_.reset();
        guards_.clear();
        contexts_.clear();
    }
    int port() const { return port_; }

private:
    // One connection, kept alive by the shared pointer its pending handler captures. When a read
    // or write fails, no new operation is queued, the last pointer goes and the socket closes with
    // it.
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(asio::ip::tcp::socket s) : stream(std::move(s)) {}
        beast::tcp_stream stream;
        // Kept across requests, because a read can take in bytes that belong to the next one.
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::response<http::string_body> res;
        void Read() {
            // Empties the message so that header fields of the previous request do not stay in it.
            req = {};
            http::async_read(
                stream, buffer, req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec) {
                        return;
                    }
                    // 11 is Beast's notation for HTTP/1.1. The response is a member because
                    // async_write needs it to stay alive until the write completes.
                    self->res = http::response<http::string_body>(http::status::ok, 11);
                    self->res.set(http::field::content_type, "application/json");
                    self->res.keep_alive(self->req.keep_alive());
                    self->res.body() = R"({"result":"SUCCESS","gold":500,"level":0})";
                    // Fills in Content-Length from the body, so it must come after the body is
                    // set; a keep-alive client needs it to find the end of the response.
                    self->res.prepare_payload();
                    http::async_write(self->stream, self->res, [self](beast::error_code ec2, std::size_t) {
                        if (!ec2) {
                            self->Read();
                        }
                    });
                });
        }
    };
    // Hands each new socket to the next context in turn: with 4 contexts, connections 0 to 4 land
    // on contexts 0, 1, 2, 3 and 0. The handler itself runs on the acceptor's context, so after
    // start-up one thread advances next_.
    void Accept() {
        acceptor_->async_accept(*contexts_[next_++ % contexts_.size()],
                                [this](beast::error_code ec, asio::ip::tcp::socket s) {
                                    if (!ec) {
                                        // Turns off Nagle's algorithm, which could hold back small
                                        // responses and distort the latency.
                                        s.set_option(asio::ip::tcp::no_delay(true));
                                        std::make_shared<Session>(std::move(s))->Read();
                                    }
                                    // Queued again after an error too, so one failed accept does
                                    // not end the listening.
                                    Accept();
                                });
    }

    std::vector<std::unique_ptr<asio::io_context>> contexts_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
    std::optional<asio::ip::tcp::acceptor> acceptor_;
    std::vector<std::thread> threads_;
    std::size_t next_ = 0;
    int port_ = 0;
};

// The game server on a fresh database with one signed-in account per connection.
class GameServer {
public:
    explicit GameServer(int accounts) {
        // The process id keeps benchmark processes running at the same time out of each other's
        // directory; whatever is left under that name is removed first, so accounts start from
        // nothing.
        dir_ = std::filesystem::temp_directory_path() / ("turrevane-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string error;
        auto economy = LoadEconomy(std::filesystem::path(TURREVANE_ASSETS_DIR) / "economy.json", error);
        auto store = Store::Open(dir_ / "bench.sqlite", SyncMode::Full, error);
        if (!economy || !store) {
            std::fprintf(stderr, "bench set-up failed: %s\n", error.c_str());
            std::abort();
        }
        // Takes over the economy and the store, so neither local may be used after this.
        service_ = std::make_shared<GameService>(std::move(*economy), std::move(store),
                                                 std::make_shared<SystemClock>());
        HttpOptions o;
        // Port 0 asks for a free port; the real one is read through Port() after Start.
        o.port = 0;
        o.threads = PoolThreads;
        o.logRequests = false;
        http_ = std::make_unique<HttpServer>(service_, o, [](const std::string&) {});
        if (!http_->Start(error)) {
            std::fprintf(stderr, "bench server failed: %s\n", error.c_str());
            std::abort();
        }
        httplib::Client cli("127.0.0.1", http_->Port());
        // Signs in one account per connection and keeps the sign from each reply. Position i in
        // signs_ belongs to the account "bench" plus i, and the request lambdas below build their
        // ids by the same rule.
        for (int i = 0; i < accounts; ++i) {
            const std::string id = "bench" + std::to_string(i);
            const std::string d = std::to_string(NowUtc());
            auto res = cli.Get(("/myinfo?id=" + id + "&date=" + d + "&work=myinfo&key=" + d + id).c_str());
            signs_.push_back(nlohmann::json::parse(res->body)["sign"].get<std::string>());
        }
    }
    // The server stops before the service it calls is released, and the directory goes last
    // because the store's database is inside it.
    ~GameServer() {
        http_->Stop();
        http_.reset();
        service_.reset();
        std::filesystem::remove_all(dir_);
    }
    int port() const { return http_->Port(); }
    // The index must be below the account count given to the constructor; it is not checked.
    const std::string& sign(int i) const { return signs_[static_cast<std::size_t>(i)]; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<GameService> service_;
    std::unique_ptr<HttpServer> http_;
    std::vector<std::string> signs_;
};

// One request of connection `c`: its target and headers.
using MakeRequest = std::function<std::pair<std::string, httplib::Headers>(int c)>;

// Sends `perConnection` requests on each of `connections` keep-alive connections at once.
void Load(benchmark::State& state, int port, int perConnection, const MakeRequest& make) {
    const int connections = static_cast<int>(state.range(0));
    // One list per connection, sized up front, so each thread appends to its own list without a
    // lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::atomic<int> failures{0};
    double seconds = 0;
    for (auto _ : state) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c) {
            // The index is captured by value because the loop goes on changing it; the rest is
            // shared by reference and outlives the threads, which are joined below.
            threads.emplace_back([&, c] {
                httplib::Client cli("127.0.0.1", port);
                cli.set_keep_alive(true);
                cli.set_tcp_nodelay(true);
                auto& lat = latencies[static_cast<std::size_t>(c)];
                lat.reserve(static_cast<std::size_t>(perConnection));
                // Connect before the clock starts; the run measures requests, not handshakes.
                auto [warmTarget, warmHeaders] = make(c);
                cli.Get(warmTarget.c_str(), warmHeaders);
                ++ready;
                // Holds the thread until all connections are warm, so that they start sending
                // together.
                while (!go) {
                    std::this_thread::yield();
                }
                for (int i = 0; i < perConnection; ++i) {
                    // Built before t0, so making the target, and signing it where needed, stays
                    // out of the latency. It does count towards the run's total time.
                    auto [target, headers] = make(c);
                    const auto t0 = Clock::now();
                    auto res = cli.Get(target.c_str(), headers);
                    const auto t1 = Clock::now();
                    // The null check comes first because a failed connection gives no response to
                    // look into. A failed request still adds its latency and counts in rps, so
                    // read both beside the "failed" counter.
                    if (!res || res->status != 200 || res->body.find("\"SUCCESS\"") == std::string::npos) {
                        ++failures;
                    }
                    lat.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
            });
        }
        while (ready < connections) {
            std::this_thread::yield();
        }
        const auto start = Clock::now();
        go = true;
        for (auto& t : threads) {
            t.join();
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    std::vector<double> all;
    for (auto& l : latencies) {
        all.insert(all.end(), l.begin(), l.end());
    }
    std::sort(all.begin(), all.end());
    // Picks the sorted sample at the rounded-down position: of 100 samples, p50 is index 49 (0.50
    // x 99 = 49.5) and p99 is index 98 (98.01).
    auto pct = [&](double p) {
        return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))];
    };
    // For example, 8 connections with 2000 requests each in 2 seconds give 16000 / 2 = 8000.
    state.counters["rps"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["failed"] = failures.load();
}

// The key is made from the date followed by the id, so the caller must pass the same two strings
// it puts in the query.
httplib::Headers Signed(const GameServer& g, int c, const std::string& id, const std::string& d) {
    return {{"vyrauthkey", g.sign(c)}, {"vyragentkey", AgentKey(d + id, g.sign(c))}};
}

void BM_BareHandler(benchmark::State& state) {
    // Static, so the runs with 1, 8 and 32 connections share one server; it keeps no state per
    // account that would need a fresh start.
    static BareServer bare;
    Load(state, bare.port(), 2000,
         [](int) { return std::make_pair(std::string("/bare"), httplib::Headers{}); });
}

void BM_MyInfo(benchmark::State& state) {
    // As many accounts as connections, so no two connections work on the same account.
    GameServer game(static_cast<int>(state.range(0)));
    Load(state, game.port(), 2000, [](int c) {
        const std::string id = "bench" + std::to_string(c);
        const std::string d = std::to_string(NowUtc());
        return std::make_pair("/myinfo?id=" + id + "&date=" + d + "&work=myinfo&key=" + d + id,
                              httplib::Headers{});
    });
}

// A bead use: a write transaction that updates the account and inserts a game token.
void BM_WriteBeadUse(benchmark::State& state) {
    GameServer game(static_cast<int>(state.range(0)));
    // Load calls this from all its threads at once, so it may only read from game. The warm-up
    // goes through it too, which makes 101 bead uses for each account.
    Load(state, game.port(), 100, [&game](int c) {
        const std::string id = "bench" + std::to_string(c);
        const std::string d = std::to_string(NowUtc());
        return std::make_pair("/ticket?id=" + id + "&date=" + d + "&work=useitem&val=500&",
                              Signed(game, c, id, d));
    });
}

BENCHMARK(BM_BareHandler)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyInfo)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Manual time takes the seconds Load measured, which leaves out database set-up and sign-in. Load
// divides all samples by the seconds of the last pass, so its rps relies on the single iteration
// set here.
BENCHMARK(BM_WriteBeadUse)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
