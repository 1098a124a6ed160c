/*
 * Exercises WebRequest and HttpClient against local HTTP and HTTPS servers, along with the MD5
 * helper. Each server listens on its own thread, while the test thread sends requests and drives
 * the client by waiting or polling. A reply therefore shows up only once the client has been
 * polled. The HTTPS test creates its own certificate authority on disk and checks that the client
 * accepts the server only after being given that authority's file.
 */
#include "platform/net/WebRequest.h"

#include "platform/core/Scene.h"
#include "platform/net/Md5.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <thread>
#include <unistd.h>

namespace tv {
namespace {

using namespace std::chrono_literals;

// A loopback server answering a few scripted paths and recording the headers it saw.
class LoopbackServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads the same headers, so both
            // sides take the mutex.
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
        // Nothing may be sent, and stop() may not be called, before the server is really
        // listening, so set-up waits for it.
        while (!server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    void TearDown() override {
        // The thread stays inside listen_after_bind until the server stops, so stopping has to
        // come before the join.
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
    // An ASSERT guards the iterator, because the next line dereferences it.
    ASSERT_NE(seen.find("vyrauthkey"), seen.end());
    EXPECT_EQ(seen.find("vyrauthkey")->second, "ABC");
    EXPECT_EQ(seen.find("Cache-Control")->second, "max-age=0, no-cache, no-store");
}

TEST_F(LoopbackServer, HttpStatusNetworkFailureAndTimeOutAreFlagged) {
    auto missing = WebRequest::Get(Url("/missing"));
    // No server is expected on port 1, so the connection is refused. That is a network error with
    // a message, unlike the 404, which is a complete reply.
    auto refused = WebRequest::Get("http://127.0.0.1:1/none");
    auto slow = WebRequest::Get(Url("/slow"));
    // One second is shorter than the 1.5 s the handler sleeps, so the request times out before the
    // reply is written.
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
    // The coroutine reads its captures through this closure object, even after a suspension.
    // Keeping the lambda in a named variable lets it outlive the coroutine's run; a temporary
    // would be gone by the first resume.
    auto run = [&]() -> Coroutine {
        auto request = WebRequest::Get(Url("/ok"));
        request->Send();
        // The request is a local of the coroutine and so stays alive while the sequence is
        // suspended on it.
        co_await *request;
        got = request->text();
    };
    scene.StartCoroutine(run());
    // Poll moves the network on and Tick resumes the sequence, so both are needed in each pass.
    // The 500 passes of at least 2 ms bound the wait if no reply comes.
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

// A private certificate authority and a certificate it signed for 127.0.0.1, written as PEM files.
struct PrivateAuthority {
    std::filesystem::path dir;
    std::filesystem::path ca, cert, key;

    // The process id in the folder name keeps test runs going on at the same time from overwriting
    // each other's files. The root signs itself, and the leaf is signed with the root's key and
    // names the root as its issuer.
    explicit PrivateAuthority(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        ca = dir / "ca.pem";
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        EVP_PKEY* leafKey = EVP_EC_gen("P-256");
        X509* root = Make(caKey, caKey, nullptr, "Turrevane Test CA", true);
        X509* leaf = Make(leafKey, caKey, root, "127.0.0.1", false);
        Write(ca, [&](FILE* f) { PEM_write_X509(f, root); });
        Write(cert, [&](FILE* f) { PEM_write_X509(f, leaf); });
        Write(key, [&](FILE* f) { PEM_write_PrivateKey(f, leafKey, nullptr, nullptr, 0, nullptr, nullptr); });
        // The files are written, so the in-memory objects can go. Each certificate holds its own
        // reference to its public key, which makes the order of these frees unimportant.
        X509_free(root);
        X509_free(leaf);
        EVP_PKEY_free(caKey);
        EVP_PKEY_free(leafKey);
    }
    ~PrivateAuthority() {
        // The overload with an error code does not throw on a failed removal, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Builds and signs one certificate, which the caller must free. A null issuer means
    // self-signed: the certificate's own subject then serves as issuer name too.
    static X509* Make(EVP_PKEY* subjectKey, EVP_PKEY* signer, X509* issuer, const char* cn, bool isCa) {
        X509* x = X509_new();
        // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), isCa ? 1 : 2);
        // Valid from a minute ago until an hour from now, so a check within the same second or a
        // small clock step does not fail.
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, subjectKey);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
        // Must follow the subject entry above, because a self-signed certificate copies that name
        // here.
        X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer) : X509_get_subject_name(x));
        X509V3_CTX ctx;
        X509V3_set_ctx(&ctx, issuer != nullptr ? issuer : x, x, nullptr, nullptr, 0);
        // A null value marks an extension to leave out. Only the leaf gets the alternative name,
        // and it is an IP entry because the client connects by address, not by host name.
        const char* ext[][2] = {{"basicConstraints", isCa ? "critical,CA:TRUE" : "CA:FALSE"},
                                {"keyUsage", isCa ? "critical,keyCertSign,cRLSign" : "digitalSignature"},
                                {"subjectAltName", isCa ? nullptr : "IP:127.0.0.1"}};
        for (const auto& [name, value] : ext) {
            if (value != nullptr) {
                X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, name, value);
                // The certificate takes a copy, so the extension is freed right after.
                X509_add_ext(x, e, -1);
                X509_EXTENSION_free(e);
            }
        }
        // The signature covers the fields and extensions, so signing comes last; a later change
        // would invalidate it.
        X509_sign(x, signer, EVP_sha256());
        return x;
    }
    template <typename F>
    static void Write(const std::filesystem::path& p, F f) {
        FILE* file = std::fopen(p.c_str(), "wb");
        f(file);
        std::fclose(file);
    }
};

TEST(CaFile, APrivateAuthorityIsTrustedOnlyOnceItsFileIsGiven) {
    PrivateAuthority pa("turrevane-ca");
    httplib::SSLServer https(pa.cert.c_str(), pa.key.c_str());
    https.Get("/ok",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("yes", "text/plain"); });
    https.set_keep_alive_max_count(1);
    const int port = https.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { https.listen_after_bind(); });
    while (!https.is_running()) {
        std::this_thread::sleep_for(1ms);
    }
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/ok";
    // Makes a new request per call, so the same address can be tried before and after the
    // authority is added.
    auto fetch = [&] {
        auto r = WebRequest::Get(url);
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(HttpClient::Instance().WaitForInFlight(15s));
        return r;
    };
    EXPECT_TRUE(fetch()->isNetworkError()) << "an unknown authority is refused";

    std::string error;
    EXPECT_FALSE(HttpClient::Instance().TrustCaFile((pa.dir / "missing.pem").string(), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // The key file can be read but holds no certificate, so this covers a different failure from
    // the missing file.
    EXPECT_FALSE(HttpClient::Instance().TrustCaFile(pa.key.string(), error)) << "a key is no authority";
    ASSERT_TRUE(HttpClient::Instance().TrustCaFile(pa.ca.string(), error)) << error;
    auto trusted = fetch();
    EXPECT_FALSE(trusted->isNetworkError()) << trusted->error();
    EXPECT_EQ(trusted->text(), "yes");

    // The client instance is shared with the other tests, so its authority setting is replaced and
    // its idle connections are closed before this server goes away.
    HttpClient::Instance().SetCaBundle("");
    HttpClient::Instance().CloseIdleConnections();
    https.stop();
    serving.join();
}

} // namespace
} // namespace tv
