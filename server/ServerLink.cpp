/*
 * Takes the player from scene start through sign-in to the lobby. Start leads through GoogleLogin
 * to an asynchronous authentication, whose callback either fills the player's identity in GameData
 * and enters the lobby, or shows a message and quits. The lobby's requests depend on the
 * GOOGLE_PLAY flag set there and on a preference written in Awake. After a long pause the same
 * lobby entry is used again, behind a loading cover.
 */
#include "server/ServerLink.h"

#include "platform/core/Contract.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/LinkDevice.h"

namespace tv {

// Looked up on each call and not stored, so the request layer may appear or go at any time; the
// fallback object spares callers a null check.
LinkTargets& ServerLink::Targets() {
    APIManager* api = APIManager::Instance();
    return api ? api->Targets() : noTargets_;
}

ServerLink::ServerLink() {
    // Invoke finds a method by this string, so the name must match the one used in
    // AuthenticateCallback.
    RegisterInvokable("ApplicationQuit", &ServerLink::ApplicationQuit);
    RegisterInvokable("SetMenu", &ServerLink::SetMenu);
}

void ServerLink::Awake() {
    SceneInstance<ServerLink>::Set(*this);
    // SendMenuRequests compares this with 1 to choose the configuration request; any other value
    // makes it ask for my-info.
    Preferences::SetInt("CallSimCityList", 1);
}

void ServerLink::Start() {
    GoogleLogin();
    Targets().Loading_Start();
    GameData::Instance().Init();
}

void ServerLink::GoogleLogin() {
    DebugText = "GoogleLogin!";
    doAutoLogin();
}

void ServerLink::doAutoLogin() {
    DebugText += "\ndoAutoLogin";
    // Lowered before each attempt and raised only on success; while it is false SendMenuRequests
    // sends nothing.
    GameData::Instance().GOOGLE_PLAY = false;
    // The answer may arrive after this object is gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    Ref<ServerLink> self(this);
    link_device::Authenticate([self](std::string status, std::string userName, std::string email) {
        if (ServerLink* link = self.Get()) {
            link->AuthenticateCallback(status, userName, email);
        }
    });
}

void ServerLink::AuthenticateCallback(const std::string& status, const std::string& userName,
                                      const std::string& email) {
    DebugText += "\nAuthenticateCallback";
    DebugText += "\nsucess == " + status;
    // A success without a user name counts as a failure, since the name becomes USER_ID; a missing
    // e-mail is accepted and replaced below.
    if (status != "Success" || userName.empty()) {
        Targets().Loading_Stop();
        Targets().Message(Targets().IsKorean() ? "구글플레이게임을 활성화 하세요!"
                                               : "Please Check Google Play Games Login",
                          2.0f);
        // Quitting is put off by three seconds; done at once, it would leave no time to read the
        // message.
        Invoke("ApplicationQuit", 3.0f);
        return;
    }
    GameData& data = GameData::Instance();
    data.USER_ID = userName;
    data.USER_GMAIL = email.empty() ? std::string(GUEST_EMAIL) : email;
    data.GOOGLE_PLAY = true;
    SetMenu();
}

void ServerLink::SetMenu() {
    // The game flow enters the lobby and asks this link for the lobby's requests; without a game
    // flow in the scene the link sends them itself.
    if (Targets().SetMenu()) {
        return;
    }
    DebugText += "\nSetMenu";
    DebugText += std::string("\nGameData.Instance.GOOGLE_PLAY = ") +
                 (GameData::Instance().GOOGLE_PLAY ? "True" : "False");
    SendMenuRequests();
}

void ServerLink::SendMenuRequests() {
    if (!GameData::Instance().GOOGLE_PLAY) {
        return;
    }
    APIManager* api = APIManager::Instance();
    TV_FAIL_NULL(api, "ServerLink: null APIManager!!");
    if (Preferences::GetInt("CallSimCityList") == 1) {
        api->APICalls_Config();
    } else {
        api->APICalls_MyInfo();
    }
}

void ServerLink::OnApplicationPause(bool paused) {
    if (paused) {
        bPaused = true;
        saveDateTime = DateTime::Now();
        return;
    }
    // A resume without a recorded pause is ignored, because saveDateTime would not belong to it.
    if (!bPaused) {
        return;
    }
    bPaused = false;
    // Leaving at 10:00:00 and returning at 10:01:59 keeps the run; returning at 10:02:00 reaches
    // the limit and goes to the lobby.
    if (MinutesBetween(saveDateTime, DateTime::Now()) >= kLongPauseMinutes) {
        // The run is abandoned: it stops at once, under the cover, until the lobby takes over.
        Targets().Loading_Start();
        Targets().PausedGamePlay(false);
        Time::SetTimeScale(0.0f);
        StartCoroutine(ReturnToMenuSoon());
    }
    if (isTouch) {
        // Cleared before the checks, so one press leads to at most one ad-view call, whatever the
        // length of the pause.
        isTouch = false;
        GameData& data = GameData::Instance();
        if (APIManager::Instance() && data.AdViewAllowed(AD_TYPE::REWARD_SHARE)) {
            APIManager::Instance()->APICalls_AdView(static_cast<int>(AD_TYPE::REWARD_SHARE));
        }
    }
}

Coroutine ServerLink::ReturnToMenuSoon() {
    // Real time: play may be frozen with the time scale at 0 meanwhile.
    co_await WaitForSecondsRealtime{2.0f};
    ResartToMenu();
}

// Undoes what OnApplicationPause set up: cover, frozen time scale and paused play are all released
// before the lobby is entered.
void ServerLink::ResartToMenu() {
    Targets().Loading_Stop();
    Time::SetTimeScale(1.0f);
    Targets().PausedGamePlay(true);
    SetMenu();
}

void ServerLink::ApplicationQuit() {
    Log::Info("ApplicationQuit");
    link_device::Quit();
}

void ServerLink::SetClearPrefab() {
    Preferences::DeleteAll();
    // Saved before quitting, so the erasure is handed to storage while the app still runs.
    Preferences::Save();
    ApplicationQuit();
}

void ServerLink::AppRestart() {
    link_device::Restart();
}

} // namespace tv
