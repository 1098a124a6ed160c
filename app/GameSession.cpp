/*
 * Sets up the process-wide state one run needs and puts it back afterwards. Open settles the
 * server address and the sign-in method first, then binds preferences and the random generator,
 * installs the services, loads the asset texts and finally redirects GameData::API_CALLS_HOME. The
 * session's fields double as a record of what was done, and the destructor reads them to undo
 * those steps, also when Open gives up halfway. Because the bindings are global, two sessions
 * alive at once would replace each other's.
 */
#include "app/GameSession.h"

#include "app/GameSceneAds.h"
#include "gameserver/EmbeddedServer.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/services/LocalProfileSignIn.h"
#include "platform/services/Services.h"
#include "server/GameData.h"
#include "services/Config.h"
#include "services/LocalizeManager.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace tv {

namespace {

// Ignores letter case, so an upper-case scheme is accepted. The size test comes first because
// std::equal would otherwise read past the end of a short text. The casts are needed because
// tolower is undefined for negative char values.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::optional<std::string> GameSession::NormalizeServerUrl(const std::string& url) {
    size_t schemeEnd = 0;
    if (StartsWith(url, "http://")) {
        schemeEnd = 7;
    } else if (StartsWith(url, "https://")) {
        schemeEnd = 8;
    } else {
        return std::nullopt;
    }
    // Request paths are appended to this URL, so a query or fragment would swallow them.
    if (url.find_first_of("?# \t\r\n") != std::string::npos) {
        return std::nullopt;
    }
    // With an http scheme, the host "game" and the path "/api", the search starts at 7, finds the
    // slash at 11 and cuts out four characters. Without a slash, the rest of the text is the host.
    const size_t hostEnd = url.find('/', schemeEnd);
    const std::string host =
        url.substr(schemeEnd, hostEnd == std::string::npos ? std::string::npos : hostEnd - schemeEnd);
    // Only the host part is searched for "@", which refuses a user name before the host but lets
    // the character through in a path.
    if (host.empty() || host.find('@') != std::string::npos) {
        return std::nullopt;
    }
    std::string out = url;
    if (out.back() != '/') {
        out += '/';
    }
    return out;
}

// Each early return destroys the half-built session, whose destructor then undoes the steps taken
// so far. A new step that changes global state therefore needs a field that tells the destructor
// about it.
std::unique_ptr<GameSession> GameSession::Open(const SessionOptions& options, std::string& error) {
    std::unique_ptr<GameSession> session(new GameSession());
    session->profile_ = options.profile;
    std::error_code ec;
    // A folder that already exists is not an error; ec is set only when the folder cannot be made.
    std::filesystem::create_directories(options.profile, ec);
    if (ec) {
        error = "cannot use profile folder " + options.profile.string() + ": " + ec.message();
        return nullptr;
    }

    std::string home;
    if (options.serverUrl.empty()) {
        gameserver::EmbeddedOptions embedded;
        embedded.profileDir = options.profile;
        embedded.economyFile =
            options.economyFile.empty() ? options.assets / "economy.json" : options.economyFile;
        // One player's requests come one at a time.
        embedded.threads = 2;
        std::string why;
        session->server_ = gameserver::EmbeddedServer::Start(embedded, why);
        if (!session->server_) {
            error = "cannot start the game server: " + why;
            return nullptr;
        }
        home = session->server_->BaseUrl();
    } else {
        std::optional<std::string> url = NormalizeServerUrl(options.serverUrl);
        if (!url) {
            error = "--server takes an http:// or https:// URL with a host and no query, not '" +
                    options.serverUrl + "'";
            return nullptr;
        }
        home = *url;
    }

    std::shared_ptr<SignInService> signIn;
    // Either option selects the scripted service. A player id alone signs in under that id with no
    // scripted status; an outcome alone uses "local-player".
    if (!options.signIn.empty() || !options.player.empty()) {
        auto scripted = std::make_shared<HeadlessSignIn>(
            SignInAccount{options.player.empty() ? "local-player" : options.player, "Player", ""});
        if (options.signIn == "fail") {
            scripted->Script(SignInStatus::Failed);
        } else if (options.signIn == "cancel") {
            scripted->Script(SignInStatus::Canceled);
        } else if (!options.signIn.empty()) {
            error = "--signin takes fail or cancel, not '" + options.signIn + "'";
            return nullptr;
        }
        signIn = std::move(scripted);
    } else {
        signIn = std::make_shared<LocalProfileSignIn>(options.profile);
    }

    session->preferences_ = PreferenceStore::Open(options.profile / "preferences.json");
    Preferences::Bind(session->preferences_.get());
    session->random_ = std::make_unique<Pcg32>();
    Random::Bind(session->random_.get());
    Random::InitState(options.seed);
    Log::Info("seed " + std::to_string(options.seed));

    Services::SetSignIn(std::move(signIn));
    Services::SetShare(std::make_shared<FolderShareService>(options.profile / "share"));
    // The device language (--lang or the environment) is what the localisation falls back to when
    // the profile stores no "Language"; the table itself comes from the assets folder.
    Services::SetDevice(std::make_shared<DesktopDeviceInfo>(options.appVersion, options.language));
    // The old text is kept before it is overwritten. A separate flag marks the change because the
    // old text may itself be empty.
    session->previousLocalizeAsset_ = LocalizeManager::defaultAsset;
    LocalizeManager::defaultAsset = LocalizeManager::LoadLocalizeTableAsset(options.assets.string());
    session->localizeAssetSet_ = true;
    // On failure the preferences, generator and localisation text are already in place, and the
    // destructor takes them back. adSettingsSet_ is still false, so the ad settings are left
    // alone.
    if (!LoadAdSettings(options.assets, error)) {
        return nullptr;
    }
    session->adSettingsSet_ = true;

    // The old address must be saved before the assignment below. A non-empty baseUrl_ later tells
    // the destructor that there is an address to restore.
    session->previousHome_ = GameData::API_CALLS_HOME;
    session->baseUrl_ = home;
    GameData::API_CALLS_HOME = home;
    Log::Info("game server: " + home);
    return session;
}

// Also runs for a session that Open abandoned, so each step but the last checks that its part was
// set up. Preferences are saved while the store is still bound, and both bindings are cleared
// before the members they point to are destroyed.
GameSession::~GameSession() {
    if (preferences_) {
        Preferences::Save();
        Preferences::Bind(nullptr);
    }
    if (random_) {
        Random::Bind(nullptr);
    }
    if (server_) {
        // The server waits for open connections; close this client's kept-alive ones first. Then it
        // finishes the requests in hand and closes the database.
        HttpClient::Instance().CloseIdleConnections();
        server_->Stop();
    }
    if (!baseUrl_.empty()) {
        GameData::API_CALLS_HOME = previousHome_;
    }
    if (localizeAssetSet_) {
        LocalizeManager::defaultAsset = previousLocalizeAsset_;
    }
    if (adSettingsSet_) {
        Config::SetResource({});
    }
    Services::ResetToHeadless();
}

void GameSession::HoldClockForRequests(HeadlessRunner& runner) {
    // The wait comes before the frame, so replies are in before game time moves on. After a
    // time-out the error is logged and the frame runs anyway.
    runner.SetBeforeFrame([] {
        if (!HttpClient::Instance().WaitForInFlight(kRequestWait)) {
            Log::Error("a request is still in flight after " + std::to_string(kRequestWait.count()) + " s");
        }
    });
}

int GameSession::RunSeed(std::optional<int> requested, bool window) {
    // Tests for presence, not value, so a requested seed of 0 is honoured.
    if (requested) {
        return *requested;
    }
    if (!window) {
        return 1;
    }
    std::random_device device;
    // The mask clears the top bit, which keeps the seed within 0 to 2147483647 so the conversion
    // to int cannot turn negative.
    return static_cast<int>(device() & 0x7fffffffu);
}

} // namespace tv
