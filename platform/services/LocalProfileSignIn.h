// Sign-in to a local profile: an account id made once on this machine and kept in the profile folder.
#pragma once

#include "platform/services/CallbackQueue.h"
#include "platform/services/SignInService.h"

#include <filesystem>
#include <string>

namespace tv {

// The first sign-in creates "<profile>/account.json" with a random account id and the display name; later
// sign-ins read it back, so the identity survives restarts and an erase of the preferences. A damaged
// account file fails the sign-in and is left as it is, because replacing it would orphan the account.
class LocalProfileSignIn final : public SignInService {
public:
    LocalProfileSignIn(std::filesystem::path profileFolder, std::string displayName = "Player");

    bool IsSignedIn() const override { return signedIn_; }
    void Authenticate(std::function<void(SignInStatus)> done) override;
    SignInAccount account() const override { return signedIn_ ? account_ : SignInAccount{}; }
    void SignOut() override { signedIn_ = false; }

    const std::filesystem::path& accountFile() const { return file_; }

    // 32 random hexadecimal digits from the system's secure source, prefixed "local-".
    static std::string NewAccountId();

private:
    // Reads or creates the account; false with the reason logged when neither works.
    bool LoadOrCreate();

    std::filesystem::path file_;
    std::string displayName_;
    SignInAccount account_;
    bool signedIn_ = false;
    LifeToken token_;
};

} // namespace tv
