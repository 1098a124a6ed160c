/*
 * Scripts the headless sign-in, reads the quit flag and resets the device services, all through
 * the shared Services registry.
 */
#include "server/SignInScript.h"

#include "platform/services/Services.h"

#include <memory>

namespace tv::test {

void ScriptSignIn(const std::string& status, const std::string& userName) {
    auto signIn = std::make_shared<HeadlessSignIn>(SignInAccount{userName, "Player", ""});
    // A status other than "Success" or "Canceled" counts as Failed, including a misspelt one.
    signIn->Script(status == "Success"    ? SignInStatus::Success
                   : status == "Canceled" ? SignInStatus::Canceled
                                          : SignInStatus::Failed);
    Services::SetSignIn(signIn);
}

bool QuitRequested() {
    return Services::app().quitRequested();
}

void ResetServices() {
    Services::ResetToHeadless();
}

} // namespace tv::test
