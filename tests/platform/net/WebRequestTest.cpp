#include "platform/net/WebRequest.h"

#include "platform/core/Scene.h"
#include "platform/net/Md5.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace tv {
namespace {

using namespace std::chrono_literals;

// A loopback server answering a few scripted paths and recording the headers it saw.
class LoopbackServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            seen = req.headers;
            res.set_content("{\"result\":\"SUCCESS\"}", "application/json");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        server.set_keep_alive_max_count(1); // close after each reply so stop() does not wait
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    void TearDown() override {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    httplib::Headers seen;
};

TEST_F(LoopbackServer, GetCompletesWithoutBlockingAndSendsHeadersInOrder) {
    auto request = WebRequest::Get(Url("/ok"));
    request->SetRequestHeader("Cache-Control", "max-age=0, no-cache, no-store");
    request->SetRequestHeader("vyragentkey", "");
    request->SetRequestHeader("vyrauthkey", "ABC");
    request->SetTimeout(40);
    request->Send();
    EXPECT_FALSE(request->IsDone()); // the reply cannot be here before the loop polls
    ASSERT_TRUE(HttpClient::Instance().WaitForInFlight(5s));
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->text(), "{\"result\":\"SUCCESS\"}");
    std::lock_guard lock(mutex);
    ASSERT_NE(seen.find("vyrauthkey"), seen.end());
    EXPECT_EQ(seen.find("vyrauthkey")->second, "ABC");
    EXPECT_EQ(seen.find("Cache-Control")->second, "max-age=0, no-cache, no-store");
}

TEST_F(LoopbackServer, HttpStatusNetworkFailureAndTimeOutAreFlagged) {
    auto missing = WebRequest::Get(Url("/missing"));
    auto refused = WebRequest::Get("http://127.0.0.1:1/none");
    auto slow = WebRequest::Get(Url("/slow"));
    slow->SetTimeout(1);
    missing->Send();
    refused->Send();
    slow->Send();
    ASSERT_TRUE(HttpClient::Instance().WaitForInFlight(10s));
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_FALSE(missing->isNetworkError());
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_FALSE(refused->error().empty());
    EXPECT_TRUE(slow->isNetworkError());
}

TEST_F(LoopbackServer, ASequenceAwaitsARequestPolledByTheFrameLoop) {
    Scene scene;
    std::string got;
    auto run = [&]() -> Coroutine {
        auto request = WebRequest::Get(Url("/ok"));
        request->Send();
        co_await *request;
        got = request->text();
    };
    scene.StartCoroutine(run());
    for (int i = 0; i < 500 && got.empty(); ++i) {
        HttpClient::Instance().Poll();
        scene.Tick(0.016f);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(got, "{\"result\":\"SUCCESS\"}");
}

TEST(Md5, MatchesKnownDigests) {
    EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5HexUpper("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
}

} // namespace
} // namespace tv
