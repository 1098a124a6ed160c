// The standalone program and the embedded server: start-up, flags, HTTPS, crash safety, schema checks.
#include "gameserver/EmbeddedServer.h"
#include "gameserver/LogText.h"
#include "gameserver/Nickname.h"
#include "gameserver/ServerFixture.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace gameserver::test {
namespace {

// A turrevane-server child process, with its stderr read back through a pipe.
class Child final : public Endpoint {
public:
    // Forks, then replaces the child with the server program while the parent keeps the read end
    // of the pipe. If the pipe cannot be made, pid_ and err_ stay at -1 and the destructor has
    // nothing to kill or close.
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // After dup2 the child's stderr is itself the write end, so both original descriptors
            // can be closed.
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            // execv takes pointers to non-const char, so the program path and the arguments are
            // copied into strings that stay alive until the call.
            std::string exe = TURREVANE_SERVER_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers inherited from the test process.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or reads from the pipe would never reach
        // end of file after the child exits.
        close(fds[1]);
        err_ = fds[0];
    }
    ~Child() override {
        // Once the child has been reaped its pid may belong to another process, so it must not be
        // signalled again.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) {
            close(err_);
        }
    }

    // Reads stderr until the listening line and returns the port, or 0 when the child exits first.
    int WaitListening() {
        std::string line;
        char ch = 0;
        // Reading one byte at a time takes nothing beyond the listening line; later output stays
        // in the pipe for Wait, while output_ keeps what was read so far.
        while (read(err_, &ch, 1) == 1) {
            output_.push_back(ch);
            if (ch != '\n') {
                line.push_back(ch);
                continue;
            }
            const auto at = line.find("listening on http://127.0.0.1:");
            if (at != std::string::npos) {
                // stoi stops at the first character that is not a digit. Tests pass port 0, so
                // this line is how they learn which port was really bound.
                port_ = std::stoi(line.substr(at + std::string("listening on http://127.0.0.1:").size()));
                return port_;
            }
            line.clear();
        }
        return 0;
    }

    // Waits for the exit and returns its status and everything written to stderr.
    int Wait() {
        char buf[512];
        ssize_t n = 0;
        // The pipe is drained before waitpid because a child blocked on a full pipe would not
        // exit. The loop ends when stderr is closed, so call this only for a child that ends by
        // itself.
        while ((n = read(err_, buf, sizeof buf)) > 0) {
            output_.append(buf, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        // Death by a signal gives -1, which no exit status can equal, since those run from 0 to
        // 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // SIGKILL cannot be caught, so the server gets no chance to shut down in order. Waiting for
    // the process to be gone means its file locks are released before a test starts another server
    // on the same database.
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

    const std::string& output() const { return output_; }
    int port() const override { return port_; }
    std::int64_t NowUtc() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    int port_ = 0;
    bool reaped_ = false;
    std::string output_;
};

const std::string EconomyFile = std::string(TURREVANE_ASSETS_DIR) + "/economy.json";

// Each case must make the program exit with status 2 and name the problem on stderr. A child that
// started to serve instead would keep its stderr open, and Wait would not return. The texts are
// matched as substrings, so a case may give just the start of a message.
TEST(Standalone, RefusesBadFlagsWithAClearText) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--port", "http"}, "--port must be a number from 0 to 65535, not 'http'"},
        {{"--port", "70000"}, "--port must be a number"},
        {{"--port"}, "option --port needs a value"},
        {{"--colour", "red"}, "unknown option '--colour'"},
        {{"--tls-cert", "cert.pem"}, "--tls-cert and --tls-key go together"},
        {{"--sync", "sometimes"}, "--sync must be full or normal"},
        {{"--economy", "/nonexistent/economy.json"}, "cannot read economy file /nonexistent/economy.json"},
        {{"--db", "/nonexistent/dir/game.sqlite"}, "cannot open database /nonexistent/dir/game.sqlite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Child child(c.args);
        EXPECT_EQ(child.Wait(), 2);
        EXPECT_NE(child.output().find(c.says), std::string::npos) << child.output();
    }
}

// The asset economy with runs allowed to end at once, for tests that log games back to back.
std::string InstantRunEconomy(const std::filesystem::path& dir) {
    std::ifstream in(EconomyFile);
    json doc = json::parse(in);
    // The braces make a JSON array holding one zero, not a bare number.
    doc["game"]["min_clear_seconds"] = {0};
    const auto file = dir / "economy.json";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before a server opens it.
    std::ofstream(file) << doc.dump();
    return file.string();
}

// Kills the server while four writers are busy, starts it again on the same database, and compares
// each account with the last level its client saw acknowledged.
TEST(Standalone, KilledDuringWritesRestartsWithEveryAcknowledgedTransaction) {
    const auto dir = FreshDir("kill");
    const std::string db = (dir / "game.sqlite").string();
    const std::vector<std::string> args = {
        "--port", "0", "--db", db, "--economy", InstantRunEconomy(dir), "--quiet", "--rate", "0"};
    const Economy e = AssetEconomy();
    constexpr int Writers = 4;
    constexpr int Gold = 7;
    // One slot for each writer, so no lock is needed; the slots are read after the threads are
    // joined. A slot stays 0 when its writer got no clear acknowledged.
    std::array<int, Writers> acked{};
    // A write the server answered with a failure is a failed write, not one it never acknowledged.
    std::atomic<int> failedWrites{0};
    {
        Child child(args);
        ASSERT_GT(child.WaitListening(), 0) << child.output();
        std::atomic<int> total{0};
        std::atomic<bool> stop{false};
        std::atomic<int> finished{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < Writers; ++w) {
            writers.emplace_back([&, w] {
                Player p(child, "writer" + std::to_string(w));
                // Stages are played from 0, so the account must start at level 0. Leaving early
                // still raises finished, or the wait below could go on for ever.
                if (p.MyInfo()["level"] != 0) {
                    ++finished;
                    return;
                }
                // Each acknowledged clear raises the level by one and pays a fixed sum.
                for (int stage = 0; stage < StageCount && !stop; ++stage) {
                    Reply bead = p.UseBead();
                    // A refused bead stands in for the log reply, so the checks below cover both
                    // requests, and the token is read only from a successful reply.
                    Reply log =
                        bead.Result() == "SUCCESS" ? p.GameLog(stage, 1, Gold, bead.body["token"]) : bead;
                    // Tested before the result, so that a request cut off by the kill is not
                    // counted as a failed write.
                    if (log.status == 0) {
                        break; // no reply: the server is gone
                    }
                    if (log.Result() != "SUCCESS") {
                        ++failedWrites;
                        break;
                    }
                    acked[static_cast<std::size_t>(w)] = log.body["level"];
                    ++total;
                }
                ++finished;
            });
        }
        // Forty acknowledged clears are enough. The second condition ends the wait when every
        // writer has given up, and the count check after the joins then reports the shortfall.
        while (total < 40 && finished < Writers) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The kill comes before stop is set, so that writers are still sending when the server
        // dies. In the other order they could fall idle first, and the test would no longer
        // interrupt a write.
        child.Kill();
        stop = true;
        for (auto& t : writers) {
            t.join();
        }
        EXPECT_GE(total, 40) << child.output();
    }
    EXPECT_EQ(failedWrites, 0) << "writes failed before the kill";
    Child again(args);
    ASSERT_GT(again.WaitListening(), 0) << again.output();
    for (int w = 0; w < Writers; ++w) {
        SCOPED_TRACE(w);
        Player p(again, "writer" + std::to_string(w));
        const json info = p.MyInfo();
        const int level = info["level"];
        // The one request in flight at the kill may have committed without its reply arriving.
        EXPECT_GE(level, acked[static_cast<std::size_t>(w)]);
        EXPECT_LE(level, acked[static_cast<std::size_t>(w)] + 1);
        // Level and gold must agree whichever side of the kill the last clear fell on: level 12
        // has to come with the starting gold plus 84.
        EXPECT_EQ(info["gold"], e.startGold + Gold * level) << "a transaction is all or nothing";
    }
    std::filesystem::remove_all(dir);
}

TEST(Embedded, StartsOnAFreeLoopbackPortWithItsDatabaseInTheProfile) {
    const auto dir = FreshDir("embedded");
    EmbeddedOptions o;
    // Neither of the two nested directories is made here, so Start has to create them before the
    // database can exist.
    o.profileDir = dir / "profile" / "nested";
    o.economyFile = EconomyFile;
    std::string error;
    auto server = EmbeddedServer::Start(o, error);
    ASSERT_TRUE(server) << error;
    EXPECT_GT(server->Port(), 0);
    EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(server->Port()) + "/");
    EXPECT_TRUE(std::filesystem::exists(o.profileDir / EmbeddedServer::DatabaseName));

    // Lets Player, which talks to an Endpoint, reach the embedded server through its port number.
    struct Loopback final : Endpoint {
        int p;
        explicit Loopback(int port) : p(port) {}
        int port() const override { return p; }
        std::int64_t NowUtc() const override { return SystemClock().Now().utc; }
    };
    std::string sign;
    {
        Loopback at(server->Port());
        Player player(at, "local.player");
        sign = player.MyInfo()["sign"];
        EXPECT_EQ(player.Get("change_state", "nick", {{"val", "Snake Charmer"}, {"key", ""}}).Result(),
                  "SUCCESS");
    }
    // A second Stop must do no harm. The reset then destroys the server before another one opens
    // the same database.
    server->Stop();
    server->Stop();
    server.reset();

    auto restarted = EmbeddedServer::Start(o, error);
    ASSERT_TRUE(restarted) << error;
    Loopback at(restarted->Port());
    const json info = Player(at, "local.player").MyInfo();
    // The same sign and nickname show that the second server found the stored account and did not
    // create a new one under that id.
    EXPECT_EQ(info["sign"], sign);
    EXPECT_EQ(info["nick"], "Snake Charmer");
    restarted.reset();

    o.economyFile = dir / "missing.json";
    EXPECT_FALSE(EmbeddedServer::Start(o, error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// A throwaway self-signed certificate for 127.0.0.1.
void WriteCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    // A failed ASSERT returns from the enclosing function without a value, so this helper has to
    // stay void.
    ASSERT_NE(pkey, nullptr);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Both offsets are seconds from now, so the certificate is valid from this moment for one
    // hour.
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    // This pointer belongs to the certificate: adding an entry edits the certificate itself, and
    // the name must not be freed separately.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Using the subject as issuer and signing with the certificate's own key is what makes it
    // self-signed. The signature covers the fields set above, so it has to come after them.
    X509_set_issuer_name(x, name);
    ASSERT_GT(X509_sign(x, pkey, EVP_sha256()), 0);
    FILE* f = std::fopen(cert.c_str(), "wb");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(key.c_str(), "wb");
    // With no cipher given the key is written unencrypted, so the server can load it without a
    // passphrase.
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

TEST(Standalone, ServesHttpsWithACertificate) {
    const auto dir = FreshDir("tls");
    WriteCertificate(dir / "cert.pem", dir / "key.pem");
    std::string error;
    auto store = Store::Open(dir / "game.sqlite", SyncMode::Normal, error);
    ASSERT_TRUE(store) << error;
    auto service =
        std::make_shared<GameService>(AssetEconomy(), std::move(store), std::make_shared<SystemClock>());
    HttpOptions o;
    // Port 0 lets the system choose a free port; the client below asks the server which one it
    // got.
    o.port = 0;
    o.threads = 2;
    o.logRequests = false;
    o.tlsCert = (dir / "cert.pem").string();
    o.tlsKey = (dir / "key.pem").string();
    HttpServer https(service, o, [](const std::string&) {});
    ASSERT_TRUE(https.Start(error)) << error;
    httplib::SSLClient cli("127.0.0.1", https.Port());
    // No authority vouches for a self-signed certificate, so verification would reject the
    // connection before any request was made.
    cli.enable_server_certificate_verification(false);
    // The same time text goes into the query twice, as the date and as the first part of the key,
    // which is date then id. If d were 100, the query would carry date=100 and key=100secure.
    const std::string d = std::to_string(SystemClock().Now().utc);
    auto res = cli.Get(("/myinfo?id=secure&date=" + d + "&work=myinfo&key=" + d + "secure").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["result"], "SUCCESS");
    https.Stop();

    // The certificate file is readable PEM but holds no private key, so loading the pair must
    // fail, and Bind already has to report it.
    o.tlsKey = (dir / "cert.pem").string();
    HttpServer broken(service, o, [](const std::string&) {});
    EXPECT_FALSE(broken.Bind(error));
    EXPECT_NE(error.find("cannot load the TLS certificate"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(Store, RefusesADatabaseFromANewerServer) {
    const auto dir = FreshDir("schema");
    const auto file = dir / "game.sqlite";
    std::string error;
    // The opened store is a temporary, gone at the end of this statement, so the plain SQLite
    // connection below has the file to itself.
    ASSERT_TRUE(Store::Open(file, SyncMode::Normal, error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Only the version number changes and the tables stay as they are, so a refusal can come from
    // nothing but that number, which the error must name.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(Store::Open(file, SyncMode::Normal, error));
    EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(Store, ADamagedDatabaseIsRefusedAtStartAndAnEmptyFileBecomesANewOne) {
    const auto dir = FreshDir("damaged");
    const auto file = dir / "game.sqlite";
    std::string error;
    {
        auto store = Store::Open(file, SyncMode::Normal, error);
        ASSERT_TRUE(store) << error;
        // The service takes over the store, so leaving this block closes the database before its
        // bytes are overwritten.
        auto service =
            std::make_shared<GameService>(AssetEconomy(), std::move(store), std::make_shared<SystemClock>());
        for (int i = 0; i < 50; ++i) {
            Params params{{"id", "p" + std::to_string(i)},
                          {"date", std::to_string(SystemClock().Now().utc)},
                          {"work", "myinfo"}};
            ServiceRequest r;
            r.path = "myinfo";
            r.params = &params;
            ASSERT_EQ(service->Handle(r).status, 200);
        }
    }
    // Scribble over the pages after the first, as a failing disk would.
    {
        // Opening for both reading and writing keeps the existing contents; an output stream
        // opened for writing alone would truncate the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 4196 to 12387. The header at the start of the file stays whole, so it
        // still looks like a SQLite database and the damage has to be found further in.
        f.seekp(4096 + 100);
        const std::string junk(8192, '\x5A');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_FALSE(Store::Open(file, SyncMode::Normal, error));
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    // The standalone program must turn the same refusal into exit status 2, as it does for bad
    // flags.
    Child child({"--port", "0", "--db", file.string(), "--economy", EconomyFile});
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(child.output().find("is damaged"), std::string::npos) << child.output();

    const auto empty = dir / "empty.sqlite";
    // SQLite takes a file of zero bytes as an empty database. The braces matter: with parentheses
    // this line would be read as declaring a stream named empty.
    std::ofstream{empty};
    EXPECT_TRUE(Store::Open(empty, SyncMode::Normal, error)) << error;
    std::filesystem::remove_all(dir);
}

// Builds a current database, takes it back to version one by hand, and opens it again so that the
// upgrade runs on a row written the old way.
TEST(Store, AVersionOneDatabaseGainsTheNewColumnsAndFoldedNicknameKeys) {
    const auto dir = FreshDir("upgrade");
    const auto file = dir / "game.sqlite";
    std::string error;
    ASSERT_TRUE(Store::Open(file, SyncMode::Normal, error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Put the file back to version one, with a name keyed the old way.
    const char* downgrade =
        "DROP INDEX game_tokens_by_issued; ALTER TABLE accounts DROP COLUMN gold_day; "
        "ALTER TABLE accounts DROP COLUMN gold_earned; UPDATE schema_version SET version = 1; "
        "INSERT INTO accounts(user_id, sign_key, nick, nick_key, gold, level, best_score, head_type, "
        "created, "
        "ticket_time, day_gift_idx, daily_day, wheel_position) "
        "VALUES('old', 'k', '\xEF\xBC\xA1"
        "dmin', '\xEF\xBD\x81"
        "dmin', 7, 0, 0, 100, 0, 0, 0, 0, 0);";
    // The nickname and its key begin with a full-width letter A, in upper and lower case. The
    // literals are split after the hex escapes because the following d would otherwise be read as
    // one more hex digit.
    ASSERT_EQ(sqlite3_exec(db, downgrade, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    // This open does the upgrade. The store is again a temporary, so it is closed before the
    // result is read through a plain connection.
    ASSERT_TRUE(Store::Open(file, SyncMode::Normal, error)) << error;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT nick_key, gold_day, (SELECT version FROM schema_version) FROM accounts "
                           "WHERE user_id = 'old'",
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The stored key began with a full-width letter, so it matches the key of plain admin only if
    // the upgrade rewrote existing rows as well as adding columns.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), NickKey("admin"));
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    EXPECT_EQ(sqlite3_column_int(st, 2), Store::SchemaVersion());
    // The statement must be finalised first, since sqlite3_close refuses to close a connection
    // that still has one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}

TEST(LogText, EscapesEverythingThatIsNotPlainlyPrintable) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"plain id-42@x.y", "plain id-42@x.y"},
        {"tab\tnew\nline", "tab\\u{0009}new\\u{000A}line"},
        {"esc\x1B[2J", "esc\\u{001B}[2J"},
        {"c1\xC2\x9B", "c1\\u{009B}"},
        {"rtl\xE2\x80\xAE"
         "evil",
         "rtl\\u{202E}evil"},
        {"zw\xE2\x80\x8Dj", "zw\\u{200D}j"},
        {"ls\xE2\x80\xA8", "ls\\u{2028}"},
        {"bad\xFF\xFE", "bad\\xFF\\xFE"},
        {"back\\slash", "back\\\\slash"},
        {"\xEC\x9A\xA9\xEA\xB0\x90", "\xEC\x9A\xA9\xEA\xB0\x90"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogText(c.in), c.out);
    }
    // The second argument caps the text: of a hundred letters four are kept, and the dots are
    // added on top of that limit.
    EXPECT_EQ(LogText(std::string(100, 'a'), 4), "aaaa...");
}

// The least clear time must never refuse an honest run: per chapter it stays at or below the
// stage table's course length at the snake's top speed (9.4 units a second). Chapter 0 has no
// column; its course of 120 is written in the scene.
TEST(EconomyFile, LeastClearTimesFitTheStageTable) {
    std::ifstream csv(std::string(TURREVANE_ASSETS_DIR) + "/stage_table.csv");
    std::string line;
    // Index 0 is chapter 0, so the first value after the row's label lands at index 1 and column
    // numbers match chapter numbers.
    std::vector<double> distance{120.0};
    while (std::getline(csv, line)) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test; 9 is the length of the label with its comma.
        if (line.rfind("Distance,", 0) == 0) {
            std::stringstream cells(line.substr(9));
            std::string cell;
            while (std::getline(cells, cell, ',')) {
                // stod throws on an empty cell, so a gap in the row fails the test and cannot
                // shift later chapters by one.
                distance.push_back(std::stod(cell));
            }
        }
    }
    // The loop below indexes this list by chapter, so the test stops here unless the row gave at
    // least 19 values besides the one for chapter 0.
    ASSERT_GE(distance.size(), 20u);
    const Economy e = AssetEconomy();
    for (int chapter = 0; chapter < StageCount / StagesPerChapter; ++chapter) {
        SCOPED_TRACE(chapter);
        // Asks for the first stage of the chapter, which stands for the whole chapter here.
        const int least = e.MinClearSeconds(chapter * StagesPerChapter);
        EXPECT_GT(least, 0);
        // For chapter 0 the bound is 120 / 9.4, about 12.77, so the least time may be 12 whole
        // seconds but not 13.
        EXPECT_LE(least, distance[static_cast<std::size_t>(chapter)] / 9.4);
    }
}

// Each case damages the valid economy in one place, and the parser must refuse it with a text that
// points to that place.
TEST(EconomyFile, NamesWhereABrokenFileIsWrong) {
    std::ifstream in(EconomyFile);
    const json good = json::parse(in);
    struct Case {
        std::function<void(json&)> breakIt;
        const char* says;
    };
    const Case cases[] = {
        {[](json& j) { j["simcity"].erase(20); }, "simcity must hold 21 lots"},
        {[](json& j) { j["luckywheel"]["segments"][3]["position"] = 0; }, "repeats position 0"},
        {[](json& j) { j["luckywheel"]["segments"].erase(7); }, "must hold eight segments"},
        {[](json& j) { j["daygift"].erase(6); }, "daygift must hold at least seven days"},
        {[](json& j) { j["ticket"]["ticket_max"] = "five"; }, "ticket.ticket_max must be an integer"},
        {[](json& j) {
             // The braces become the JSON array [100, 200], one price short of the three required.
             j["revive"]["revive_gold"] = {100, 200};
         },
         "revive.revive_gold must hold three prices"},
        {[](json& j) { j["shopitem"][0]["pay_amt"] = -1; }, "shopitem[0].pay_amt must be from 0"},
        {[](json& j) { j.erase("game"); }, ".game is missing"},
    };
    std::string error;
    // The untouched economy must parse first; otherwise the refusals below would say nothing about
    // the single change each case makes.
    EXPECT_TRUE(ParseEconomy(good.dump(), error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Every case starts from a new copy, so the damage of one does not carry over to the next.
        json broken = good;
        c.breakIt(broken);
        EXPECT_FALSE(ParseEconomy(broken.dump(), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Text that is not JSON at all must also come back as a failed parse, not as an exception
    // leaving ParseEconomy.
    EXPECT_FALSE(ParseEconomy("{not json", error));
}

} // namespace
} // namespace gameserver::test
