// The road from scene load to a live lobby through the game server: sign-in with the games
// service, the requests of each lobby entry, the return after a long pause, and leaving.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "server/DateTime.h"
#include "server/LinkTargets.h"

#include <string>

namespace tv {

class ServerLink : public Behaviour {
public:
    // The scene's ServerLink, or null.
    static ServerLink* Instance() { return SceneInstance<ServerLink>::Get(); }

    ServerLink();
    ServerLink(const ServerLink&) = default;
    ~ServerLink() override = default;

    // Scene load: the full start-up chain is due once per launch.
    void Awake() override;
    // Start-up: the loading indicator, the player data tables, then the sign-in.
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void GoogleLogin();
    void doAutoLogin();
    // status is "Success", "Canceled" or "Failed".
    void AuthenticateCallback(const std::string& status, const std::string& userName,
                              const std::string& email);
    // Enters the lobby (GameController::SetMenu, which sends the requests of a lobby entry).
    void SetMenu();
    // What a lobby entry asks of the server: the configuration once per launch, else my-info.
    void SendMenuRequests();
    void ResartToMenu();
    void ApplicationQuit();
    void BtnToGameExit() { ApplicationQuit(); }
    // Erases every preference, then quits.
    void SetClearPrefab();
    void AppRestart();

    // The e-mail kept for an account whose games service gives none; a setting.
    static constexpr const char* GUEST_EMAIL = "guest@turrevane.invalid";
    // A return after at least this long goes back to the lobby.
    static constexpr double kLongPauseMinutes = 2.0;

    DateTime saveDateTime{};
    bool bPaused = false;
    // The share button was pressed before the app lost focus.
    bool isTouch = false;
    std::string DebugText;

private:
    // The request layer's targets, or targets that reach nothing while the scene has no request layer.
    LinkTargets& Targets();
    Coroutine ReturnToMenuSoon();

    LinkTargets noTargets_;
};

} // namespace tv
