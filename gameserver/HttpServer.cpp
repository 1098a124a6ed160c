#include "gameserver/HttpServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <vector>

namespace gameserver {

// A thread pool that knows when connections are waiting for a worker. Keep-alive connections hold
// a worker between requests; while others wait, replies ask the client to close so the worker moves on.
class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            threads_.emplace_back([this] { Work(); });
        }
    }

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            waiting_.store(jobs_.size(), std::memory_order_relaxed);
        }
        cond_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cond_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
        threads_.clear();
    }

    // Connections are waiting and no worker is free to take them. A job that sits in the queue only
    // until an idle worker wakes does not count, or every reconnect would cause more closes.
    bool Crowded() const {
        return waiting_.load(std::memory_order_relaxed) > idle_.load(std::memory_order_relaxed);
    }

private:
    void Work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                idle_.fetch_add(1, std::memory_order_relaxed);
                cond_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                idle_.fetch_sub(1, std::memory_order_relaxed);
                if (jobs_.empty()) {
                    return;
                }
                fn = std::move(jobs_.front());
                jobs_.pop_front();
                waiting_.store(jobs_.size(), std::memory_order_relaxed);
            }
            fn();
        }
    }

    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> waiting_{0};
    std::atomic<std::size_t> idle_{0};
    bool stopping_ = false;
};

namespace {

constexpr const char* JsonType = "application/json; charset=utf-8";

std::string Printable(std::string_view s, std::size_t max = 64) {
    std::string out;
    for (char ch : s.substr(0, max)) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::optional<std::string> Header(const httplib::Request& req, const char* name) {
    if (!req.has_header(name)) {
        return std::nullopt;
    }
    return req.get_header_value(name);
}

// Replies are small JSON documents, never served in parts: a Range header is ignored, as a server
// may, so no reply is cut short or sent many times over in one multipart body.
void IgnoreRanges(const httplib::Request& req) {
    const_cast<httplib::Request&>(req).ranges.clear();
}

} // namespace

void LogToStderr(const std::string& line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

HttpServer::HttpServer(std::shared_ptr<GameService> service, HttpOptions options, LogSink log)
    : service_(std::move(service)), options_(std::move(options)), log_(std::move(log)) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Bind(std::string& error) {
    if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            error = "HTTPS needs both a certificate and a private key";
            return false;
        }
        auto tls = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
        if (!tls->is_valid()) {
            error = "cannot load the TLS certificate " + options_.tlsCert + " or the key " + options_.tlsKey;
            return false;
        }
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    Install();
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.bind);
    } else {
        port_ = server_->bind_to_port(options_.bind, options_.port) ? options_.port : -1;
    }
    // The library listens with a backlog of five, so a burst of new connections would see SYNs
    // dropped and retried a second later. Listening again on the same socket raises the backlog.
    if (port_ > 0 && listenSocket_ >= 0) {
        ::listen(listenSocket_, SOMAXCONN);
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) +
                " (address in use, or not an address of this machine)";
        server_.reset();
        port_ = 0;
        return false;
    }
    return true;
}

void HttpServer::Install() {
    httplib::Server& svr = *server_;
    std::size_t threads = static_cast<std::size_t>(options_.threads);
    if (threads == 0) {
        threads = std::max<std::size_t>(64, 2 * std::max(1u, std::thread::hardware_concurrency()));
    }
    svr.new_task_queue = [this, threads] {
        auto* pool = new WorkerPool(threads);
        pool_.store(pool);
        return pool;
    };
    // Replies go out as a header write and a body write; without this, Nagle's algorithm holds the
    // body back until the client's delayed ACK, some 40 ms later.
    svr.set_tcp_nodelay(true);
    svr.set_keep_alive_max_count(static_cast<std::size_t>(options_.keepAliveMaxCount));
    svr.set_keep_alive_timeout(options_.keepAliveSeconds);
    svr.set_read_timeout(5, 0);
    svr.set_write_timeout(5, 0);
    svr.set_payload_max_length(4096);
    svr.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });

    svr.Get(R"(/([A-Za-z_]*))", [this](const httplib::Request& req, httplib::Response& res) {
        IgnoreRanges(req);
        const auto start = std::chrono::steady_clock::now();
        ServiceRequest sr;
        const std::string path = req.matches[1];
        sr.path = path;
        sr.params = &req.params;
        const auto q = req.target.find('?');
        sr.queryBytes = q == std::string::npos ? 0 : req.target.size() - q - 1;
        sr.authKey = Header(req, "vyrauthkey");
        sr.agentKey = Header(req, "vyragentkey");
        sr.token = Header(req, "tokean");
        ServiceReply reply = service_->Handle(sr);
        res.status = reply.status;
        res.set_header("Cache-Control", "no-store");
        const WorkerPool* pool = pool_.load();
        if (pool != nullptr && pool->Crowded()) {
            res.set_header("Connection", "close");
        }
        res.set_content(std::move(reply.body), JsonType);
        if (options_.logRequests || reply.status >= 500) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            std::string line = "GET /" + Printable(path) + " work=" + Printable(req.get_param_value("work")) +
                               " id=" + Printable(req.get_param_value("id")) + " -> " +
                               std::to_string(reply.status) + " " + reply.result + " " +
                               std::to_string(us.count()) + " us";
            if (!reply.detail.empty()) {
                line += " (" + reply.detail + ")";
            }
            log_(line);
        }
    });
    svr.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
            IgnoreRanges(req);
            if (!res.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            const char* text = res.status == 404   ? result::NoPath
                               : res.status == 414 ? result::QueryTooLong
                               : res.status == 413 ? result::QueryTooLong
                                                   : "BAD REQUEST";
            res.set_content(std::string(R"({"result":")") + text + "\"}", JsonType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    svr.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log_("GET " + Printable(req.path) + " failed: " + Printable(what, 200));
            res.status = 500;
            res.set_content(std::string(R"({"result":")") + result::ServerError + "\"}", JsonType);
        });
}

bool HttpServer::Serve() {
    if (!server_) {
        return false;
    }
    return server_->listen_after_bind();
}

bool HttpServer::Start(std::string& error) {
    if (!Bind(error)) {
        return false;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, finished] {
        server_->listen_after_bind();
        finished->store(true);
    });
    // Return once the accept loop runs, so a caller's first request finds the pool in place.
    while (!server_->is_running() && !finished->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (finished->load() && !server_->is_running() && pool_.load() == nullptr) {
        thread_.join();
        error = "the server stopped as soon as it started";
        return false;
    }
    return true;
}

void HttpServer::Stop() {
    if (server_) {
        server_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace gameserver
