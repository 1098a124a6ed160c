// Serves a GameService over HTTP or HTTPS with a bounded worker pool.
#pragma once

#include "gameserver/GameService.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace gameserver {

struct HttpOptions {
    std::string bind = "127.0.0.1";
    int port = 8077; // 0 picks a free port
    int threads = 0; // 0: twice the hardware threads, at least 64
    std::string tlsCert;
    std::string tlsKey;
    // A connection is closed after this many requests, or after this long idle.
    int keepAliveMaxCount = 100;
    int keepAliveSeconds = 2;
    bool logRequests = true;
};

// Where log lines go; the default writes them to stderr.
using LogSink = std::function<void(const std::string& line)>;
void LogToStderr(const std::string& line);

class WorkerPool;

class HttpServer {
public:
    HttpServer(std::shared_ptr<GameService> service, HttpOptions options, LogSink log = LogToStderr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket. On failure says why in `error`.
    bool Bind(std::string& error);
    // The port bound, once Bind succeeded.
    int Port() const { return port_; }
    // Serves until Stop is called from another thread.
    bool Serve();
    // Binds and serves on a thread of its own.
    bool Start(std::string& error);
    // Stops accepting, finishes the requests in hand and returns once the workers are gone.
    void Stop();

private:
    void Install();

    std::shared_ptr<GameService> service_;
    HttpOptions options_;
    LogSink log_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<WorkerPool*> pool_{nullptr};
    std::thread thread_;
    int port_ = 0;
    int listenSocket_ = -1;
};

} // namespace gameserver
