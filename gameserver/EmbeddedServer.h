// The game server run inside the game: loopback only, a free port, the database in the player's profile.
#pragma once

#include "gameserver/Clock.h"

#include <filesystem>
#include <memory>
#include <string>

namespace gameserver {

class HttpServer;
class GameService;

struct EmbeddedOptions {
    std::filesystem::path profileDir;   // created if missing; holds gameserver.sqlite
    std::filesystem::path economyFile;  // usually assets/economy.json
    std::shared_ptr<const Clock> clock; // the system clock when empty
    int threads = 4;
    bool logRequests = false;
};

class EmbeddedServer {
public:
    // Starts the server; on failure returns nothing and says why in `error`.
    static std::unique_ptr<EmbeddedServer> Start(const EmbeddedOptions& options, std::string& error);
    ~EmbeddedServer();

    // "http://127.0.0.1:PORT/", the prefix every request path follows.
    const std::string& BaseUrl() const { return baseUrl_; }
    int Port() const { return port_; }
    const std::filesystem::path& DatabaseFile() const { return dbFile_; }
    // Finishes the requests in hand and closes the database. Safe to call more than once.
    void Stop();

    static constexpr const char* DatabaseName = "gameserver.sqlite";

private:
    EmbeddedServer() = default;

    std::shared_ptr<GameService> service_;
    std::unique_ptr<HttpServer> http_;
    std::string baseUrl_;
    std::filesystem::path dbFile_;
    int port_ = 0;
};

} // namespace gameserver
