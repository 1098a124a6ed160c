/*
 * A small HTTP server on loopback that answers with scripted replies and keeps every request it
 * could read, so tests can check what the client sent. One background thread accepts and serves
 * connections one at a time, while the test thread scripts replies and reads the records. The
 * mutex guards both the reply queues and the request list. Replies are chosen by path alone, and
 * each connection carries one request.
 */
#include "server/RecordingServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tv::test {

namespace {

std::string Trim(std::string text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.erase(text.begin());
    }
    // The carriage return is stripped at the end only, where a line ending would leave it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Turns "Bo%20Ra" into "Bo Ra". The two characters after a percent sign must be hex digits; a
// percent sign with fewer than two characters after it is copied as it stands. A plus sign is not
// turned into a space.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// HTTP header names ignore case, so "Tokean" and "tokean" must match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns the first header of that name. A missing header and an empty one both give an empty
// string; HasHeader tells them apart.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (SameName(header.first, name)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers) {
        names.push_back(header.first);
    }
    return names;
}

// Finds the first pair with this name and decodes its value. The name itself is compared
// undecoded, and a piece without "=" is passed over.
std::optional<std::string> RecordedRequest::Param(const std::string& name) const {
    size_t start = 0;
    // Ends because start moves past the last piece: for "a=1" end is 3, start becomes 4 and 4 <= 3
    // fails.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        std::string pair = query.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) {
            return PercentDecode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

RecordingServer::RecordingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so tests can run side by side. getsockname below
    // reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0) {
        throw std::runtime_error("recording server: cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since Serve uses the listening socket as soon as it runs.
    thread_ = std::thread([this] { Serve(); });
}

RecordingServer::~RecordingServer() {
    // Order matters: the flag ends the loop, the join waits for it, and only then is the socket
    // closed, so the thread never polls a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RecordingServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void RecordingServer::Reply(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    // Drops whatever was scripted for the path, so this becomes the one answer and repeats until
    // it is replaced.
    replies_[path].clear();
    replies_[path].emplace_back(status, std::move(body));
}

void RecordingServer::Queue(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    // Adds to the end without clearing. Reply with A and then Queue with B answers A, B, B,
    // because the last entry is kept.
    replies_[path].emplace_back(status, std::move(body));
}

std::vector<RecordedRequest> RecordingServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while the server thread adds
    // more.
    return requests_;
}

size_t RecordingServer::count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::optional<RecordedRequest> RecordingServer::Last(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Walks from the newest request back, so repeated calls to a path give the latest one.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->path == path) {
            return *it;
        }
    }
    return std::nullopt;
}

void RecordingServer::Serve() {
    while (!stop_) {
        pollfd fd{listener_, POLLIN, 0};
        // Waits 20 ms at most, so a stop request is noticed soon even when no client connects.
        if (::poll(&fd, 1, 20) <= 0) {
            continue;
        }
        int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) {
            Handle(client);
            ::close(client);
        }
    }
}

// Reads one request, records it and sends the scripted answer. A client that stays silent for two
// seconds or closes early is dropped without a record.
void RecordingServer::Handle(int socket) {
    std::string raw;
    char buffer[4096];
    // Stops at the blank line that ends the headers, or once 64 KiB have been read. A request body
    // is not parsed.
    while (raw.find("\r\n\r\n") == std::string::npos && raw.size() < (64u << 10)) {
        pollfd fd{socket, POLLIN, 0};
        if (::poll(&fd, 1, 2000) <= 0) {
            return;
        }
        ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        raw.append(buffer, static_cast<size_t>(got));
    }
    RecordedRequest request;
    size_t lineEnd = raw.find("\r\n");
    std::string line = raw.substr(0, lineEnd);
    size_t sp1 = line.find(' ');
    size_t sp2 = line.find(' ', sp1 + 1);
    request.method = line.substr(0, sp1);
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t question = target.find('?');
    // Drops the leading slash and the query: in "/ticket?id=1" the question mark is at 7, so 6
    // characters from position 1 give "ticket". Scripts therefore name paths without a slash.
    request.path = target.substr(1, question == std::string::npos ? std::string::npos : question - 1);
    request.query = question == std::string::npos ? "" : target.substr(question + 1);
    size_t pos = lineEnd + 2;
    while (pos < raw.size()) {
        size_t end = raw.find("\r\n", pos);
        // An empty line, where the next line break is right at pos, marks the end of the headers.
        if (end == std::string::npos || end == pos) {
            break;
        }
        std::string header = raw.substr(pos, end - pos);
        size_t colon = header.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace_back(header.substr(0, colon), Trim(header.substr(colon + 1)));
        }
        pos = end + 2;
    }

    // The answer for a path with no script, so an unexpected request shows up as an error in the
    // client.
    int status = 404;
    std::string body = "{}";
    {
        std::lock_guard lock(mutex_);
        auto it = replies_.find(request.path);
        if (it != replies_.end() && !it->second.empty()) {
            status = it->second.front().first;
            body = it->second.front().second;
            // The last reply is never removed, so a path goes on answering after its queue has run
            // down.
            if (it->second.size() > 1) {
                it->second.pop_front();
            }
        }
        // Recorded before the answer goes out, so a test that has seen the reply is sure to find
        // the request.
        requests_.push_back(request);
    }
    std::string reply =
        "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: application/json\r\n" +
        "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < reply.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return; the signal would otherwise end the test process.
        ssize_t n = ::send(socket, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace tv::test
