#include "gameserver/EmbeddedServer.h"

#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Store.h"

#include <system_error>

namespace gameserver {

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const EmbeddedOptions& options, std::string& error) {
    auto economy = LoadEconomy(options.economyFile, error);
    if (!economy) {
        return nullptr;
    }
    // The in-process server keeps one player's own account in their profile, and a headless run
    // plays on a virtual clock that wall time does not follow: the least clear time, which guards a
    // shared server's economy, does not apply. The other ceilings do.
    economy->minClearSeconds = {0};
    std::error_code ec;
    std::filesystem::create_directories(options.profileDir, ec);
    if (ec) {
        error = "cannot create profile folder " + options.profileDir.string() + ": " + ec.message();
        return nullptr;
    }
    std::unique_ptr<EmbeddedServer> self(new EmbeddedServer());
    self->dbFile_ = options.profileDir / DatabaseName;
    auto store = Store::Open(self->dbFile_, SyncMode::Full, error);
    if (!store) {
        return nullptr;
    }
    std::shared_ptr<const Clock> clock = options.clock ? options.clock : std::make_shared<SystemClock>();
    self->service_ = std::make_shared<GameService>(std::move(*economy), std::move(store), std::move(clock));
    HttpOptions http;
    http.bind = "127.0.0.1";
    http.port = 0;
    http.threads = options.threads;
    // One player's client: one I/O thread is plenty.
    http.ioThreads = 1;
    http.logRequests = options.logRequests;
    self->http_ = std::make_unique<HttpServer>(self->service_, http);
    if (!self->http_->Start(error)) {
        return nullptr;
    }
    self->port_ = self->http_->Port();
    self->baseUrl_ = "http://127.0.0.1:" + std::to_string(self->port_) + "/";
    return self;
}

EmbeddedServer::~EmbeddedServer() {
    Stop();
}

void EmbeddedServer::Stop() {
    if (http_) {
        http_->Stop();
        http_.reset();
    }
    service_.reset();
}

} // namespace gameserver
