// turrevane-server: the reference game server as a program of its own.
#include "gameserver/Economy.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpServer.h"
#include "gameserver/Store.h"
#include "platform/core/AssetPaths.h"
#include "turrevane/Version.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

// The defaults quoted here are plain text and must be kept in step with HttpOptions (port 8077, 64
// connections per address) and with the values main sets itself (rate 50, 20 new accounts).
constexpr const char* Usage =
    "usage: turrevane-server [options]\n"
    "  --port N          TCP port to listen on (default 8077; 0 picks a free one)\n"
    "  --bind ADDRESS    address to listen on (default 127.0.0.1)\n"
    "  --db FILE         SQLite database (default turrevane-server.sqlite)\n"
    "  --economy FILE    economy rules (default ../share/turrevane/economy.json from the program's folder)\n"
    "  --tls-cert FILE   serve HTTPS with this PEM certificate (needs --tls-key)\n"
    "  --tls-key FILE    PEM private key for --tls-cert\n"
    "  --threads N       worker threads (default twice the hardware threads, at least 64)\n"
    "  --sync MODE       full (default): a commit survives power loss; normal: it survives a crash\n"
    "  --max-connections N        open connections in all (default 10000)\n"
    "  --max-per-address N        open connections per client address (default 64; 0: no cap)\n"
    "  --rate N                   requests per second per client address (default 50; 0: no limit)\n"
    "  --new-accounts N           new accounts per hour per client address (default 20; 0: no limit)\n"
    "  --quiet           do not log each request\n"
    "  --version         print the version\n"
    "  --help            show this text\n";

// Returns the exit status so that main can report and leave in one statement. Status 2 means the
// server did not get as far as serving; a failed Serve gives 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "turrevane-server: %s\n", message.c_str());
    return 2;
}

// Reads a whole decimal number within lo and hi, and writes `out` on success alone, so a refused
// value leaves the option as it was.
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good number look bad.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // If no digits were read, end equals text; if something follows them, end stops there, so both
    // an empty string and "80x" are refused.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    gameserver::HttpOptions http;
    std::string db = "turrevane-server.sqlite";
    std::string economyFile;
    gameserver::SyncMode sync = gameserver::SyncMode::Full;
    // HttpOptions leaves the rate unlimited by default; this program sets a limit before reading
    // options, so --rate 0 can still lift it.
    http.requestsPerSecond = 50;
    int newAccountsPerHour = 20;

    // Options take effect in order, so a repeated one keeps its last value, and --help or
    // --version ends the program as soon as it is reached.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("turrevane-server %s\n", tv::kVersion);
            return 0;
        }
        if (arg == "--quiet") {
            http.logRequests = false;
            continue;
        }
        // A new option with a value needs an entry here and a branch in the chain below; without
        // the entry it is reported as unknown.
        const bool takesValue = arg == "--port" || arg == "--bind" || arg == "--db" || arg == "--economy" ||
                                arg == "--tls-cert" || arg == "--tls-key" || arg == "--threads" ||
                                arg == "--sync" || arg == "--max-connections" || arg == "--max-per-address" ||
                                arg == "--rate" || arg == "--new-accounts";
        if (!takesValue) {
            return Fail("unknown option '" + arg + "'\n" + Usage);
        }
        if (i + 1 >= argc) {
            return Fail("option " + arg + " needs a value");
        }
        // Takes the next argument whatever it looks like: "--db --quiet" names the database
        // "--quiet" and does not silence the log.
        const char* value = argv[++i];
        if (arg == "--port") {
            if (!ParseInt(value, 0, 65535, http.port)) {
                return Fail("--port must be a number from 0 to 65535, not '" + std::string(value) + "'");
            }
        } else if (arg == "--threads") {
            if (!ParseInt(value, 1, 1024, http.threads)) {
                return Fail("--threads must be a number from 1 to 1024, not '" + std::string(value) + "'");
            }
        } else if (arg == "--max-connections" || arg == "--max-per-address" || arg == "--rate" ||
                   arg == "--new-accounts") {
            int n = 0;
            // Zero connections in all would leave nothing to serve, so that option starts at 1;
            // for the other three, 0 turns the limit off.
            if (!ParseInt(value, arg == "--max-connections" ? 1 : 0, 1000000, n)) {
                return Fail(arg + " must be a number from " + (arg == "--max-connections" ? "1" : "0") +
                            " to 1000000, not '" + std::string(value) + "'");
            }
            if (arg == "--max-connections") {
                http.maxConnections = n;
            } else if (arg == "--max-per-address") {
                http.maxConnectionsPerAddress = n;
            } else if (arg == "--rate") {
                http.requestsPerSecond = n;
            } else {
                newAccountsPerHour = n;
            }
        } else if (arg == "--sync") {
            if (std::strcmp(value, "full") == 0) {
                sync = gameserver::SyncMode::Full;
            } else if (std::strcmp(value, "normal") == 0) {
                sync = gameserver::SyncMode::Normal;
            } else {
                return Fail("--sync must be full or normal, not '" + std::string(value) + "'");
            }
        } else if (*value == '\0') {
            // Text options refuse an empty value because emptiness has a meaning later: an empty
            // economyFile starts a search for the file, and an empty tlsCert selects plain HTTP.
            return Fail("option " + arg + " needs a value");
        } else if (arg == "--bind") {
            http.bind = value;
        } else if (arg == "--db") {
            db = value;
        } else if (arg == "--economy") {
            economyFile = value;
        } else if (arg == "--tls-cert") {
            http.tlsCert = value;
        } else if (arg == "--tls-key") {
            http.tlsKey = value;
        }
    }
    // Unequal means exactly one of the two was given; both or neither passes.
    if (http.tlsCert.empty() != http.tlsKey.empty()) {
        return Fail("--tls-cert and --tls-key go together");
    }

    // Block the stop signals before any thread starts (the store starts its checkpointer), so every
    // thread inherits the mask; one thread waits for them and stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed raises SIGPIPE, which by default ends the
    // process. Ignored, it becomes an ordinary write error on that connection.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    if (economyFile.empty()) {
        const auto assets = tv::FindAssetsDir({}, "economy.json", error);
        if (assets.empty()) {
            return Fail(error + " (or --economy FILE)");
        }
        // The search returns the folder that holds the file, so the name is added again.
        economyFile = (assets / "economy.json").string();
    }
    auto economy = gameserver::LoadEconomy(economyFile, error);
    if (!economy) {
        return Fail(error);
    }
    // Opened after the economy has loaded, so a bad rules file ends the program before the
    // database is touched.
    auto store = gameserver::Store::Open(db, sync, error);
    if (!store) {
        return Fail(error);
    }

    // Every connection is a descriptor; take what the hard limit allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        // The result is not checked: if the limit cannot be raised, the server starts with the one
        // it has.
        setrlimit(RLIMIT_NOFILE, &files);
    }
    auto service = std::make_shared<gameserver::GameService>(std::move(*economy), std::move(store),
                                                             std::make_shared<gameserver::SystemClock>());
    // Set before the server accepts anything, so the limit covers the first request too.
    service->LimitNewAccounts(newAccountsPerHour);
    gameserver::HttpServer server(service, http);
    // Binding comes before the message below, so the port printed is the real one even with --port
    // 0, and a port in use is reported as a startup failure.
    if (!server.Bind(error)) {
        return Fail(error);
    }
    const char* scheme = http.tlsCert.empty() ? "http" : "https";
    std::fprintf(stderr, "turrevane-server: listening on %s://%s:%d/ (database %s)\n", scheme,
                 http.bind.c_str(), server.Port(), db.c_str());
    std::fflush(stderr);

    // Serve occupies the main thread until Stop is called from another, hence this thread. It uses
    // main's locals by reference, which holds because it is joined before main returns.
    std::thread waiter([&] {
        int sig = 0;
        // sigwait takes a blocked signal as a normal return value, so the code after it may print
        // and call Stop, which a signal handler could not do freely.
        sigwait(&stopSignals, &sig);
        if (sig != 0) {
            std::fprintf(stderr, "turrevane-server: stopping on signal %d\n", sig);
        }
        server.Stop();
    });
    const bool served = server.Serve();
    // Wake the waiter if serving ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // A std::thread destroyed while still joinable ends the program. The SIGTERM sent above stays
    // pending if the waiter has not reached sigwait yet, so this join does not hang on that race.
    waiter.join();
    return served ? 0 : 1;
}
