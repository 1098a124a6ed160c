// Sign-in, the requests of a lobby entry, the return after a long pause.
#include "server/ServerLink.h"

#include "server/LinkFixture.h"
#include "server/SignInScript.h"

namespace tv::test {
namespace {

// Adds clean device services around each test, so that a sign-in scripted by one test cannot
// answer in the next.
class ServerLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ResetServices();
    }
    // Undoes the set-up in reverse order: the services first, then the base fixture.
    void TearDown() override {
        ResetServices();
        LinkTest::TearDown();
    }
    // Sign-in starts by itself once the component runs, so the sign-in script and the server
    // replies must be in place before this call.
    ServerLink* AddLink() { return holder->AddComponent<ServerLink>(); }
};

TEST_F(ServerLinkTest, SignInEntersTheLobbyAndTheFirstEntrySendsTheConfiguration) {
    ScriptSignIn("Success", "local-abc");
    server.Reply("game_config", R"({"result":"SUCCESS","simcity":[{"level":10,"open_type":1}]})");
    server.Reply("myinfo", R"({"result":"SUCCESS","version":"1.0.0","sign":"0123456789ABCDEF","level":2})");
    ServerLink* link = AddLink();
    // Adding the component marks the configuration as due, which is why the first lobby entry asks
    // for game_config before my-info.
    EXPECT_EQ(Preferences::GetInt("CallSimCityList"), 1);
    RunFor(0.5);
    EXPECT_TRUE(data().GOOGLE_PLAY);
    EXPECT_EQ(data().USER_ID, "local-abc");
    EXPECT_EQ(data().USER_GMAIL, ServerLink::GUEST_EMAIL);
    // Stops the test when a request is missing, since the lines below index the list.
    ASSERT_EQ(server.count(), 2u);
    EXPECT_EQ(server.requests()[0].path, "game_config");
    EXPECT_EQ(server.requests()[0].Param("id"), "local-abc");
    EXPECT_EQ(server.requests()[1].path, "myinfo");

    // Back in the lobby after a run: only my-info.
    link->SetMenu();
    // The castle list in the first configuration was not empty, so the configuration is no longer
    // due and one request is enough.
    Settle();
    ASSERT_EQ(server.count(), 3u);
    EXPECT_EQ(server.requests()[2].path, "myinfo");
}

TEST_F(ServerLinkTest, APauseOfTwoMinutesReturnsToTheLobbyAndOneOfLessResumes) {
    ScriptSignIn("Success", "local-abc");
    server.Reply("game_config", R"({"result":"SUCCESS","simcity":[{"level":10,"open_type":1}]})");
    server.Reply("myinfo", R"({"result":"SUCCESS","version":"1.0.0","sign":"0123456789ABCDEF","level":2})");
    ServerLink* link = AddLink();
    RunFor(0.5);
    const size_t before = server.count();
    DateTime now = DateTime::Make(2026, 12, 22, 12, 0, 0).value();
    // The clock reads the local variable by reference, so assigning to it moves the time without
    // waiting.
    DateTime::SetNowSource([&now] { return now; });

    scene.SetApplicationPaused(true);
    now = now.AddSeconds(119);
    scene.SetApplicationPaused(false);
    // Runs longer than the delayed return needs in the second half, so a return started by mistake
    // would show up as a request.
    RunFor(3.0);
    EXPECT_EQ(server.count(), before);
    EXPECT_FALSE(link->bPaused);

    scene.SetApplicationPaused(true);
    now = now.AddSeconds(120);
    scene.SetApplicationPaused(false);
    EXPECT_TRUE(targets.Called("Loading_Start"));
    // The request follows the loading indicator after a delay: it is not there after 1.5 seconds
    // and has arrived by 2.5.
    RunFor(1.5);
    EXPECT_EQ(server.count(), before);
    RunFor(1.0);
    ASSERT_EQ(server.count(), before + 1);
    EXPECT_EQ(server.requests().back().path, "myinfo");
}

TEST_F(ServerLinkTest, AReturnFromSharingClaimsTheShareRewardWithinItsLimit) {
    ScriptSignIn("Failed", "someone"); // no lobby requests in the way
    ServerLink* link = AddLink();
    RunFor(0.1);
    server.Reply("user_ad", R"({"result":"SUCCESS","ad_type":83,"ad_count":1,"count":3})");
    // The limit is one view. The reply reports ad_count 1, so this first claim uses it up, and its
    // count of 3 becomes the ticket total.
    data().DicADConfigList[AD_TYPE::REWARD_SHARE] = 1;
    link->isTouch = true;
    scene.SetApplicationPaused(true);
    scene.SetApplicationPaused(false);
    Settle();
    EXPECT_FALSE(link->isTouch);
    ASSERT_TRUE(server.Last("user_ad"));
    EXPECT_EQ(server.Last("user_ad")->Param("type"), "83");
    EXPECT_EQ(data().DicSkillItemList[DetailShop_TYPE::TICKET], 3);

    link->isTouch = true; // the limit is reached now
    scene.SetApplicationPaused(true);
    scene.SetApplicationPaused(false);
    Settle();
    // Still the one request of the first claim: with 1 of 1 used, the return sends nothing.
    EXPECT_EQ(server.count(), 1u);

    // Zero means unlimited here, so the same used count of 1 no longer blocks the claim.
    data().DicADConfigList[AD_TYPE::REWARD_SHARE] = 0; // no limit
    link->isTouch = true;
    scene.SetApplicationPaused(true);
    scene.SetApplicationPaused(false);
    Settle();
    EXPECT_EQ(server.count(), 2u);
}

} // namespace
} // namespace tv::test
