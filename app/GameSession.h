// What one run of the game stands on besides its scene: the profile folder and the preferences kept in
// it, the run's random generator, the device services, and the game server the scene talks to (the
// reference server started in-process, or another one given by URL).
#pragma once

#include "platform/prefs/PreferenceStore.h"
#include "platform/random/RandomSource.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace gameserver {
class EmbeddedServer;
}

namespace tv {

class HeadlessRunner;

struct SessionOptions {
    // Holds preferences.json, account.json, the share folder and the embedded server's database.
    std::filesystem::path profile;
    std::filesystem::path assets;
    // Empty starts the embedded reference server on loopback; otherwise the base URL of a server.
    std::string serverUrl;
    // The economy the embedded server plays by; empty uses <assets>/economy.json.
    std::filesystem::path economyFile;
    // Fixes the account id for the run; empty signs in to the local profile's account.
    std::string player;
    // A scripted sign-in outcome: "fail" or "cancel"; empty signs in normally.
    std::string signIn;
    // The system language override ("ko", "en", ...); empty reads the environment's locale.
    std::string language;
    std::string appVersion = "1.0.0";
    int seed = 1;
};

class GameSession {
public:
    // Sets everything up; on failure returns nothing and says why in error.
    static std::unique_ptr<GameSession> Open(const SessionOptions& options, std::string& error);
    // Saves the preferences, stops the embedded server, and returns the services, the generator and
    // the preferences to their defaults.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The base URL every request path follows, ending in "/".
    const std::string& baseUrl() const { return baseUrl_; }
    // The in-process server; null when the run talks to a server given by URL.
    gameserver::EmbeddedServer* embeddedServer() const { return server_.get(); }
    const std::filesystem::path& profile() const { return profile_; }

    // Holds the runner's virtual clock while a request is in flight, up to the request time-out, so a
    // headless run depends only on its seed and the replies it gets.
    static void HoldClockForRequests(HeadlessRunner& runner);

    // A server URL as the request layer takes it (http or https, with a host, no query or fragment,
    // ending in "/"); nothing when the text is no such URL.
    static std::optional<std::string> NormalizeServerUrl(const std::string& url);

    // The seed a run plays: the one asked for; else a fresh one from the system's random source for a
    // window run, so each launch plays a new course, and 1 for a headless run, so it replays.
    static int RunSeed(std::optional<int> requested, bool window);

    // Seconds the runner waits for one request before letting the frame go on.
    static constexpr std::chrono::seconds kRequestWait{40};

private:
    GameSession() = default;

    std::filesystem::path profile_;
    std::unique_ptr<PreferenceStore> preferences_;
    std::unique_ptr<Pcg32> random_;
    std::unique_ptr<gameserver::EmbeddedServer> server_;
    std::string baseUrl_;
    std::string previousHome_;
    // The localisation table text in force before this session read the assets folder's one.
    std::string previousLocalizeAsset_;
    bool localizeAssetSet_ = false;
    bool adSettingsSet_ = false;
};

} // namespace tv
