// HTTP GET requests that complete without blocking the frame: libcurl's multi interface, polled
// once per frame. A request is an awaitable operation for timed sequences.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {

class HttpClient;

// One GET request: set its headers and time-out, send it, and read the outcome once IsDone().
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    // Headers go out in the order they were set.
    void SetRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    // Seconds until the request gives up with a network error; 0 means no limit.
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
    int timeout() const { return timeoutSeconds_; }

    // Starts the transfer on the process-wide client.
    void Send();
    bool IsDone() const { return done_; }
    // Aborts a transfer in flight; it completes at once as a network error.
    void Abort();

    // The transfer failed: no connection, time-out, TLS failure, aborted, oversize reply.
    bool isNetworkError() const { return networkError_; }
    // The server answered with a status of 400 or above.
    bool isHttpError() const { return responseCode_ >= 400; }
    long responseCode() const { return responseCode_; }
    // The transport's own description of what went wrong; empty on success.
    const std::string& error() const { return error_; }
    // The reply body as text.
    const std::string& text() const { return body_; }

    // Largest reply body accepted; a longer one ends the transfer as a network error.
    static constexpr size_t kMaxBodyBytes = 8u << 20;

    // A stand-in for the network (a replay): when set, Send() hands the request to it first, and a
    // request it answers through CompleteWith() never reaches the transport.
    using StandIn = std::function<bool(WebRequest&)>;
    static void SetStandIn(StandIn standIn);
    // Sees every request as it completes, from the network or the stand-in (a recording).
    using Observer = std::function<void(const WebRequest&)>;
    static void SetObserver(Observer observer);
    // Completes an unsent request with this outcome; for stand-ins.
    void CompleteWith(long status, std::string body, bool networkError, std::string error);

private:
    friend class HttpClient;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    void Complete(int curlCode, long status, std::string error);

    std::string url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    int timeoutSeconds_ = 0;
    bool sent_ = false;
    bool done_ = false;
    bool networkError_ = false;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
};

// The process-wide transfer engine. Poll() moves every transfer on without blocking;
// WaitForInFlight() blocks until none is in flight (the headless loop holds its virtual clock
// this way, so a run depends only on the replies it gets).
class HttpClient {
public:
    static HttpClient& Instance();
    ~HttpClient();

    void Poll();
    // Returns false if transfers were still in flight when the time ran out.
    bool WaitForInFlight(std::chrono::milliseconds limit);
    size_t inFlight() const { return active_.size(); }
    // Seconds the last completed transfer took from start to its last byte; negative before any.
    double lastReplySeconds() const { return lastReplySeconds_; }
    // Closes the connections kept open for reuse, so a server can stop without waiting for them to
    // time out. Does nothing while a transfer is in flight.
    void CloseIdleConnections();
    // CA bundle for https peers; empty uses the system default.
    void SetCaBundle(std::string path) { caBundle_ = std::move(path); }
    // Trusts the certificate authorities in a PEM file besides the system's, for a self-hosted
    // server with a private authority. False, with the reason, when the file holds no certificate.
    bool TrustCaFile(const std::string& path, std::string& error);

private:
    friend class WebRequest;
    HttpClient();
    void Start(const std::shared_ptr<WebRequest>& request);
    void Cancel(WebRequest* request);
    void Finish(void* easy, int code);

    void* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active_;
    std::string caBundle_;
    double lastReplySeconds_ = -1.0;
};

} // namespace tv
