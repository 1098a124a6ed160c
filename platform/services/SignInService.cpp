/*
 * Answers sign-in requests from a queued script. The status is taken when Authenticate is called,
 * so requests use up the script in call order, while the signed-in flag changes only when the
 * posted callback runs.
 */
#include "platform/services/SignInService.h"

#include "platform/core/Log.h"
#include "platform/services/CallbackQueue.h"

namespace tv {

const char* SignInStatusName(SignInStatus status) {
    switch (status) {
    case SignInStatus::Success:
        return "Success";
    case SignInStatus::Canceled:
        return "Canceled";
    case SignInStatus::Failed:
        return "Failed";
    }
    // Reached only by a value that is none of the enumerators.
    return "Failed";
}

HeadlessSignIn::HeadlessSignIn(SignInAccount account) : account_(std::move(account)) {}

void HeadlessSignIn::Authenticate(std::function<void(SignInStatus)> done) {
    ++authenticateCount_;
    SignInStatus status = SignInStatus::Success;
    if (!script_.empty()) {
        status = script_.front();
        script_.pop_front();
    }
    Log::Info(std::string("SignIn: headless sign-in requested, answering ") + SignInStatusName(status));
    CallbackQueue::Post(token_, [this, status, done = std::move(done)] {
        // The flag is set before done runs, so the callback sees the new state; Canceled or Failed
        // also clears an earlier sign-in.
        signedIn_ = status == SignInStatus::Success;
        if (signedIn_) {
            Log::Info("SignIn: signed in as " + account_.userName);
        }
        if (done) {
            done(status);
        }
    });
}

} // namespace tv
