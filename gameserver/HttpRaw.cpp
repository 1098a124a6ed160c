// HttpServer::HandleRaw: one request through the routes with a buffer in place of the socket.
#include "gameserver/HttpServer.h"

#include <httplib.h>

namespace gameserver {

namespace {

// Reads the request from a buffer and collects what the server writes back.
class BufferPair final : public httplib::Stream {
public:
    explicit BufferPair(std::string_view in) : in_(in) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - at_);
        std::copy_n(in_.data() + at_, n, ptr);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string& out() { return out_; }

private:
    std::string_view in_;
    size_t at_ = 0;
    std::string out_;
};

// The library's request processing is protected; this server lends it to HandleRaw.
class RawServer final : public httplib::Server {
public:
    std::string Process(std::string_view request) {
        BufferPair stream(request);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        return std::move(stream.out());
    }
};

} // namespace

std::string HttpServer::HandleRaw(std::string_view request) {
    if (!server_) {
        server_ = std::make_unique<RawServer>();
        Install();
    }
    auto* raw = dynamic_cast<RawServer*>(server_.get());
    return raw != nullptr ? raw->Process(request) : std::string();
}

} // namespace gameserver
