// A fresh scene with the request layer, a recording server behind it, and targets that record
// what each reply set off.
#pragma once

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Preferences.h"
#include "server/APIManager.h"
#include "server/GameData.h"
#include "server/RecordingServer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tv::test {

// Records each call by name, with its arguments after a colon: "SetSkillDelay:200".
class RecordingTargets : public LinkTargets {
public:
    // Kept in call order, so a test can also check what came first or last. Tests clear it between
    // steps to look at one reply alone.
    std::vector<std::string> calls;
    bool korean = false;
    bool firstMyInfoDone = false;
    std::string appVersion = "1.0.0";
    std::string debugText;

    bool Called(const std::string& call) const { return Count(call) > 0; }
    // Matches the whole recorded string, arguments included: "SetREVIVE" does not find
    // "SetREVIVE:true".
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
            n += c == call;
        }
        return n;
    }

// Defines an override that records its own name. The # operator turns the macro argument into a
// string, so the recorded text cannot drift from the method name.
#define TV_RECORD0(Name)                                                                                     \
    void Name() override {                                                                                   \
        calls.push_back(#Name);                                                                              \
    }
// As above for one argument: SetREVIVE(false) is recorded as "SetREVIVE:false". Arg is picked by
// the parameter type.
#define TV_RECORD1(Name, Type)                                                                               \
    void Name(Type a) override {                                                                             \
        calls.push_back(std::string(#Name ":") + Arg(a));                                                    \
    }
    // A method added to this list must have the same signature as in LinkTargets, or the override
    // keyword stops the build.
    TV_RECORD0(Loading_Start)
    TV_RECORD0(Loading_Stop)
    TV_RECORD0(InvokeStop)
    TV_RECORD0(USER_DATA_UPDATE)
    TV_RECORD0(CheckSimNewIcon)
    TV_RECORD0(SetInvokePlay)
    TV_RECORD0(SetEnableGameClear)
    TV_RECORD1(PopUpSimCityUpdate, int)
    TV_RECORD1(SetREVIVE, bool)
    TV_RECORD0(SetDoubleReward)
    TV_RECORD0(SetToastMessageShare)
    TV_RECORD1(SetUpdateSimCityList, int)
    TV_RECORD0(BlockUpgradeButton)
    TV_RECORD0(PlayRequestFailed)
    TV_RECORD1(SetInitialAmount, int)
    TV_RECORD0(SpawnBodyParts)
    TV_RECORD0(ResetBodyParts)
    TV_RECORD0(SetSpeed)
    TV_RECORD0(SetOffIsPowerUpSpeed)
    TV_RECORD0(SetFireBall)
    TV_RECORD0(AddBodyPart)
    TV_RECORD0(SetJump)
    TV_RECORD1(SetClientVersion, int)
    TV_RECORD0(SetSeverCheckPopUp)
    TV_RECORD0(SetTicketAdBtnOff)
    TV_RECORD0(UpdateItem)
    TV_RECORD0(CoUpdateTicket)
    TV_RECORD0(SetStoryBtn)
    TV_RECORD1(OnTutorial, bool)
    TV_RECORD0(ViewDayGiftPopup)
    TV_RECORD1(ViewDayGiftResultPopup, bool)
    TV_RECORD0(HideDailyPopup)
    TV_RECORD0(UI_SetDoubleReward)
    TV_RECORD1(InputLobbyMessageType, int)
    TV_RECORD0(SetEffectAni)
    TV_RECORD1(SetSkillDelay, int)
    TV_RECORD1(SetGoldMoneyText, int)
    TV_RECORD1(SetConfirmShop, bool)
    TV_RECORD1(SetDetailPopup, bool)
    TV_RECORD1(SetSkillPopUp, bool)
    TV_RECORD1(InputSkinType, int)
    TV_RECORD0(CheckSKin)
    TV_RECORD0(HideUserSkinPopup)
    TV_RECORD0(SetInputFieldText)
    TV_RECORD0(BtnTutorialMessage)
    TV_RECORD0(HideSimCityAdButtons)
    TV_RECORD0(UpdateSimCityRewardLists)
    TV_RECORD0(StartNetworkSpin)
    TV_RECORD0(BtnToStartSpin)
    TV_RECORD1(PlaySimCityCoins, bool)
    TV_RECORD0(OpenStorePage)
    TV_RECORD0(Quit)
#undef TV_RECORD0
#undef TV_RECORD1

    void UpdateSkin() override {
        // The only recorder here that also runs the base class version, so its effects still
        // happen in a test.
        calls.push_back("UpdateSkin");
        LinkTargets::UpdateSkin();
    }
    // Arguments are joined by commas without spaces: a score of 5 for GAME_CG at index 0 becomes
    // "SetScoreText:5,GAME_CG,0".
    void SetScoreText(int score, std::string_view over, int index) override {
        calls.push_back("SetScoreText:" + std::to_string(score) + "," + std::string(over) + "," +
                        std::to_string(index));
    }
    void SetSimCityEnabled(int index, bool enabled) override {
        calls.push_back("SetSimCityEnabled:" + std::to_string(index) + "," + Arg(enabled));
    }
    void SetSimCity(bool isBuilding, int index) override {
        calls.push_back("SetSimCity:" + Arg(isBuilding) + "," + std::to_string(index));
    }
    // The float argument is left out of the record, so tests compare the text alone.
    void Message(const std::string& text, float) override {
        calls.push_back("Message:" + text);
    }
    void SimMessage(const std::string& text, float) override {
        calls.push_back("SimMessage:" + text);
    }
    void PlaySound(std::string_view name, std::string_view dir) override {
        calls.push_back("PlaySound:" + std::string(name) + "," + std::string(dir));
    }
    // Wraps the key instead of translating it. A test can then tell a localized message,
    // "Message:L(bead_reward)", from a literal one.
    std::string Localize(std::string_view key) override {
        return "L(" + std::string(key) + ")";
    }
    bool FirstMyInfoDone() const override {
        return firstMyInfoDone;
    }
    void SetFirstMyInfoDone(bool done) override {
        firstMyInfoDone = done;
    }
    void AppendDebugText(std::string_view text) override {
        debugText += text;
    }
    bool IsKorean() const override {
        return korean;
    }
    std::string AppVersion() const override {
        return appVersion;
    }
    bool HasLuckeyWheel() const override {
        return true;
    }

private:
    static std::string Arg(int v) {
        return std::to_string(v);
    }
    // Separate from the int overload so that flags read "true" and "false"; with the int version
    // alone they would be recorded as 1 and 0.
    static std::string Arg(bool v) {
        return v ? "true" : "false";
    }
};

// Collects log lines for the duration of a test.
class LogCapture {
public:
    // Swaps in its own sink and keeps the one it replaced. The sink captures this, so the object
    // must stay where it was built until its destructor has run.
    LogCapture() {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
            // Error lines start with "E "; every other level gets "I ".
            lines.push_back((level == LogLevel::Error ? "E " : "I ") + std::string(text));
        });
    }
    // Restores the earlier sink before the members are destroyed, so no later log line is written
    // into a dead vector. Captures that overlap must therefore end in reverse order.
    ~LogCapture() { Log::SetSink(previous_); }
    bool Contains(std::string_view part) const {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

// Base for the request tests. A test scripts a reply on server, calls a method of api, runs frames
// with Settle or RunFor, then checks the recorded request, GameData and targets.calls.
class LinkTest : public ::testing::Test {
protected:
    // The fixed clock behind the "date=1700000000" and "key=1700000000test07" parts of the
    // expected queries.
    static constexpr int64_t kNow = 1700000000;

    void SetUp() override {
        GameData::ResetForTests();
        Preferences::DeleteAll();
        // Init runs after the reset, so each test starts with the item slots at 0 and the ad
        // tables filled.
        GameData::Instance().Init();
        // Set again for every test, which also undoes a test that points it at another address.
        GameData::API_CALLS_HOME = server.base();
        holder = scene.CreateGameObject("APIManager");
        api = holder->AddComponent<APIManager>();
        api->UnixTimeSource = [] { return kNow; };
        api->SetTargets(&targets);
    }
    void TearDown() override {
        // The component goes first, while the GameData and targets it works with are still in
        // place.
        scene.DestroyImmediate(holder);
        // Clears a time source a test may have set, so it does not reach the next test.
        DateTime::SetNowSource(nullptr);
        GameData::ResetForTests();
        Preferences::DeleteAll();
    }

    GameData& data() { return GameData::Instance(); }

    // Runs frames until every request is answered and handled, or five real seconds pass.
    void Settle() {
        // Uses the real clock, since scene time only moves when Tick is called and could not end a
        // loop that hangs.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            HttpClient::Instance().WaitForInFlight(std::chrono::milliseconds(50));
            scene.Tick(1.0f / 60.0f);
            // Both must be zero. With no request in flight a sequence may still have a reply to
            // handle, and handling it can send another request.
            if (HttpClient::Instance().inFlight() == 0 && scene.runningSequenceCount() == 0) {
                return;
            }
        }
        ADD_FAILURE() << "requests still pending";
    }
    // Runs scene time forward, answering requests as they go out; timed sequences keep waiting.
    void RunFor(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.33 seconds is 19.8 frames and runs 20, where
        // plain truncation would give 19.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            HttpClient::Instance().WaitForInFlight(std::chrono::milliseconds(200));
            scene.Tick(1.0f / 60.0f);
        }
        // Extra frames with a longer wait, so replies to requests sent near the end are handled
        // too. Scene time therefore runs three frames past the asked time.
        for (int i = 0; i < 3; ++i) {
            HttpClient::Instance().WaitForInFlight(std::chrono::seconds(2));
            scene.Tick(1.0f / 60.0f);
        }
    }

    // Members are destroyed in reverse order, so the scene goes before the server and the targets
    // that its components use.
    RecordingTargets targets;
    RecordingServer server;
    Scene scene;
    // Created in the scene by SetUp and destroyed in TearDown; null before that. The api pointer
    // below is the component attached to it and has the same lifetime.
    GameObject* holder = nullptr;
    APIManager* api = nullptr;
};

} // namespace tv::test
