/*
 * Forwards each call to the matching device service and hands results back as plain strings, flags
 * and callbacks.
 */
#include "server/LinkDevice.h"

#include "platform/services/Services.h"

namespace tv::link_device {

std::string AppVersion() {
    return Services::device().appVersion();
}
void OpenURL(std::string_view url) {
    Services::webView().OpenURL(url);
}
void Quit() {
    Services::app().Quit();
}
void Restart() {
    Services::app().Restart();
}
bool IsSignedIn() {
    return Services::signIn().IsSignedIn();
}

void Authenticate(std::function<void(std::string status, std::string userName, std::string email)> done) {
    std::shared_ptr<SignInService> service = Services::signInShared();
    // The callback holds the shared pointer, so the service is still alive when the account is
    // read after sign-in ends.
    service->Authenticate([service, done = std::move(done)](SignInStatus status) {
        SignInAccount account = service->account();
        done(SignInStatusName(status), account.userName, account.email);
    });
}

} // namespace tv::link_device
