/*
 * Signs the player in with an account kept in a JSON file. Authenticate reads or creates the file
 * at once, but the signed-in flag and the caller's answer wait for the queued callback, so on a
 * first sign-in account() stays empty until then. An existing file is accepted only when its
 * format, version and id all pass, and a new one is made only when the file is reported missing.
 */
#include "platform/services/LocalProfileSignIn.h"

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/services/CallbackQueue.h"

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/random.h>

namespace tv {
namespace {

constexpr const char* kFormat = "turrevane-account";
constexpr size_t kIdBytes = 16;

// An id is "local-" (6 characters) plus two digits for each of 16 bytes, 38 in all. Upper-case hex
// is refused, as NewAccountId prints lower case.
bool ValidId(const std::string& id) {
    if (id.size() != 6 + 2 * kIdBytes || id.rfind("local-", 0) != 0) {
        return false;
    }
    for (size_t i = 6; i < id.size(); ++i) {
        const char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

LocalProfileSignIn::LocalProfileSignIn(std::filesystem::path profileFolder, std::string displayName)
    : file_(std::move(profileFolder) / "account.json"), displayName_(std::move(displayName)) {}

std::string LocalProfileSignIn::NewAccountId() {
    unsigned char bytes[kIdBytes];
    size_t got = 0;
    while (got < kIdBytes) {
        // The call may return fewer bytes than asked or be interrupted by a signal, so the loop
        // carries on from got until the array is full.
        const ssize_t n = ::getrandom(bytes + got, kIdBytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // No kernel source: fall back to the library's device, which reads the same pool.
            std::random_device device;
            for (; got < kIdBytes; ++got) {
                bytes[got] = static_cast<unsigned char>(device());
            }
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::string id = "local-";
    char hex[3];
    for (unsigned char b : bytes) {
        // Zero padding keeps the length fixed: byte 10 becomes "0a", where a bare "a" would fail
        // the length test in ValidId.
        std::snprintf(hex, sizeof hex, "%02x", b);
        id += hex;
    }
    return id;
}

bool LocalProfileSignIn::LoadOrCreate() {
    std::string error;
    bool missing = false;
    std::optional<std::string> text = AtomicFile::Read(file_, &error, &missing);
    if (text) {
        // With exceptions off, malformed JSON gives a discarded value. is_object has to be tested
        // first, because value() throws on anything but an object.
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object() && doc.value("format", std::string()) == kFormat &&
            doc.value("version", 0) == 1 && doc.contains("accountId") && doc["accountId"].is_string() &&
            ValidId(doc["accountId"])) {
            account_.userName = doc["accountId"].get<std::string>();
            account_.displayName = doc.contains("displayName") && doc["displayName"].is_string()
                                       ? doc["displayName"].get<std::string>()
                                       : displayName_;
            account_.email.clear();
            return true;
        }
        Log::Error("SignIn: account file " + file_.string() + " is damaged; left untouched, sign-in failed");
        return false;
    }
    // Other read failures stop here, since creating an account now could replace one that exists
    // but cannot be read.
    if (!missing) {
        Log::Error("SignIn: " + error);
        return false;
    }
    SignInAccount created{NewAccountId(), displayName_, ""};
    nlohmann::json doc = {{"format", kFormat},
                          {"version", 1},
                          {"accountId", created.userName},
                          {"displayName", created.displayName}};
    // The display name comes from the app; replace anything that is not UTF-8 rather than fail the dump.
    const std::string bytes = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // account_ is set only after this write succeeds, so a failure leaves no unsaved id in use.
    if (!AtomicFile::Write(file_, bytes, &error)) {
        Log::Error("SignIn: cannot create the local account: " + error);
        return false;
    }
    Log::Info("SignIn: created local account " + created.userName + " in " + file_.string());
    account_ = std::move(created);
    return true;
}

void LocalProfileSignIn::Authenticate(std::function<void(SignInStatus)> done) {
    const bool ok = LoadOrCreate();
    const SignInStatus status = ok ? SignInStatus::Success : SignInStatus::Failed;
    Log::Info(std::string("SignIn: local profile sign-in ") + SignInStatusName(status) +
              (ok ? " as " + account_.userName : std::string()));
    CallbackQueue::Post(token_, [this, status, done = std::move(done)] {
        // Set before done runs, so the callback can already read account(). A failed attempt also
        // ends an earlier sign-in.
        signedIn_ = status == SignInStatus::Success;
        if (done) {
            done(status);
        }
    });
}

} // namespace tv
