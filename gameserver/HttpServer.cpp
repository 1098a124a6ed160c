/*
 * Serves the game service over HTTP or HTTPS with Boost.Beast. Bind prepares the listening socket,
 * Serve or Start runs the I/O threads, and Stop drains and tears everything down in a fixed order.
 * Each accepted connection stays on one I/O context and loops through waiting, parsing, answering
 * and writing. A request goes to HandleQuick on the I/O thread first, and to Handle on a worker
 * pool if that gives no reply. Connections stay alive through the shared pointers their pending
 * handlers hold, and their destructors give back the slots counted in Impl under connMutex.
 */
#include "gameserver/HttpServer.h"

#include "gameserver/LogText.h"
#include "gameserver/RateLimit.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace gameserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Also goes into the hand-written refusal in OnAccept, so both kinds of reply carry the same type.
constexpr const char* JsonType = "application/json; charset=utf-8";
constexpr std::size_t MaxTargetBytes = 8192;

// Returns 0 to 15, or -1 for a character that is no hex digit, which Decode takes as the sign to
// keep the '%' literally.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-decoding; a '%' without two hex digits stays as it is.
std::string Decode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // The bound asks for two characters after the '%': in "%41" i is 0 and 2 < 3 holds, giving
        // 4 * 16 + 1 = 65, 'A'. In "%4" it fails and the text is copied unchanged.
        if (c == '%' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]);
            const int lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// The query as the protocol reads it: pairs split at '&' and the first '=', decoded; a pair repeated
// byte for byte counts once, and pairs without a name are ignored.
Params ParseQuery(std::string_view q) {
    Params params;
    std::vector<std::string_view> seen;
    std::size_t start = 0;
    // With `<=` an empty query still makes one pass, which skips the empty pair. The loop ends
    // because the last pair sets start to q.size() + 1.
    while (start <= q.size()) {
        std::size_t end = q.find('&', start);
        if (end == std::string_view::npos) {
            end = q.size();
        }
        const std::string_view kv = q.substr(start, end - start);
        start = end + 1;
        // The comparison is on the raw text, before decoding, so "a=1&a=1" gives one pair while
        // "a=1&%61=1" passes this check twice.
        if (kv.empty() || std::find(seen.begin(), seen.end(), kv) != seen.end()) {
            continue;
        }
        seen.push_back(kv);
        const std::size_t eq = kv.find('=');
        const std::string_view key = kv.substr(0, eq);
        if (key.empty()) {
            continue;
        }
        // A name without '=' gets an empty value. Splitting comes before decoding, so an encoded
        // "%26" or "%3D" ends up inside a name or value and never separates pairs.
        params.emplace(Decode(key, true),
                       eq == std::string_view::npos ? std::string() : Decode(kv.substr(eq + 1), true));
    }
    return params;
}

// Accepts '/' followed by ASCII letters and underscores only, so digits, dots and further slashes
// are rejected. A lone "/" passes, because all_of is true for an empty range, and reaches the
// service as an empty path.
bool RoutablePath(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return false;
    }
    return std::all_of(path.begin() + 1, path.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; });
}

// The text is inserted without JSON escaping, so callers must pass one that holds no quotes,
// backslashes or control characters.
std::string ResultBody(const char* text) {
    return std::string(R"({"result":")") + text + "\"}";
}

using Response = http::response<http::string_body>;

// Copies the value out of the request; nullopt means the header is absent, which stays distinct
// from a header that is present but empty.
std::optional<std::string> Field(const http::request<http::string_body>& req, std::string_view name) {
    const auto it = req.find(beast::string_view(name.data(), name.size()));
    if (it == req.end()) {
        return std::nullopt;
    }
    return std::string(it->value());
}

} // namespace

// Log lines can come from I/O threads and workers at once, hence localtime_r with its own buffer
// and a single fprintf for the whole line.
void LogToStderr(const std::string& line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

class SessionBase;

// Shared by the acceptor and every connection. Members that sessions touch as they close are
// declared before the I/O context, so they outlive the handlers it destroys.
class HttpServer::Impl : public std::enable_shared_from_this<HttpServer::Impl> {
public:
    // IoCount reads `options`, which is already initialised when the body runs. The acceptor is
    // tied to the first context, so its handlers run on the thread that runs that one.
    Impl(std::shared_ptr<GameService> service, const HttpOptions& o, LogSink log)
        : service(std::move(service)), options(o), log(std::move(log)),
          limiter(o.requestsPerSecond, 2 * o.requestsPerSecond), workers(WorkerCount(o)) {
        // One single-threaded context per I/O thread: a connection lives on one of them, so its
        // handlers need no strand and the threads share no scheduler queue.
        contexts.resize(IoCount());
        for (auto& c : contexts) {
            c = std::make_unique<asio::io_context>(1);
            // A context without a connection yet still runs until the server stops.
            keepRunning.push_back(asio::make_work_guard(*c));
        }
        acceptor.emplace(*contexts.front());
    }

    // A positive setting wins. Otherwise 8 cores give max(64, 16) = 64 and 48 cores give 96; the
    // inner max covers hardware_concurrency returning 0 when the count is unknown.
    static std::size_t WorkerCount(const HttpOptions& o) {
        if (o.threads > 0) {
            return static_cast<std::size_t>(o.threads);
        }
        return std::max<std::size_t>(64, 2 * std::max(1u, std::thread::hardware_concurrency()));
    }
    // Without a setting the core count is held between 1 and 16, so an unknown count of 0 still
    // gives one context and 32 cores give 16.
    std::size_t IoCount() const {
        if (options.ioThreads > 0) {
            return static_cast<std::size_t>(options.ioThreads);
        }
        return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    }

    void Accept();
    void OnAccept(beast::error_code ec, tcp::socket socket);
    // Counts a new connection from `address`; false when it may not open.
    bool Admit(const std::string& address);
    void Left(const std::string& address);
    void Register(const std::shared_ptr<SessionBase>& s);
    void Unregister(SessionBase* s);
    // Closes up to n of the connections waiting longest for a request; returns how many.
    std::size_t CloseIdle(std::size_t n);
    int OpenCount();
    void BeginStop();
    bool WaitDrained(std::chrono::milliseconds limit);

    std::shared_ptr<GameService> service;
    HttpOptions options;
    LogSink log;
    RateLimiter limiter;
    // Empty means plain HTTP; OnAccept picks the stream type by it.
    std::optional<asio::ssl::context> tls;

    // Guards perAddress, open and sessions. It is not recursive, so a method holding it must not
    // call another that takes it.
    std::mutex connMutex;
    std::condition_variable drained;
    std::unordered_map<std::string, int> perAddress;
    // Raised in Admit and lowered in Left, so it counts connection objects not yet destroyed,
    // including those whose socket is already closed.
    int open = 0;
    // Weak pointers, so that being listed does not keep a finished connection alive.
    std::list<std::weak_ptr<SessionBase>> sessions;
    // Needs no lock: Accept runs once in Serve before the contexts start, and after that from
    // OnAccept on the first context's thread.
    std::size_t nextContext = 0;
    std::atomic<bool> stopping{false};

    asio::thread_pool workers;
    // Held so Stop can destroy the queued handlers, and with them the connections, while the rest
    // of this object is still alive.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    // Optional so that Stop can destroy it before the context it refers to.
    std::optional<tcp::acceptor> acceptor;
    std::mutex serving; // held while Serve runs
};

// What every connection shares whatever its stream: its place in the list of connections and
// since when it has been waiting for a request (0 while it has one in hand).
class SessionBase {
public:
    virtual ~SessionBase() = default;
    // May be called from any thread; the implementation moves the work to the connection's own
    // thread.
    virtual void Shut() = 0;
    // Set by Register and used by Unregister, so a connection must be registered before it can be
    // destroyed.
    std::list<std::weak_ptr<SessionBase>>::iterator at;
    // Steady clock ticks, used for ordering and the zero test. Atomic because CloseIdle reads it
    // from other threads while the connection's thread writes it.
    std::atomic<std::int64_t> idleSince{0};
};

namespace {

template <class Stream>
class HttpConnection final : public SessionBase, public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(std::shared_ptr<HttpServer::Impl> server, Stream stream, std::string address)
        : server_(std::move(server)), stream_(std::move(stream)), address_(std::move(address)) {}

    // Runs when the last handler lets go of the connection. It undoes Register and the slot taken
    // by Admit, so a connection may be built only after Admit returned true.
    ~HttpConnection() override {
        server_->Unregister(this);
        server_->Left(address_);
    }

    // Called on the acceptor's thread; the dispatch moves the first step to the context that owns
    // the socket, where all further stream work happens.
    void Run() {
        server_->Register(this->shared_from_this());
        asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
    }

    void Shut() override {
        asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
            // Checked again here because a request may have arrived between the scan in CloseIdle
            // and this handler. In that case the connection carries on.
            if (!self->busy_ && self->idleSince.load() != 0) {
                self->Close();
            }
        });
    }

private:
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }
    const HttpOptions& Options() const { return server_->options; }

    void Begin() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            WaitFirstByte(true);
        } else {
            // The handshake is bounded by the request time. idleSince is still 0 during it, so
            // CloseIdle passes over a connection that has not finished its handshake.
            Lowest().expires_after(std::chrono::seconds(Options().requestSeconds));
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) {
                                            return self->Close();
                                        }
                                        self->WaitFirstByte(true);
                                    });
        }
    }

    // Waits for the next request's first byte: a fresh connection for as long as a request may take,
    // a kept-alive one for the keep-alive time. While waiting the connection counts as idle.
    void WaitFirstByte(bool fresh) {
        if (server_->stopping) {
            return Close();
        }
        // Bytes left over from the previous read belong to a request the client sent without
        // waiting for the reply; waiting for the socket first could stall on data already in hand.
        if (buffer_.size() > 0) {
            return ReadRequest();
        }
        const int seconds = fresh ? Options().requestSeconds : Options().keepAliveSeconds;
        Lowest().expires_after(std::chrono::seconds(std::max(1, seconds)));
        // Kept at 1 or more because 0 means "not waiting".
        idleSince = std::max<std::int64_t>(1, std::chrono::steady_clock::now().time_since_epoch().count());
        stream_.async_read_some(buffer_.prepare(2048),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->idleSince = 0;
                                    if (ec) {
                                        return self->Close();
                                    }
                                    self->buffer_.commit(n);
                                    self->ReadRequest();
                                });
    }

    void ReadRequest() {
        parser_.emplace();
        // The parser's limit covers the request line and the fields together, so the target's
        // allowance is added here and OnRead checks the two sizes separately.
        parser_->header_limit(static_cast<std::uint32_t>(Options().maxHeaderBytes + MaxTargetBytes));
        parser_->body_limit(Options().maxBodyBytes);
        // Most requests arrive in one piece: parse what is in hand before waiting for more.
        beast::error_code ec;
        // put may stop after the header, so the loop calls it again for the body. need_more is no
        // failure, only a sign that the rest must come from the socket; async_read then continues
        // with the same half-filled parser.
        while (buffer_.size() > 0 && !parser_->is_done()) {
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more) {
                ec = {};
                break;
            }
            if (ec || used == 0) {
                break;
            }
        }
        if (ec || parser_->is_done()) {
            return OnRead(ec);
        }
        Lowest().expires_after(std::chrono::seconds(Options().requestSeconds));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
    }

    // Sorts the outcomes: exceeded limits and malformed input get a refusal and lose the
    // connection, a peer that left or timed out is closed without a reply, and a complete request
    // goes on to the service. The parser must still exist for the header_limit case, which looks
    // at its target.
    void OnRead(beast::error_code ec) {
        if (ec == http::error::header_limit) {
            // A request line that never ended is a target too long; otherwise the fields are.
            if (parser_->get().target().empty()) {
                return Refuse(http::status::uri_too_long, result::QueryTooLong);
            }
            return Refuse(http::status::request_header_fields_too_large, result::HeaderTooLarge);
        }
        if (ec == http::error::body_limit) {
            return Refuse(http::status::payload_too_large, result::QueryTooLong);
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
            return Close();
        }
        if (ec) {
            return Refuse(http::status::bad_request, result::BadRequest);
        }
        request_ = parser_->release();
        parser_.reset();
        std::size_t fields = 0;
        std::size_t fieldBytes = 0;
        for (const auto& f : request_) {
            ++fields;
            // The 4 stands for the colon, the space and the line end: "Host: abc" counts 4 + 3 + 4
            // = 11 bytes.
            fieldBytes += f.name_string().size() + f.value().size() + 4;
        }
        if (fields > Options().maxHeaderFields || fieldBytes > Options().maxHeaderBytes) {
            return Refuse(http::status::request_header_fields_too_large, result::HeaderTooLarge);
        }
        // Asked before the target is looked at, so requests that would end in a 404 go through the
        // limiter too.
        if (!server_->limiter.Allow(address_)) {
            return Reply(http::status::too_many_requests, ResultBody(result::TooManyRequests), false);
        }
        const std::string_view target(request_.target().data(), request_.target().size());
        // Needed although the parser has a limit: with few header fields, a target could use up
        // the fields' share of the joint limit as well.
        if (target.size() > MaxTargetBytes) {
            return Reply(http::status::uri_too_long, ResultBody(result::QueryTooLong), false);
        }
        const auto q = target.find('?');
        // Cut at '?' before decoding, so an encoded "%3F" stays in the path. '+' is not turned
        // into a space here, and RoutablePath rejects it.
        path_ = Decode(target.substr(0, q), false);
        // Another method gets the same 404 as an unknown path. The request has been read to its
        // end, so the connection can be kept if the client asked for that.
        if (request_.method() != http::verb::get || !RoutablePath(path_)) {
            return Reply(http::status::not_found, ResultBody(result::NoPath), request_.keep_alive());
        }
        params_ = ParseQuery(q == std::string_view::npos ? std::string_view() : target.substr(q + 1));
        // Length of the raw query without the '?': for "/a?x=1" that is 6 - 2 - 1 = 3.
        queryBytes_ = q == std::string_view::npos ? 0 : target.size() - q - 1;
        // What a snapshot read can answer is answered here; writes wait for a commit, so they go to
        // a worker and the connection's thread moves on.
        const auto start = std::chrono::steady_clock::now();
        const ServiceRequest sr = ToService();
        std::optional<ServiceReply> quick;
        // An exception leaving a handler would come out of the context's run() and end its thread,
        // so it becomes a 500 reply whose text goes to the log, not to the client.
        try {
            quick = server_->service->HandleQuick(sr);
        } catch (const std::exception& e) {
            quick = ServiceReply{500, ResultBody(result::ServerError), result::ServerError, e.what()};
        }
        if (quick) {
            Log(*quick, start);
            // Answered at once: the read's deadline, still running, bounds the write too.
            return Reply(static_cast<http::status>(quick->status), std::move(quick->body),
                         request_.keep_alive(), false);
        }
        // Set before the post, on the connection's thread. No read is pending from here until the
        // reply is written, so path_, params_ and request_ stay unchanged while the worker uses
        // them.
        busy_ = true;
        asio::post(server_->workers, [self = this->shared_from_this()] { self->Work(); });
    }

    // The path is a view into path_ and params a pointer to params_, so the result must not
    // outlive the current request. substr(1) relies on RoutablePath having confirmed the leading
    // '/'.
    ServiceRequest ToService() const {
        ServiceRequest sr;
        sr.path = std::string_view(path_).substr(1);
        sr.params = &params_;
        sr.queryBytes = queryBytes_;
        sr.authKey = Field(request_, "vyrauthkey");
        sr.agentKey = Field(request_, "vyragentkey");
        sr.token = Field(request_, "tokean");
        sr.peer = address_;
        return sr;
    }

    // With request logging off, replies of 500 and above are still written. It is called from I/O
    // threads and workers, so the log sink must accept concurrent calls.
    void Log(const ServiceReply& reply, std::chrono::steady_clock::time_point start) {
        if (!Options().logRequests && reply.status < 500) {
            return;
        }
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        const auto param = [&](const char* name) {
            const auto it = params_.find(name);
            return it == params_.end() ? std::string() : LogText(it->second);
        };
        std::string line = "GET " + LogText(path_) + " work=" + param("work") + " id=" + param("id") +
                           " -> " + std::to_string(reply.status) + " " + reply.result + " " +
                           std::to_string(us.count()) + " us";
        if (!reply.detail.empty()) {
            line += " (" + LogText(reply.detail, 200) + ")";
        }
        server_->log(line);
    }

    // Runs on a worker: the service's transaction, then the reply back on the connection's strand.
    void Work() {
        // Taken when the worker starts, so the logged time leaves out the wait in the pool's
        // queue.
        const auto start = std::chrono::steady_clock::now();
        ServiceReply reply;
        try {
            reply = server_->service->Handle(ToService());
        } catch (const std::exception& e) {
            reply = {500, ResultBody(result::ServerError), result::ServerError, e.what()};
        }
        Log(reply, start);
        // The stream and busy_ belong to the connection's thread, so the worker hands over the
        // finished reply instead of writing it. The captured pointer keeps the connection alive
        // until then.
        asio::post(stream_.get_executor(), [self = this->shared_from_this(), r = std::move(reply)]() mutable {
            self->busy_ = false;
            self->Reply(static_cast<http::status>(r.status), std::move(r.body), self->request_.keep_alive());
        });
    }

    // For requests that cannot be served as read: it drops the parser and closes after the reply,
    // since after a parse error the start of the next request is unknown.
    void Refuse(http::status status, const char* text) {
        parser_.reset();
        Reply(status, ResultBody(text), false);
    }

    void Reply(http::status status, std::string body, bool keepAlive, bool newDeadline = true) {
        ++served_;
        // served_ already includes this reply: with a maximum of 100, the hundredth reply has 100
        // < 100 false and announces the close. A stopping server lets no connection continue
        // either.
        keepAlive = keepAlive && served_ < Options().keepAliveMaxCount && !server_->stopping;
        auto res = std::make_shared<Response>(status, 11);
        res->set(http::field::content_type, JsonType);
        res->set(http::field::cache_control, "no-store");
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        // Has to follow the body assignment, because it derives Content-Length from it.
        res->prepare_payload();
        if (newDeadline) {
            Lowest().expires_after(std::chrono::seconds(Options().writeSeconds));
        }
        http::async_write(
            stream_, *res,
            [self = this->shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
                if (ec || !keepAlive) {
                    return self->Close();
                }
                self->WaitFirstByte(false);
            });
    }

    // May run twice: closing from Shut aborts the pending read, whose handler then calls Close
    // with the error. The object itself goes away once the handlers release it.
    void Close() {
        if (closed_) {
            return;
        }
        closed_ = true;
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    // Declared first and so destroyed last, which keeps Impl alive while the stream and the other
    // members are torn down.
    std::shared_ptr<HttpServer::Impl> server_;
    Stream stream_;
    std::string address_;
    // Kept across requests so that bytes read beyond one request are still there for the next.
    beast::flat_buffer buffer_{16384};
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    std::string path_;
    Params params_;
    std::size_t queryBytes_ = 0;
    int served_ = 0;
    // Read and written only on the connection's thread, so a plain bool is enough.
    bool busy_ = false;
    bool closed_ = false;
};

} // namespace

// Deals new sockets to the contexts in turn, with three of them 0, 1, 2, 0 and so on. One accept
// is pending at a time, and OnAccept starts the next.
void HttpServer::Impl::Accept() {
    asio::io_context& home = *contexts[nextContext++ % contexts.size()];
    acceptor->async_accept(home, [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        self->OnAccept(ec, std::move(socket));
    });
}

void HttpServer::Impl::OnAccept(beast::error_code ec, tcp::socket socket) {
    // Returning without a new Accept ends the accept chain once BeginStop has closed the acceptor.
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) {
        return;
    }
    if (ec) {
        // Out of descriptors or a connection reset before it was taken: make room and go on.
        CloseIdle(16);
        return Accept();
    }
    beast::error_code aec;
    const auto remote = socket.remote_endpoint(aec);
    // If the peer is already gone the address is empty, and such connections are counted together
    // under that key.
    const std::string address = aec ? std::string() : remote.address().to_string();
    if (!Admit(address)) {
        static const std::string refusal =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(JsonType) +
            "\r\nContent-Length: " + std::to_string(ResultBody(result::TooManyConnections).size()) +
            "\r\nConnection: close\r\n\r\n" + ResultBody(result::TooManyConnections);
        // Non-blocking, so a client that does not read cannot hold up the thread that accepts
        // everyone else; whether the refusal arrives is not checked.
        socket.non_blocking(true, aec);
        socket.send(asio::buffer(refusal), 0, aec);
        socket.shutdown(tcp::socket::shutdown_both, aec);
        socket.close(aec);
        return Accept();
    }
    socket.set_option(tcp::no_delay(true), aec);
    auto self = shared_from_this();
    if (tls) {
        using Tls = beast::ssl_stream<beast::tcp_stream>;
        std::make_shared<HttpConnection<Tls>>(self, Tls(beast::tcp_stream(std::move(socket)), *tls), address)
            ->Run();
    } else {
        std::make_shared<HttpConnection<beast::tcp_stream>>(self, beast::tcp_stream(std::move(socket)),
                                                            address)
            ->Run();
    }
    Accept();
}

// A limit of 0 or less means none; with 2 per address the third connection is refused. The first
// lock ends before OpenCount and CloseIdle, which take the same mutex. Only OnAccept calls this,
// so between the two locks the counts can fall but not rise.
bool HttpServer::Impl::Admit(const std::string& address) {
    {
        std::lock_guard lock(connMutex);
        const auto it = perAddress.find(address);
        if (options.maxConnectionsPerAddress > 0 && it != perAddress.end() &&
            it->second >= options.maxConnectionsPerAddress) {
            return false;
        }
    }
    // All slots taken: the connection waiting longest for a request makes room, or there is none.
    if (options.maxConnections > 0 && OpenCount() >= options.maxConnections && CloseIdle(1) == 0) {
        return false;
    }
    std::lock_guard lock(connMutex);
    ++perAddress[address];
    ++open;
    return true;
}

int HttpServer::Impl::OpenCount() {
    std::lock_guard lock(connMutex);
    return open;
}

void HttpServer::Impl::Left(const std::string& address) {
    std::lock_guard lock(connMutex);
    const auto it = perAddress.find(address);
    // Dropping the entry at zero keeps the map to addresses that have connections open.
    if (it != perAddress.end() && --it->second <= 0) {
        perAddress.erase(it);
    }
    --open;
    drained.notify_all();
}

void HttpServer::Impl::Register(const std::shared_ptr<SessionBase>& s) {
    std::lock_guard lock(connMutex);
    s->at = sessions.insert(sessions.end(), s);
}

// Called from the destructor, when the weak pointer in the list has already expired; the stored
// iterator finds the entry without a search.
void HttpServer::Impl::Unregister(SessionBase* s) {
    std::lock_guard lock(connMutex);
    sessions.erase(s->at);
}

std::size_t HttpServer::Impl::CloseIdle(std::size_t n) {
    // Rare (only when every connection slot is taken, or at a stop): a scan for the connections
    // waiting longest for their next request.
    std::vector<std::pair<std::int64_t, std::shared_ptr<SessionBase>>> waiting;
    {
        std::lock_guard lock(connMutex);
        for (const auto& w : sessions) {
            if (auto s = w.lock()) {
                const std::int64_t since = s->idleSince.load();
                if (since != 0) {
                    waiting.emplace_back(since, std::move(s));
                }
            }
        }
    }
    n = std::min(n, waiting.size());
    // Smallest start time first: for 50, 20 and 90 with n = 1, the one waiting since 20 is asked
    // to close.
    std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n), waiting.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < n; ++i) {
        waiting[i].second->Shut();
    }
    return n;
}

// The flag goes up before the scan so that busy connections, which the scan passes over, close
// after their reply. The acceptor is closed by a post because it is used on the first context's
// thread.
void HttpServer::Impl::BeginStop() {
    stopping = true;
    asio::post(*contexts.front(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->acceptor->close(ignored);
    });
    CloseIdle(static_cast<std::size_t>(-1));
}

// Returns false if the limit passes first. The wait releases connMutex, which Left needs to lower
// the count.
bool HttpServer::Impl::WaitDrained(std::chrono::milliseconds limit) {
    std::unique_lock lock(connMutex);
    return drained.wait_for(lock, limit, [&] { return open <= 0; });
}

HttpServer::HttpServer(std::shared_ptr<GameService> service, HttpOptions options, LogSink log)
    : service_(std::move(service)), options_(std::move(options)), log_(std::move(log)) {}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::OpenConnections() const {
    if (!impl_) {
        return 0;
    }
    std::lock_guard lock(impl_->connMutex);
    return impl_->open;
}

// Builds everything in a local Impl and stores it only on success, so a failed call leaves impl_
// as it was and puts the reason in `error`.
bool HttpServer::Bind(std::string& error) {
    auto impl = std::make_shared<Impl>(service_, options_, log_);
    if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            error = "HTTPS needs both a certificate and a private key";
            return false;
        }
        impl->tls.emplace(asio::ssl::context::tls_server);
        beast::error_code ec;
        impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                   asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                   asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                               ec);
        SSL_CTX_set_min_proto_version(impl->tls->native_handle(), TLS1_2_VERSION);
        impl->tls->use_certificate_chain_file(options_.tlsCert, ec);
        if (!ec) {
            impl->tls->use_private_key_file(options_.tlsKey, asio::ssl::context::pem, ec);
        }
        // Both files may load and still not belong together, so the key is checked against the
        // certificate as well.
        if (ec || SSL_CTX_check_private_key(impl->tls->native_handle()) != 1) {
            error = "cannot load the TLS certificate " + options_.tlsCert + " or the key " + options_.tlsKey;
            return false;
        }
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(options_.bind, ec);
    if (!ec) {
        const tcp::endpoint at(address, static_cast<unsigned short>(std::max(0, options_.port)));
        impl->acceptor->open(at.protocol(), ec);
        if (!ec) {
            impl->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
            impl->acceptor->bind(at, ec);
        }
        if (!ec) {
            impl->acceptor->listen(asio::socket_base::max_listen_connections, ec);
        }
    }
    if (ec) {
        error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) +
                " (address in use, or not an address of this machine)";
        return false;
    }
    // Read back from the socket because port 0 lets the system choose a free one.
    port_ = impl->acceptor->local_endpoint().port();
    impl_ = std::move(impl);
    return true;
}

// Blocks until Stop ends the contexts, running the first on the calling thread and the others on
// threads of their own. Returns false only when Bind has not succeeded.
bool HttpServer::Serve() {
    if (!impl_) {
        return false;
    }
    auto impl = impl_;
    std::lock_guard serving(impl->serving);
    // If Stop came first there is nothing to run, and this returns before any thread is started.
    if (impl->stopping) {
        return true;
    }
    impl->Accept();
    std::vector<std::thread> extra;
    for (std::size_t i = 1; i < impl->contexts.size(); ++i) {
        extra.emplace_back([impl, i] { impl->contexts[i]->run(); });
    }
    impl->contexts.front()->run();
    for (auto& t : extra) {
        t.join();
    }
    return true;
}

bool HttpServer::Start(std::string& error) {
    if (!Bind(error)) {
        return false;
    }
    // The socket listens already, so a caller's first connection waits in the backlog.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Does nothing when not bound or already stopped. It must not be called from an I/O thread or a
// worker, because it waits for both to end.
void HttpServer::Stop() {
    if (!impl_) {
        return;
    }
    auto impl = impl_;
    impl->BeginStop();
    // Requests in hand finish and their replies go out; connections still open after that go.
    impl->WaitDrained(std::chrono::milliseconds(std::max(1, options_.writeSeconds) * 1000));
    for (auto& c : impl->contexts) {
        c->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Serve returns once the I/O threads have; replies the workers still post land in the stopped
    // context and are destroyed with it.
    { std::lock_guard serving(impl->serving); }
    // Workers post to the contexts' executors, so they must all be done before the contexts go.
    impl->workers.join();
    impl->acceptor.reset();
    impl->keepRunning.clear();
    // Queued handlers hold connections, which hold Impl, which owns the contexts. Destroying the
    // contexts here breaks that circle, and the local `impl` keeps the object valid while the
    // connections' destructors call back into it.
    for (auto& c : impl->contexts) {
        c.reset();
    }
    impl_.reset();
}

} // namespace gameserver
