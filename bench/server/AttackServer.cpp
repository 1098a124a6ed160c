// attack_server: honest load and hostile clients against a turrevane-server on loopback, each phase
// bounded in connections and seconds. scripts/attack starts the servers and runs this.
//
//   attack_server --port N --pid PID [--db FILE] PHASE...
//
// Phases: baseline, slow64, slow256, idle3000, headers, wal, sync. Each prints one line of figures.
#include "gameserver/Signing.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int g_port = 0;
int g_pid = 0;
std::string g_db;

std::int64_t NowUtc() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Resident and peak memory of the server process, in kB.
std::pair<long, long> ServerMemory() {
    std::ifstream in("/proc/" + std::to_string(g_pid) + "/status");
    std::string line;
    long rss = 0;
    long hwm = 0;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            rss = std::atol(line.c_str() + 6);
        } else if (line.rfind("VmHWM:", 0) == 0) {
            hwm = std::atol(line.c_str() + 6);
        }
    }
    return {rss, hwm};
}

int Connect(const std::string& from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(g_port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loopback source addresses beyond the honest clients' 127.0.0.1.
std::string AttackerAddress(int i) {
    return "127.0.1." + std::to_string(1 + i % 250);
}

struct Account {
    std::string id;
    std::string sign;
};

std::vector<Account> SignIn(int n, const std::string& prefix) {
    std::vector<Account> out;
    httplib::Client cli("127.0.0.1", g_port);
    for (int i = 0; i < n; ++i) {
        const std::string id = prefix + std::to_string(i);
        const std::string d = std::to_string(NowUtc());
        auto res = cli.Get(("/myinfo?id=" + id + "&date=" + d + "&work=myinfo&key=" + d + id).c_str());
        if (!res || res->status != 200) {
            std::fprintf(stderr, "attack: sign-in of %s failed\n", id.c_str());
            std::exit(1);
        }
        out.push_back({id, nlohmann::json::parse(res->body)["sign"].get<std::string>()});
    }
    return out;
}

struct LoadResult {
    double rps = 0;
    long ok = 0;
    long failed = 0;
    double maxGapMs = 0; // longest wait for any one reply
};

// Honest clients: `connections` keep-alive connections sending my-info (or bead use) for `seconds`,
// or until `maxRequests` have gone out.
LoadResult Honest(const std::vector<Account>& accounts, bool write, double seconds, long maxRequests = 0) {
    std::atomic<long> ok{0};
    std::atomic<long> failed{0};
    std::atomic<long> sent{0};
    std::mutex gapMutex;
    double maxGap = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (const Account& a : accounts) {
        threads.emplace_back([&, a] {
            httplib::Client cli("127.0.0.1", g_port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_read_timeout(30, 0);
            double worst = 0;
            while (Clock::now() < end && (maxRequests == 0 || sent.fetch_add(1) < maxRequests)) {
                const std::string d = std::to_string(NowUtc());
                const auto t0 = Clock::now();
                auto res =
                    write
                        ? cli.Get(("/ticket?id=" + a.id + "&date=" + d + "&work=useitem&val=500&").c_str(),
                                  {{"vyrauthkey", a.sign},
                                   {"vyragentkey", gameserver::AgentKey(d + a.id, a.sign)}})
                        : cli.Get(
                              ("/myinfo?id=" + a.id + "&date=" + d + "&work=myinfo&key=" + d + a.id).c_str());
                worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (res && res->status == 200 && res->body.find("\"SUCCESS\"") != std::string::npos) {
                    ++ok;
                } else {
                    ++failed;
                }
            }
            std::lock_guard lock(gapMutex);
            maxGap = std::max(maxGap, worst);
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(ok) / took, ok, failed, maxGap};
}

void Print(const char* phase, const LoadResult& r, const std::string& extra = {}) {
    const auto [rss, hwm] = ServerMemory();
    std::printf(
        "%-10s rps=%.0f ok=%ld failed=%ld max_wait_ms=%.0f server_rss_mb=%.1f server_peak_mb=%.1f%s\n", phase,
        r.rps, r.ok, r.failed, r.maxGapMs, rss / 1024.0, hwm / 1024.0, extra.c_str());
    std::fflush(stdout);
}

// `n` connections that each send a request a byte a second and never finish it; each reconnects
// when the server closes it. Runs until `stop`.
void Slow(int n, std::atomic<bool>& stop, std::atomic<long>& closedByServer) {
    std::vector<std::thread> threads;
    const int perThread = 32;
    for (int t = 0; t * perThread < n; ++t) {
        threads.emplace_back([&, t] {
            const int first = t * perThread;
            const int count = std::min(perThread, n - first);
            std::vector<int> fds(static_cast<std::size_t>(count), -1);
            const std::string request = "GET /myinfo?id=slowloris&date=0&work=myinfo HTTP/1.1\r\nHost: x\r\n";
            std::vector<std::size_t> at(static_cast<std::size_t>(count), 0);
            while (!stop) {
                for (int i = 0; i < count; ++i) {
                    auto& fd = fds[static_cast<std::size_t>(i)];
                    if (fd < 0) {
                        fd = Connect(AttackerAddress(first + i));
                        at[static_cast<std::size_t>(i)] = 0;
                        continue;
                    }
                    auto& pos = at[static_cast<std::size_t>(i)];
                    const char ch = pos < request.size() ? request[pos] : 'X';
                    ++pos;
                    if (::send(fd, &ch, 1, MSG_NOSIGNAL) != 1) {
                        ::close(fd);
                        fd = -1;
                        ++closedByServer;
                    }
                }
                for (int k = 0; k < 10 && !stop; ++k) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            for (int fd : fds) {
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
}

void SlowPhase(const char* name, int n, const std::vector<Account>& accounts) {
    std::atomic<bool> stop{false};
    std::atomic<long> closed{0};
    std::thread attack([&] { Slow(n, stop, closed); });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // let the connections open
    const LoadResult read = Honest(accounts, false, 4);
    const LoadResult write = Honest(accounts, true, 3);
    // Keep dribbling past the request deadline to see the server close them.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    stop = true;
    attack.join();
    Print(name, read, " (my-info)");
    Print(name, write, " (bead use) slow_closed_by_server=" + std::to_string(closed.load()));
}

void IdlePhase(const std::vector<Account>& accounts) {
    std::vector<int> fds;
    for (int i = 0; i < 3000; ++i) {
        const int fd = Connect(AttackerAddress(i));
        if (fd >= 0) {
            fds.push_back(fd);
        }
    }
    const LoadResult read = Honest(accounts, false, 4);
    int stillOpen = 0;
    for (int fd : fds) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++stillOpen;
        }
        ::close(fd);
    }
    Print("idle3000", read,
          " opened=" + std::to_string(fds.size()) + " still_open_after=" + std::to_string(stillOpen));
}

void HeaderPhase() {
    // One connection at a time sends header lines without end for ten seconds, reconnecting when cut off.
    const auto end = Clock::now() + std::chrono::seconds(10);
    long sentBytes = 0;
    long cutOff = 0;
    std::string chunk;
    for (int i = 0; i < 200; ++i) {
        chunk += "X-Flood-" + std::to_string(i) + ": abcdefghijklmnopqrstuvwxyz\r\n";
    }
    long peak = 0;
    while (Clock::now() < end) {
        const int fd = Connect("127.0.0.1");
        if (fd < 0) {
            break;
        }
        const std::string start = "GET /myinfo?id=flood HTTP/1.1\r\nHost: x\r\n";
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        while (Clock::now() < end) {
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                ++cutOff;
                break;
            }
            sentBytes += n;
        }
        ::close(fd);
        peak = std::max(peak, ServerMemory().second);
    }
    const auto [rss, hwm] = ServerMemory();
    std::printf("headers    sent_mb=%.1f connections_cut_off=%ld server_rss_mb=%.1f server_peak_mb=%.1f\n",
                sentBytes / 1048576.0, cutOff, rss / 1024.0, std::max(peak, hwm) / 1024.0);
    std::fflush(stdout);
}

void WalPhase(const std::vector<Account>& accounts) {
    std::atomic<bool> stop{false};
    std::atomic<long> maxWal{0};
    std::thread watch([&] {
        while (!stop) {
            std::error_code ec;
            const auto size = static_cast<long>(std::filesystem::file_size(g_db + "-wal", ec));
            if (!ec) {
                maxWal = std::max(maxWal.load(), size);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const LoadResult w = Honest(accounts, true, 120, 150000);
    stop = true;
    watch.join();
    std::error_code ec;
    const auto db = std::filesystem::file_size(g_db, ec);
    const auto walNow = std::filesystem::file_size(g_db + "-wal", ec);
    Print("wal", w,
          " wal_peak_mb=" + std::to_string(maxWal.load() / 1048576.0) + " wal_end_mb=" +
              std::to_string(walNow / 1048576.0) + " db_mb=" + std::to_string(db / 1048576.0));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> phases;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            g_port = std::atoi(argv[++i]);
        } else if (a == "--pid" && i + 1 < argc) {
            g_pid = std::atoi(argv[++i]);
        } else if (a == "--db" && i + 1 < argc) {
            g_db = argv[++i];
        } else {
            phases.push_back(a);
        }
    }
    if (g_port <= 0 || g_pid <= 0) {
        std::fprintf(stderr, "usage: attack_server --port N --pid PID [--db FILE] PHASE...\n");
        return 2;
    }
    const auto honest = SignIn(32, "honest");
    for (const std::string& p : phases) {
        if (p == "baseline") {
            Print("baseline", Honest(honest, false, 4), " (my-info)");
            Print("baseline", Honest(honest, true, 3), " (bead use)");
        } else if (p == "slow64") {
            SlowPhase("slow64", 64, honest);
        } else if (p == "slow256") {
            SlowPhase("slow256", 256, honest);
        } else if (p == "idle3000") {
            IdlePhase(honest);
        } else if (p == "headers") {
            HeaderPhase();
        } else if (p == "wal") {
            WalPhase(honest);
        } else if (p == "sync") {
            const auto one = std::vector<Account>(honest.begin(), honest.begin() + 1);
            const LoadResult single = Honest(one, true, 4);
            const LoadResult many = Honest(honest, true, 4);
            Print("sync1", single, " (bead use, 1 connection)");
            Print("sync32", many,
                  " (bead use, 32 connections) ratio=" + std::to_string(many.rps / single.rps));
        } else {
            std::fprintf(stderr, "attack: unknown phase %s\n", p.c_str());
            return 2;
        }
    }
    return 0;
}
