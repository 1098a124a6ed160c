/*
 * Tests the services that games reach through the static Services accessors: sign-in, ads,
 * sharing, web views, vibration, app requests, device information and clocks. Many tests install a
 * headless or folder-based service, make a request and step the scene, because answers to requests
 * are queued and delivered by a later tick. Since the installed services are shared by the whole
 * process, the fixture resets them before and after each test. The language, device and clock
 * tests at the end need no scene.
 */
#include "platform/services/Services.h"

#include "TestSupport.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/services/LocalProfileSignIn.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using test::LogCapture;
using test::ReadAll;
using test::TempFolder;

// A fresh scene and default services for each test.
class ServicesFixture : public ::testing::Test {
protected:
    // Resetting on both sides means that neither a service left from elsewhere nor one installed
    // by this test can leak into another.
    void SetUp() override { Services::ResetToHeadless(); }
    void TearDown() override { Services::ResetToHeadless(); }
    void Frame() { scene.Tick(0.02f); }

    Scene scene;
};

// Asks for something from inside Update, the way game code does, and notes the frame of each answer.
struct Asker : Behaviour {
    std::function<void()> ask;
    void Update() override {
        if (ask) {
            // The function is moved out and the member cleared before the call, so it runs once,
            // and anything it assigns to ask is kept for the next Update. The explicit nullptr
            // matters because a moved-from std::function has no specified content.
            auto once = std::move(ask);
            ask = nullptr;
            once();
        }
    }
};

// Asks from the input phase, ahead of the pump in the list of systems, as a UI press would.
struct InputAsker : SceneSystem {
    explicit InputAsker(Scene&) {}
    std::function<void()> ask;
    void OnInput(InputState&) override {
        if (ask) {
            // Cleared before the call for the same reason as in Asker, so a new request made
            // inside the callback is not lost.
            auto once = std::move(ask);
            ask = nullptr;
            once();
        }
    }
};

TEST_F(ServicesFixture, AnswersArriveAtTheStartOfTheNextFrameNeverInTheAskingOne) {
    auto* asker = scene.CreateGameObject("asker")->AddComponent<Asker>();
    // Fetched before any frame runs, so that its input step comes ahead of the pump that delivers
    // answers.
    auto& inputAsker = scene.GetSystem<InputAsker>();
    std::vector<int64_t> answeredIn;
    Frame();
    inputAsker.ask = [&] {
        Services::vibration().Vibrate(1);
        // The answer notes the frame it arrives in, which lets the test tell the next frame from
        // the asking one.
        Services::analytics().CheckDependencies(
            [&](DependencyStatus) { answeredIn.push_back(Time::frameCount()); });
    };
    Frame(); // frame 2 asks before the pump runs in the same phase
    // The pump runs later in this same phase and could have delivered at once; an answer has to
    // wait for frame 3 all the same.
    EXPECT_TRUE(answeredIn.empty());
    Frame();
    EXPECT_EQ(answeredIn, std::vector<int64_t>{3});
    answeredIn.clear();
    asker->ask = [&] {
        Services::signIn().Authenticate([&](SignInStatus) { answeredIn.push_back(Time::frameCount()); });
        Services::analytics().CheckDependencies([&](DependencyStatus s) {
            EXPECT_EQ(s, DependencyStatus::Available);
            answeredIn.push_back(Time::frameCount());
        });
    };
    Frame(); // frame 4 asks
    EXPECT_TRUE(answeredIn.empty());
    // The sign-in state changes together with the answer, not at the moment of the request.
    EXPECT_FALSE(Services::signIn().IsSignedIn());
    Frame();
    EXPECT_EQ(answeredIn, (std::vector<int64_t>{5, 5}));
    EXPECT_TRUE(Services::signIn().IsSignedIn());
    EXPECT_EQ(Services::signIn().account().userName, "headless-player");
}

TEST_F(ServicesFixture, HeadlessSignInAnswersFromItsScript) {
    auto signIn = std::make_shared<HeadlessSignIn>();
    Services::SetSignIn(signIn);
    // Scripted results are used up one per request, in order. The third request finds the script
    // empty and gets Success.
    signIn->Script(SignInStatus::Canceled);
    signIn->Script(SignInStatus::Failed);
    std::vector<std::string> statuses;
    auto record = [&](SignInStatus s) { statuses.emplace_back(SignInStatusName(s)); };
    for (int i = 0; i < 3; ++i) {
        Services::signIn().Authenticate(record);
        Frame();
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"Canceled", "Failed", "Success"}));
    EXPECT_TRUE(signIn->IsSignedIn());
    // Signing out clears the account at once, with no frame in between.
    signIn->SignOut();
    EXPECT_EQ(signIn->account().userName, "");
}

TEST_F(ServicesFixture, ALocalProfileAccountIsMadeOnceAndKept) {
    TempFolder profile;
    std::string firstId;
    {
        // The inner block ends this service's life, so the second one below can only know the
        // account from the profile folder.
        LocalProfileSignIn signIn(profile.path, "Kim");
        signIn.Authenticate([](SignInStatus s) { EXPECT_EQ(s, SignInStatus::Success); });
        Frame();
        ASSERT_TRUE(signIn.IsSignedIn());
        firstId = signIn.account().userName;
        // A search that may match only at position 0 is a starts-with test. The prefix takes 6 of
        // the 38 characters, leaving 32 for the identifier.
        EXPECT_EQ(firstId.rfind("local-", 0), 0u);
        EXPECT_EQ(firstId.size(), 38u);
        EXPECT_EQ(signIn.account().displayName, "Kim");
        EXPECT_TRUE(signIn.account().email.empty());
    }
    // Erasing the preferences does not touch the identity.
    auto prefs = PreferenceStore::Open(profile / "prefs.json");
    prefs->DeleteAll();
    prefs->Save();

    LocalProfileSignIn again(profile.path, "Other name");
    // A null callback is accepted; the sign-in still completes during the next frame.
    again.Authenticate(nullptr);
    Frame();
    EXPECT_EQ(again.account().userName, firstId);
    // The name passed in counts only when the account is made; later the stored one wins.
    EXPECT_EQ(again.account().displayName, "Kim");

    TempFolder otherProfile;
    LocalProfileSignIn other(otherProfile.path);
    other.Authenticate(nullptr);
    Frame();
    EXPECT_NE(other.account().userName, firstId);
}

TEST_F(ServicesFixture, ADamagedLocalAccountFailsTheSignInAndIsLeftAlone) {
    TempFolder profile;
    // The JSON breaks off before its closing brace, so it cannot be parsed.
    test::WriteAll(profile / "account.json", "{\"accountId\": 12");
    LogCapture log;
    LocalProfileSignIn signIn(profile.path);
    // Starts as Success so that Failed can only have come from the callback.
    SignInStatus status = SignInStatus::Success;
    signIn.Authenticate([&](SignInStatus s) { status = s; });
    Frame();
    EXPECT_EQ(status, SignInStatus::Failed);
    EXPECT_FALSE(signIn.IsSignedIn());
    EXPECT_TRUE(log.ErrorContains("damaged"));
    // The damaged file is kept byte for byte. Replacing it with a new account would lose the old
    // identity for good.
    EXPECT_EQ(ReadAll(profile / "account.json"), "{\"accountId\": 12");
}

// The events a rewarded request produces, in order.
struct AdCase {
    RewardedOutcome outcome;
    std::vector<std::string> events;
};

// ServicesFixture already derives from the GoogleTest base class, so only the parameter interface
// is added; TestWithParam would bring in that base a second time.
class RewardedAds : public ServicesFixture, public ::testing::WithParamInterface<AdCase> {};

TEST_P(RewardedAds, ScriptedOutcomesArriveAfterTheFrameInOrder) {
    auto ads = std::make_shared<HeadlessAds>();
    Services::SetAds(ads);
    ads->ScriptRewarded(GetParam().outcome);
    std::vector<std::string> events;
    RewardedListener listener;
    listener.onLoaded = [&] {
        events.push_back("loaded");
        // Shows the ad from inside the loaded callback, so the service must accept a new request
        // while it is delivering an answer.
        Services::ads().ShowRewarded();
    };
    listener.onFailedToLoad = [&](const std::string& m) { events.push_back("failed:" + m); };
    listener.onOpening = [&] { events.push_back("opening"); };
    listener.onEarnedReward = [&](const AdReward& r) { events.push_back("reward:" + r.type); };
    listener.onClosed = [&] { events.push_back("closed"); };

    Services::ads().LoadRewarded("unit-revive", listener);
    EXPECT_TRUE(events.empty());
    // More frames than the answers should need, so a late or repeated event would show up in the
    // list as well.
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(ads->calls().front().adUnitId, "unit-revive");
}

// A cancelled ad still opens and closes but gives no reward. When loading fails, onLoaded never
// runs, so nothing is shown and the failure is the only event.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedAds,
    ::testing::Values(AdCase{RewardedOutcome::Rewarded, {"loaded", "opening", "reward:Reward", "closed"}},
                      AdCase{RewardedOutcome::Cancelled, {"loaded", "opening", "closed"}},
                      AdCase{RewardedOutcome::FailedToLoad, {"failed:No fill"}}));

TEST_F(ServicesFixture, ANewRewardedRequestReplacesOneStillLoadingAndInterstitialsReload) {
    auto ads = std::make_shared<HeadlessAds>();
    Services::SetAds(ads);
    int firstEvents = 0;
    int secondLoaded = 0;
    RewardedListener first;
    first.onLoaded = [&] { ++firstEvents; };
    first.onFailedToLoad = [&](const std::string&) { ++firstEvents; };
    RewardedListener second;
    second.onLoaded = [&] { ++secondLoaded; };
    // The second request arrives before any frame, so the first is still loading. It is dropped
    // without a word: neither its loaded nor its failed callback runs.
    ads->LoadRewarded("a", first);
    ads->LoadRewarded("b", second);
    Frame();
    EXPECT_EQ(firstEvents, 0);
    EXPECT_EQ(secondLoaded, 1);

    std::vector<std::string> events;
    // Affects one load only; the second LoadInterstitial below succeeds without further scripting.
    ads->ScriptInterstitialLoad(false);
    InterstitialListener inter;
    inter.onFailedToLoad = [&](const std::string& m) { events.push_back("failed:" + m); };
    inter.onLoaded = [&] { events.push_back("loaded"); };
    inter.onOpened = [&] { events.push_back("opened"); };
    inter.onClosed = [&] { events.push_back("closed"); };
    ads->LoadInterstitial("i", inter);
    Frame();
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial(); // nothing loaded: nothing shown
    ads->LoadInterstitial("i", inter);
    Frame();
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"failed:No fill", "loaded", "opened", "closed"}));
    // Showing an interstitial uses it up, so another load is needed before the next one.
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    // Calls are counted even when nothing could be shown, hence two calls but only one "opened"
    // event.
    EXPECT_EQ(ads->CountCalls("show-interstitial"), 2);
}

TEST_F(ServicesFixture, ServicesGoneBeforeTheirAnswerAnswerNothing) {
    bool answered = false;
    {
        // Held only by this block and never installed, so the service is gone before the frame
        // that would have delivered its answer. The queued answer must not reach the listener.
        auto ads = std::make_shared<HeadlessAds>();
        RewardedListener l;
        l.onLoaded = [&] { answered = true; };
        ads->LoadRewarded("a", l);
    }
    Frame();
    EXPECT_FALSE(answered);
}

TEST_F(ServicesFixture, SharesAreWrittenIntoTheShareFolderWithoutOverwritingOrEscaping) {
    TempFolder profile;
    auto clock = std::make_shared<FakeDeviceClock>(0, 9 * 3600);
    // Sets the local time, nine hours ahead of UTC. The file names below carry 14:07:09, so they
    // follow local time and not the 05:07:09 of UTC.
    clock->SetLocal({2024, 3, 5, 14, 7, 9, 0});
    Services::SetClock(clock);
    auto share = std::make_shared<FolderShareService>(profile / "share");
    Services::SetShare(share);

    ShareResult text = Services::share().ShareText("Turrevane", "Line1\nLine2http://store", "Share Via");
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.path, profile / "share/text-2024-03-05-140709.txt");
    EXPECT_EQ(ReadAll(text.path), "Line1\nLine2http://store");
    // The clock has not moved, so the same name comes up again and a counter is added instead of
    // overwriting the first file.
    EXPECT_EQ(Services::share().ShareText("Turrevane", "again", "Share Via").path,
              profile / "share/text-2024-03-05-140709-1.txt");

    // The zero byte in the middle shows that the data is written by its length and not cut short
    // as a C string would be.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 1, 2};
    ShareResult image = Services::share().ShareImage("2024-03-05-140709.png", png, "body http://store");
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.path, profile / "share/2024-03-05-140709.png");
    EXPECT_EQ(ReadAll(image.path), std::string(png.begin(), png.end()));
    // The text that goes with an image is stored beside it, under the image's name with .txt
    // added.
    EXPECT_EQ(ReadAll(profile / "share/2024-03-05-140709.png.txt"), "body http://store");

    // A name that tries to leave the folder is kept inside it.
    ShareResult escaped = Services::share().ShareImage("../../etc/x.png", png, "");
    ASSERT_TRUE(escaped.ok);
    // Only the last part of the path is kept as the file name.
    EXPECT_EQ(escaped.path, profile / "share/x.png");
    LogCapture log;
    // Here no name is left to use, so the share is refused with an error instead of getting an
    // invented name.
    EXPECT_FALSE(Services::share().ShareImage("..", png, "").ok);
    EXPECT_TRUE(log.ErrorContains("no usable file name"));
    // Two texts and two images; the refused share is not recorded.
    EXPECT_EQ(share->shares().size(), 4u);
}

TEST_F(ServicesFixture, AWebViewOnAnObjectLoadsItsPageAndClosesWithTheObject) {
    auto web = std::make_shared<HeadlessWebView>();
    Services::SetWebView(web);
    std::vector<std::string> events;
    auto open = [&] {
        GameObject* object = scene.CreateGameObject("WebViewObject");
        auto* view = object->AddComponent<WebView>();
        WebViewHandlers h;
        h.onStarted = [&](const std::string& url) { events.push_back("started " + url); };
        h.onLoaded = [&](const std::string& url) { events.push_back("loaded " + url); };
        // The object is captured by value because it is a local of this lambda, and the handler
        // runs long after open has returned. The event list belongs to the test body, so a
        // reference to it stays valid.
        h.onMessage = [&, object](const std::string& m) {
            events.push_back("message " + m);
            if (m == "webclose") {
                Destroy(object);
            }
        };
        view->Init(h);
        view->SetVisibility(true);
        view->LoadURL("http://example.test/moregames_t.php");
        return view->id();
    };
    const WebViewId first = open();
    const WebViewId second = open();
    // The views exist as soon as they are initialised; only their page events wait for a frame.
    EXPECT_EQ(web->openCount(), 2u);
    EXPECT_TRUE(events.empty());
    Frame();
    // Two views with a started and a loaded event each.
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "started http://example.test/moregames_t.php");
    EXPECT_EQ(events[1], "loaded http://example.test/moregames_t.php");
    EXPECT_TRUE(web->Find(first)->visible);

    web->SendMessage(second, "webclose");
    Frame(); // delivered at the start of this frame, the object goes at its end
    EXPECT_EQ(events.back(), "message webclose");
    // Destroying the object closes its web view, while the other view stays open.
    EXPECT_EQ(web->openCount(), 1u);
    EXPECT_EQ(web->Find(second), nullptr);
    EXPECT_NE(web->Find(first), nullptr);
    web->SendMessage(second, "late"); // a closed view hears nothing
    Frame();
    EXPECT_EQ(events.back(), "message webclose");

    // Goes to the external browser list and needs no view.
    Services::webView().OpenURL("http://example.test/store");
    EXPECT_EQ(web->browserURLs(), std::vector<std::string>{"http://example.test/store"});
}

TEST_F(ServicesFixture, VibrationAndAppRequestsAreCountedForTheLoopToRead) {
    auto vibration = std::make_shared<HeadlessVibration>();
    Services::SetVibration(vibration);
    Services::vibration().Vibrate(250);
    Services::vibration().Vibrate(250);
    // A zero duration is not a vibration, so the count stays at 2 and the total at 500.
    Services::vibration().Vibrate(0);
    EXPECT_EQ(vibration->count(), 2);
    EXPECT_EQ(vibration->totalMilliseconds(), 500);

    EXPECT_EQ(Services::app().request(), AppRequest::None);
    Services::app().Quit();
    EXPECT_EQ(Services::app().request(), AppRequest::Quit);
    Services::app().Restart();
    // Restart outranks Quit: a later Quit does not replace it. Only ClearRequest takes it back.
    Services::app().Quit();
    EXPECT_EQ(Services::app().request(), AppRequest::Restart);
    Services::app().ClearRequest();
    EXPECT_FALSE(Services::app().quitRequested());
}

struct LanguageCase {
    const char* code;
    SystemLanguage language;
};

class Languages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, CodesAndLocaleNamesMapToTheLanguage) {
    EXPECT_EQ(LanguageFromCode(GetParam().code), GetParam().language) << GetParam().code;
}

// Case, region and encoding suffixes are ignored, but the language part must match as a whole:
// "kor" is not taken for "ko". Codes with no known language give Other.
INSTANTIATE_TEST_SUITE_P(Codes, Languages,
                         ::testing::Values(LanguageCase{"ko", SystemLanguage::Korean},
                                           LanguageCase{"ko_KR.UTF-8", SystemLanguage::Korean},
                                           LanguageCase{"EN-us", SystemLanguage::English},
                                           LanguageCase{"pt_BR", SystemLanguage::Portuguese},
                                           LanguageCase{"zh_CN.GB2312", SystemLanguage::Chinese},
                                           LanguageCase{"C", SystemLanguage::Other},
                                           LanguageCase{"", SystemLanguage::Other},
                                           LanguageCase{"kor", SystemLanguage::Other}));

TEST(DeviceInfo, DesktopLanguageComesFromTheEnvironmentUnlessOverridden) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides.
    EXPECT_TRUE(DesktopDeviceInfo("1.2.3").isKorean());
    // The language passed to the constructor wins over the environment, which still says Korean
    // here.
    EXPECT_EQ(DesktopDeviceInfo("1.2.3", "en").languageCode(), "en");
    EXPECT_EQ(DesktopDeviceInfo("1.2.3").appVersion(), "1.2.3");
    ::setenv("LC_MESSAGES", "C", 1);
    ::setenv("LANG", "", 1);
    // "C" names no language and LANG is empty, so the code falls back to English. The variables
    // are removed afterwards because they belong to the whole process.
    EXPECT_EQ(DesktopDeviceInfo("1").languageCode(), "en");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");

    FixedDeviceInfo fixed;
    EXPECT_FALSE(fixed.isKorean());
    fixed.SetLanguageCode("ko");
    EXPECT_TRUE(fixed.isKorean());
}

TEST(DeviceClock, CalendarConversionsRoundTripAndLocalTimeFollowsTheOffset) {
    // The cases include the epoch, a leap day in a century year, and one millisecond before the
    // epoch. That last one needs division that rounds down: rounding toward zero would not give
    // 23:59:59.999 of the previous day.
    const std::vector<std::pair<int64_t, CalendarTime>> cases = {
        {0, {1970, 1, 1, 0, 0, 0, 0}},
        {951782400000, {2000, 2, 29, 0, 0, 0, 0}},
        {1709647629123, {2024, 3, 5, 14, 7, 9, 123}},
        {-1, {1969, 12, 31, 23, 59, 59, 999}},
    };
    for (const auto& [millis, date] : cases) {
        EXPECT_EQ(CalendarTime::FromUnixMillis(millis), date) << millis;
        EXPECT_EQ(date.ToUnixMillis(), millis);
    }
    EXPECT_EQ(CalendarTime::FromUnixMillis(1709647629123).ToString(), "2024-03-05 14:07:09");

    FakeDeviceClock clock(1709647629123, 9 * 3600);
    // 14:07 UTC plus nine hours is 23:07 local. One more hour takes the local date to 6 March
    // while UTC, at 15:07, is still on the 5th.
    EXPECT_EQ(clock.LocalNow().hour, 23);
    clock.AdvanceSeconds(3600);
    EXPECT_EQ(clock.LocalNow(), (CalendarTime{2024, 3, 6, 0, 7, 9, 123}));
    EXPECT_EQ(clock.UtcNow().day, 5);

    SystemDeviceClock system;
    const int64_t now = system.UtcNowMillis();
    // The real clock can only be checked roughly. This bound would catch a value given in seconds,
    // which would be a thousand times smaller.
    EXPECT_GT(now, 1700000000000);
    // No time zone is more than 14 hours from UTC.
    EXPECT_LE(std::abs(system.UtcOffsetSeconds(now)), 14 * 3600);
}

} // namespace
} // namespace tv
