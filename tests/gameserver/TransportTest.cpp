// The HTTP transport under hostile clients: header floods, slow and idle connections, connection
// caps and request rates. Every refusal is JSON, and honest requests keep being served.
#include "gameserver/ServerFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace gameserver::test {
namespace {

// A raw TCP connection to loopback, from a chosen loopback source address.
class RawConnection {
public:
    RawConnection(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed its side.
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything the server sends until it closes or `seconds` pass; `closed` says which.
    std::string Receive(double seconds, bool* closed = nullptr) {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                if (closed != nullptr) {
                    *closed = true;
                }
                return out;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        if (closed != nullptr) {
            *closed = false;
        }
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

int StatusOf(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string BodyResult(const std::string& reply) {
    const auto at = reply.find("\r\n\r\n");
    if (at == std::string::npos) {
        return "<none>";
    }
    const json body = json::parse(reply.substr(at + 4), nullptr, false);
    return body.is_object() ? body.value("result", "<none>") : "<not json>";
}

TEST(Transport, HeaderFloodsAreCutOffWith431AndTheServerKeepsServing) {
    Server server;
    Player p(server, "honest");
    p.MyInfo();
    struct Case {
        const char* name;
        std::string headers;
    };
    const Case cases[] = {
        {"one field far too long", "X-Long: " + std::string(20000, 'a') + "\r\n"},
        {"endless short fields",
         [] {
             std::string h;
             for (int i = 0; i < 5000; ++i) {
                 h += "X" + std::to_string(i) + ": v\r\n";
             }
             return h;
         }()},
        {"more fields than allowed",
         [] {
             std::string h;
             for (int i = 0; i < 65; ++i) {
                 h += "X" + std::to_string(i) + ": v\r\n";
             }
             return h;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(server.port());
        ASSERT_TRUE(conn.connected());
        // The flood may be cut off before all of it is sent.
        conn.Send("GET /myinfo?id=x HTTP/1.1\r\nHost: a\r\n" + c.headers + "\r\n");
        bool closed = false;
        const std::string reply = conn.Receive(5, &closed);
        EXPECT_EQ(StatusOf(reply), 431) << reply.substr(0, 200);
        EXPECT_EQ(BodyResult(reply), "HEADER TOO LARGE");
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(p.Get("change_state", "head_type", {{"val", "100"}}).Result(), "SUCCESS");
}

TEST(Transport, SlowRequestsAreClosedAtTheirDeadlineAndNeverHoldAWorker) {
    Server server({}, {}, [](HttpOptions& o) {
        o.threads = 2;
        o.requestSeconds = 1;
    });
    Player p(server, "patient");
    p.MyInfo();
    // Far more dribbling connections than workers, from several addresses.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % 4);
        slow.push_back(std::make_unique<RawConnection>(server.port(), from.c_str()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->Send("GET /myinfo?id=slow");
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Get("change_state", "head_type", {{"val", "100"}}).Result(), "SUCCESS");
        for (auto& s : slow) {
            s->Send("x");
        }
    }
    // Still short of a whole request after the deadline: each is closed without a reply.
    for (auto& s : slow) {
        bool closed = false;
        const std::string reply = s->Receive(5, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(reply, "");
    }
}

TEST(Transport, ConnectionsPerAddressAreCappedAndIdleOnesMakeRoom) {
    Server server({}, {}, [](HttpOptions& o) {
        o.maxConnectionsPerAddress = 4;
        o.maxConnections = 8;
    });
    std::vector<std::unique_ptr<RawConnection>> held;
    held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.2"));
    // The first connection is plainly the one waiting longest: the others come a little later.
    for (int i = 0; i < 500 && server.http().OpenConnections() < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 1; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.2"));
    }
    // Accepted connections are counted as the server takes them; wait until it has all four.
    for (int i = 0; i < 500 && server.http().OpenConnections() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RawConnection fifth(server.port(), "127.0.0.2");
    bool closed = false;
    const std::string refused = fifth.Receive(5, &closed);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_EQ(BodyResult(refused), "TOO MANY CONNECTIONS");
    EXPECT_TRUE(closed);

    // Another address fills the server; a newcomer then displaces the connection idle longest.
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.3"));
    }
    for (int i = 0; i < 500 && server.http().OpenConnections() < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Player p(server, "newcomer");
    p.MyInfo();
    bool oldestClosed = false;
    held.front()->Receive(5, &oldestClosed);
    EXPECT_TRUE(oldestClosed) << "the first idle connection makes room";
}

TEST(Transport, RequestsBeyondTheRatePerAddressGet429) {
    Server server({}, {}, [](HttpOptions& o) { o.requestsPerSecond = 0.5; });
    Player p(server, "eager");
    p.MyInfo(); // the burst is one token
    Reply r = p.Get("change_state", "head_type", {{"val", "100"}});
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.Result(), "TOO MANY REQUESTS");
}

TEST(Transport, NewAccountsPerAddressAreLimited) {
    Server server;
    server.service().LimitNewAccounts(2);
    Player(server, "first").MyInfo();
    Player(server, "second").MyInfo();
    Reply third = server.Raw("/myinfo?id=third&date=" + std::to_string(server.NowUtc()) + "&work=myinfo");
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.Result(), "TOO MANY REQUESTS");
    EXPECT_EQ(Player(server, "first").MyInfo()["result"], "SUCCESS") << "existing accounts still sign in";
}

} // namespace
} // namespace gameserver::test
