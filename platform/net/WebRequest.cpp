#include "platform/net/WebRequest.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <curl/curl.h>
#include <fstream>
#include <iterator>

namespace tv {

namespace {
// Curl calls this once per piece of the body, so the limit is checked against the running total; a
// body of exactly kMaxBodyBytes still passes.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * count;
    if (body->size() + bytes > WebRequest::kMaxBodyBytes) {
        return 0; // curl ends the transfer with a write error
    }
    body->append(data, bytes);
    return bytes;
}
} // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest() {
    if (headerList_) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    }
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    for (auto& h : headers_) {
        // Names are compared exactly, including case. A replaced header keeps its first place in
        // the sending order.
        if (h.first == name) {
            h.second = std::move(value);
            return;
        }
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

namespace {
WebRequest::StandIn& StandInSlot() {
    // A function-local static is built on first use, so a hook can be set during start-up whatever
    // the order of other statics.
    static WebRequest::StandIn standIn;
    return standIn;
}
WebRequest::Observer& ObserverSlot() {
    static WebRequest::Observer observer;
    return observer;
}
} // namespace

void WebRequest::SetStandIn(StandIn standIn) {
    StandInSlot() = std::move(standIn);
}

void WebRequest::SetObserver(Observer observer) {
    ObserverSlot() = std::move(observer);
}

void WebRequest::CompleteWith(long status, std::string body, bool networkError, std::string error) {
    // The first outcome stands. Setting sent_ below also turns a later Send() into a no-op.
    if (done_) {
        return;
    }
    sent_ = true;
    done_ = true;
    networkError_ = networkError;
    responseCode_ = networkError ? 0 : status;
    body_ = std::move(body);
    error_ = std::move(error);
    if (const Observer& observer = ObserverSlot()) {
        observer(*this);
    }
}

void WebRequest::Send() {
    if (sent_) {
        return;
    }
    if (const StandIn& standIn = StandInSlot(); standIn && standIn(*this)) {
        return;
    }
    sent_ = true;
    // The client keeps the request alive until it completes; a caller may drop its reference.
    HttpClient::Instance().Start(shared_from_this());
}

void WebRequest::Abort() {
    // Does nothing before the request is sent or after it is done.
    if (sent_ && !done_) {
        HttpClient::Instance().Cancel(this);
    }
}

void WebRequest::Complete(int curlCode, long status, std::string error) {
    done_ = true;
    responseCode_ = status;
    networkError_ = curlCode != CURLE_OK;
    error_ = std::move(error);
    if (networkError_) {
        // A status may have arrived before the transfer broke off; dropping it keeps isHttpError()
        // and isNetworkError() from both being true.
        responseCode_ = 0;
    }
    if (const Observer& observer = ObserverSlot()) {
        observer(*this);
    }
}

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Transfers still running are dropped without Complete(), so the observer does not hear of
    // them. Each easy handle leaves the multi handle before either is cleaned up.
    for (auto& r : active_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
        curl_easy_cleanup(static_cast<CURL*>(r->easy_));
        r->easy_ = nullptr;
    }
    active_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void HttpClient::Start(const std::shared_ptr<WebRequest>& request) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        // This request completes inside Send() and never enters active_.
        request->Complete(CURLE_FAILED_INIT, 0, "could not create a transfer");
        return;
    }
    request->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for time-outs, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle_.empty()) {
        // The system's folder of authorities stays trusted beside the file.
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle_.c_str());
    }
    if (request->timeoutSeconds_ > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request->timeoutSeconds_));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // Curl writes straight into the request's body, so the request must outlive the transfer; its
    // entry in active_ sees to that.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request->body_);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request->headers_) {
        // A header value with a line break would split into two headers; refuse it.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            Log::Error("WebRequest: header " + name + " has a line break and is not sent");
            continue;
        }
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // Curl keeps a pointer to this list rather than a copy, so the request holds it and frees it
    // only in its destructor.
    request->headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    active_.push_back(request);
    // Polling now starts the connection without waiting for the next frame. It can also finish
    // requests, so observers may run before Send() returns.
    Poll();
}

void HttpClient::CloseIdleConnections() {
    // The multi handle must not be replaced while transfers are attached to it.
    if (!active_.empty()) {
        return;
    }
    // The multi handle owns the connection cache; a fresh one starts with none.
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = curl_multi_init();
}

void HttpClient::Finish(void* easy, int code) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& r) { return r->easy_ == easy; });
    if (it == active_.end()) {
        return;
    }
    // This copy keeps the request alive through Complete(), since the entry erased next may be the
    // last reference.
    std::shared_ptr<WebRequest> request = *it;
    active_.erase(it);
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_RESPONSE_CODE, &status);
    // An aborted transfer leaves the last reply time as it was; otherwise 250000 microseconds is
    // stored as 0.25 s. Status and time must be read before the handle is cleaned up below.
    if (code != CURLE_ABORTED_BY_CALLBACK) {
        curl_off_t micros = 0;
        if (curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_TOTAL_TIME_T, &micros) == CURLE_OK) {
            lastReplySeconds_ = static_cast<double>(micros) / 1e6;
        }
    }
    std::string error = code == CURLE_OK ? std::string() : curl_easy_strerror(static_cast<CURLcode>(code));
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
    request->easy_ = nullptr;
    request->Complete(code, status, std::move(error));
}

void HttpClient::Cancel(WebRequest* request) {
    if (request->easy_) {
        Finish(request->easy_, CURLE_ABORTED_BY_CALLBACK);
    }
}

void HttpClient::Poll() {
    if (active_.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            // The handle and result are passed by value because removing the handle in Finish()
            // invalidates msg.
            Finish(msg->easy_handle, msg->data.result);
        }
    }
}

bool HttpClient::WaitForInFlight(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    // Polling before the time check lets replies that are already there count even with a limit of
    // zero.
    Poll();
    while (!active_.empty()) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        int ready = 0;
        // Sleeps until there is socket activity, but at most 100 ms at a time: with 250 ms left it
        // waits up to 100, polls, and works out the remainder again.
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0,
                        static_cast<int>(std::min<long long>(left.count(), 100)), &ready);
        Poll();
    }
    return true;
}

} // namespace tv

namespace tv {

bool HttpClient::TrustCaFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        error = path + " holds no PEM certificate";
        return false;
    }
    // Only the path is kept, and Start() gives it to curl for each later transfer, so the file
    // must stay in place. A failed call leaves the earlier bundle set.
    caBundle_ = path;
    return true;
}

} // namespace tv
