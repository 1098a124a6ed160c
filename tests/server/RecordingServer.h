// A loopback HTTP server for protocol tests: answers each path with scripted replies and records
// every request's path, query and headers exactly as they arrived, in order.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tv::test {

struct RecordedRequest {
    std::string method;
    std::string path;  // without the leading "/"
    std::string query; // everything after "?", as sent
    std::vector<std::pair<std::string, std::string>> headers;

    // A header's value; an empty value and a missing header both read as empty text here.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The names of the headers, in the order they were sent.
    std::vector<std::string> HeaderNames() const;
    // A query parameter, percent-decoded; nothing when absent.
    std::optional<std::string> Param(const std::string& name) const;
};

class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // "http://127.0.0.1:PORT/".
    std::string base() const;
    // Sets the reply to every later request of a path.
    void Reply(const std::string& path, std::string body, int status = 200);
    // Adds a reply after those set for a path; the last one answers every later request.
    void Queue(const std::string& path, std::string body, int status = 200);
    std::vector<RecordedRequest> requests() const;
    size_t count() const;
    // The last request to a path.
    std::optional<RecordedRequest> Last(const std::string& path) const;

private:
    void Serve();
    void Handle(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<std::pair<int, std::string>>> replies_;
    std::vector<RecordedRequest> requests_;
};

} // namespace tv::test
