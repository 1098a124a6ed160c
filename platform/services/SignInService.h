// The games-service sign-in that gives the player an identity.
#pragma once

#include "platform/services/CallbackQueue.h"

#include <deque>
#include <functional>
#include <string>

namespace tv {

enum class SignInStatus { Success, Canceled, Failed };

// "Success", "Canceled" or "Failed".
const char* SignInStatusName(SignInStatus status);

// Who is signed in. userName is the stable identity the game sends to its server; email may be empty.
struct SignInAccount {
    std::string userName;
    std::string displayName;
    std::string email;
};

class SignInService {
public:
    virtual ~SignInService() = default;
    virtual bool IsSignedIn() const = 0;
    // Starts a sign-in; the status arrives through done after the current frame, on the main thread.
    virtual void Authenticate(std::function<void(SignInStatus)> done) = 0;
    // The signed-in account; empty fields before a successful sign-in.
    virtual SignInAccount account() const = 0;
    virtual void SignOut() = 0;
};

// A sign-in that answers from a script: each Authenticate takes the next scripted status, or Success when
// the script is empty.
class HeadlessSignIn final : public SignInService {
public:
    explicit HeadlessSignIn(SignInAccount account = {"headless-player", "Player", ""});

    bool IsSignedIn() const override { return signedIn_; }
    void Authenticate(std::function<void(SignInStatus)> done) override;
    SignInAccount account() const override { return signedIn_ ? account_ : SignInAccount{}; }
    void SignOut() override { signedIn_ = false; }

    void Script(SignInStatus status) { script_.push_back(status); }
    int authenticateCount() const { return authenticateCount_; }

private:
    SignInAccount account_;
    std::deque<SignInStatus> script_;
    int authenticateCount_ = 0;
    bool signedIn_ = false;
    LifeToken token_;
};

} // namespace tv
