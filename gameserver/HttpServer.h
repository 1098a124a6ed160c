// Serves a GameService over HTTP or HTTPS. Connections are event-driven (Boost.Beast on Asio): a
// slow or idle connection holds a socket and a small buffer, never a thread. Whole requests go to
// a pool of workers that run the service.
#pragma once

#include "gameserver/GameService.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace gameserver {

struct HttpOptions {
    std::string bind = "127.0.0.1";
    int port = 8077;   // 0 picks a free port
    int threads = 0;   // workers running requests; 0: twice the hardware threads, at least 64
    int ioThreads = 0; // threads reading and writing sockets; 0: one per hardware thread, at most 16
    std::string tlsCert;
    std::string tlsKey;
    // A connection is closed after this many requests, or after this long idle between requests.
    int keepAliveMaxCount = 100;
    int keepAliveSeconds = 2;
    // A request must arrive whole within this long of its first byte (or of the connection, for the
    // first request); its reply must leave within writeSeconds.
    int requestSeconds = 10;
    int writeSeconds = 5;
    // Header limits: the request line and fields together, and the number of fields. Beyond either
    // the reply is 431.
    std::size_t maxHeaderBytes = 8192;
    std::size_t maxHeaderFields = 64;
    std::size_t maxBodyBytes = 4096;
    // Open connections in all and per client address. When all slots are taken, the connection
    // idle longest is closed to make room; a client address at its cap is refused.
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 64;
    // Requests per second per client address, with a burst of twice that; 0 leaves it unlimited.
    double requestsPerSecond = 0;
    bool logRequests = true;
};

// Where log lines go; the default writes them to stderr.
using LogSink = std::function<void(const std::string& line)>;
void LogToStderr(const std::string& line);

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

    // Connections open now, for tests and the operator's view.
    int OpenConnections() const;

    class Impl;

private:
    std::shared_ptr<GameService> service_;
    HttpOptions options_;
    LogSink log_;
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace gameserver
