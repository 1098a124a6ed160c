// The real scene, headless, against the reference server started in-process in a temporary profile:
// sign-in, the start-up chain, the lobby, and the play button spending its bead on the server.
#include "ServerSceneFixture.h"

#include <gtest/gtest.h>

namespace tv::test {
namespace {

TEST_F(ServerSceneTest, SignInLoadsTheAccountAndThePlayPressSpendsOneBeadOnTheServer) {
    Start();
    ReachLobby();
    // Sent lists requests in the order they went out and skips the notes marked done, so this pins
    // the whole start-up chain: game_config first, then myinfo, and nothing else before the play
    // button opens.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_config", "myinfo"}));
    ASSERT_TRUE(LastReply("myinfo"));
    EXPECT_EQ(LastReply("myinfo")->result, "SUCCESS");
    const GameData& data = GameData::Instance();
    EXPECT_TRUE(data.GOOGLE_PLAY);
    EXPECT_EQ(data.USER_ID, kPlayer);
    EXPECT_FALSE(GameData::API_AUTHKEY.empty()) << "my-info issues the sign key";
    EXPECT_TRUE(game.controller->FirstMyInfoDone);
    EXPECT_FALSE(game.controller->GameObject_Loading->activeSelf());
    runner->RunFor(1.0); // the readout counts up to the account's gold
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, std::to_string(data.USER_GOLD));
    EXPECT_EQ(run().gameState, GameState::MENU);
    // ServerBeads gives -1 when the account does not exist, so the check for more than 0 rules out
    // both a missing account and an empty one. Without it the later comparison with beads - 1
    // would have no bead to spend.
    const int beads = ServerBeads();
    ASSERT_GT(beads, 0);
    EXPECT_EQ(ClientBeads(), beads);

    ASSERT_TRUE(runner->PressButton("PlayButton"));
    const double pressed = runner->elapsed();
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    // The tolerance of 0.05 s is three frames at the runner's 60 frames a second, which leaves
    // room for the frame in which the press is handled and the one in which the state is seen to
    // change.
    EXPECT_NEAR(runner->elapsed() - pressed, 3.0, 0.05);
    ASSERT_TRUE(LastReply("ticket"));
    EXPECT_EQ(LastReply("ticket")->result, "SUCCESS");
    EXPECT_EQ(ServerBeads(), beads - 1);
    EXPECT_EQ(ClientBeads(), beads - 1);
    EXPECT_FALSE(GameData::Tickettokean.empty()) << "the bead reply issues the run's token";
    EXPECT_EQ(SentCount("ticket"), 1);
}

TEST_F(ServerSceneTest, ABeadTheServerRefusesShowsTheToastAndLeavesPlayPressable) {
    Start();
    ReachLobby();
    SpendServerBeads();
    // This client's count is stale, as after a start on another device.
    GameData::Instance().DicSkillItemList[DetailShop_TYPE::TICKET] = 2;

    // The client believes it has 2 beads, so its own check lets the press through and the request
    // goes out. Only the server's answer can refuse this start, unlike the press with a client
    // count of 0, which sends nothing.
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    runner->RunFor(0.2);
    ASSERT_TRUE(LastReply("ticket"));
    EXPECT_EQ(LastReply("ticket")->result, "NO TICKET");
    EXPECT_TRUE(Toasted(kNoBead));
    // The play state is already back to NONE 0.2 s after the press, so a refusal by the server
    // frees the button sooner than the client's own refusal, which takes 1 s.
    EXPECT_EQ(run().playState, SetGameState::NONE);
    EXPECT_TRUE(runner->IsButtonInteractive("PlayButton"));
    runner->RunFor(2.0);
    EXPECT_EQ(run().gameState, GameState::MENU);

    // The server stood at 0 beads, so the purchase makes it 1 and the start below brings it back
    // to 0. That final 0 shows that the bought bead was the one spent.
    BuyBead();
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    EXPECT_EQ(ServerBeads(), 0);
}

TEST_F(ServerSceneTest, WithNoBeadLeftPlayIsRefusedWithoutARequestAndWorksAfterABuy) {
    Start();
    ReachLobby();
    SpendServerBeads();
    // Back in the lobby: the lobby entry refreshes the account with my-info only.
    game.controller->SetMenu();
    ReachLobby();
    EXPECT_EQ(Sent().back(), "myinfo");
    // game_config stays at the one request from start-up, so entering the lobby again must not run
    // the whole start-up chain a second time.
    EXPECT_EQ(SentCount("game_config"), 1);
    ASSERT_EQ(ClientBeads(), 0);
    // The baseline is taken after the beads were spent, so requests sent by the spending itself
    // cannot disturb the comparison after the press.
    const long ticketsBefore = SentCount("ticket");

    ASSERT_TRUE(runner->PressButton("PlayButton"));
    runner->RunFor(0.2);
    EXPECT_TRUE(Toasted(kNoBead));
    EXPECT_EQ(SentCount("ticket"), ticketsBefore) << "no bead, no request";
    // Together with the 0.2 s above this puts the check 1.2 s after the press, safely past the 1 s
    // at which the button is released.
    runner->RunFor(1.0);
    EXPECT_EQ(run().playState, SetGameState::NONE) << "the refusal releases the button after 1 s";

    BuyBead();
    // The client's count must have followed the purchase within the two frames BuyBead runs. At 0
    // the next press would again be refused without a request.
    EXPECT_EQ(ClientBeads(), 1);
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    EXPECT_EQ(ServerBeads(), 0);
}

// The one home of the failed sign-in, from the games service's answer to the quit request: the
// toast in the player's language, the loading indicator gone, nothing sent, no account, and the
// quit three seconds later.
TEST_F(ServerSceneTest, AFailedOrCancelledSignInShowsTheToastAndQuitsThreeSecondsLater) {
    struct Case {
        const char* signIn;
        const char* language;
        const char* toast;
    };
    // A failed and a cancelled sign-in share one message, and the third case repeats the cancel in
    // Korean to show that the language option picks the text.
    for (const Case& c : {Case{"fail", "en", "Please Check Google Play Games Login"},
                          Case{"cancel", "en", "Please Check Google Play Games Login"},
                          Case{"cancel", "ko", "구글플레이게임을 활성화 하세요!"}}) {
        SCOPED_TRACE(std::string(c.signIn) + " " + c.language);
        Start(c.signIn, c.language);
        runner->RunFor(0.5);
        EXPECT_TRUE(Toasted(c.toast));
        EXPECT_FALSE(game.controller->GameObject_Loading->activeSelf()) << "the loading indicator stops";
        EXPECT_FALSE(GameData::Instance().GOOGLE_PLAY);
        EXPECT_TRUE(notes.empty()) << "nothing reaches the server";
        EXPECT_FALSE(runner->IsButtonInteractive("PlayButton"));
        EXPECT_EQ(Services::app().request(), AppRequest::None);
        // The checks close in on the three-second mark from both sides: 0.5 + 2.45 = 2.95 s must
        // still show no request, and 0.1 s more, at 3.05 s, must show the quit.
        runner->RunFor(2.45);
        EXPECT_EQ(Services::app().request(), AppRequest::None);
        runner->RunFor(0.1);
        EXPECT_EQ(Services::app().request(), AppRequest::Quit);
        // The query finds no row for the player, hence -1 rather than 0. It reads the database
        // path from the session, so it has to come before TearDown.
        EXPECT_EQ(ServerBeads(), -1) << "no account was made";
        // Calling both by hand gives the next case an empty profile, because the directory name
        // depends only on the process and the test and would otherwise be reused with its
        // contents. The SetUp after the last case leaves a directory for the framework's own
        // TearDown to remove.
        TearDown();
        SetUp();
    }
}

TEST_F(ServerSceneTest, AClearedStageLogsItsGoldAndTheServerPaysUpToTheChapterCap) {
    Start();
    PlayToTheGoal(30);
    GameData& data = GameData::Instance();
    // PlayToTheGoal returns while SetGameClear is still pending, so the gold read here is the
    // amount before the clear is logged and paid.
    const int goldBefore = ServerAccount(false);
    ASSERT_EQ(ServerAccount(true), 0);
    const int tally = data.GAME_RESULT_GOLD;
    EXPECT_GT(tally, 200) << "a long tail asks for more than chapter 1 pays";
    EXPECT_EQ(tally, game.controller->InputCoinMoney + game.controller->StarCoinMoney * run().STARSCORE);

    ASSERT_TRUE(runner->RunUntil([this] { return game.controller->GAMECLEAR_CG->alpha == 1.0f; }, 3.0));
    const APIManager::RequestNote* sent = LastSent("gamelog");
    ASSERT_TRUE(sent);
    EXPECT_EQ(Param(*sent, "stage"), "0");
    EXPECT_EQ(Param(*sent, "levelcomplete"), "1");
    // The client reports its full tally and leaves the cap to the server. With a tally of 260, for
    // example, the request would carry 260 while the account gains 200.
    EXPECT_EQ(Param(*sent, "addgold"), std::to_string(tally));
    ASSERT_TRUE(LastReply("gamelog"));
    EXPECT_EQ(LastReply("gamelog")->result, "SUCCESS");
    EXPECT_EQ(SentCount("gamelog"), 1);

    EXPECT_EQ(ServerAccount(false), goldBefore + 200);
    EXPECT_EQ(ServerAccount(true), 1) << "clearing the newest stage unlocks the next";
    EXPECT_EQ(data.USER_GOLD, goldBefore + 200);
    EXPECT_EQ(data.USER_LEVEL, 1);
    EXPECT_EQ(data.USER_CURRENT_LEVEL, 1);
    runner->RunFor(1.5); // the pop-up pops in and its sum counts up
    EXPECT_EQ(game.controller->SocreSumText->text, "+200") << "the pop-up shows what the server paid";
    EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, std::to_string(goldBefore + 200));
    EXPECT_TRUE(game.controller->TrClearButtons->activeSelf());
    EXPECT_FALSE(game.controller->TrClearFailed->activeSelf());
    EXPECT_EQ(run().gameState, GameState::GAMECLEAR);

    // A second clear call sends no second log; the lobby button leads back with the server's numbers.
    game.controller->SetGameClear();
    runner->RunFrames(3);
    EXPECT_EQ(SentCount("gamelog"), 1);
    EXPECT_TRUE(game.controller->TrClearButtons->activeSelf());
    // The start-up already left a myinfo reply, so LastReply alone would be satisfied at once.
    // Counting requests from here makes the wait hold out for a new one, and the three frames
    // after it give the reply time to be applied.
    const long myInfos = SentCount("myinfo");
    ASSERT_TRUE(runner->PressButton("ClearLobbyButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::MENU; }, 1.0));
    ASSERT_TRUE(runner->RunUntil(
        [this, myInfos] { return SentCount("myinfo") > myInfos && LastReply("myinfo"); }, 2.0));
    runner->RunFrames(3);
    EXPECT_EQ(data.USER_GOLD, ServerAccount(false));
    // The level shown is one above the stored one: USER_CURRENT_LEVEL 1 reads as "Lv. 2".
    EXPECT_EQ(game.controller->LevelText->text, "Lv. 2");
}

TEST_F(ServerSceneTest, AGameLogTheServerRefusesCanBeRetriedFromTheClearPopUp) {
    Start();
    // Two parts beyond the four the basic skin starts with, so the clear pays a tail bonus.
    PlayToTheGoal(2);
    GameData& data = GameData::Instance();
    const int goldBefore = ServerAccount(false);
    const int tally = data.GAME_RESULT_GOLD;
    ASSERT_GT(tally, 0);
    // The clear has not run yet, so emptying the token now makes its log go out without one and
    // the server answers NO TOKEN. The copy is kept because the retry needs the same token to
    // succeed.
    const std::string token = GameData::Tickettokean;
    GameData::Tickettokean.clear();

    ASSERT_TRUE(runner->RunUntil([this] { return game.controller->GAMECLEAR_CG->alpha == 1.0f; }, 3.0));
    ASSERT_TRUE(LastReply("gamelog"));
    EXPECT_EQ(LastReply("gamelog")->result, "NO TOKEN");
    EXPECT_TRUE(game.controller->TrClearFailed->activeSelf());
    EXPECT_FALSE(game.controller->TrClearButtons->activeSelf());
    // Gold and level must be unchanged on both sides, which shows that the client credits nothing
    // before the server accepts the log.
    EXPECT_EQ(data.USER_GOLD, goldBefore) << "nothing was paid";
    EXPECT_EQ(data.USER_CURRENT_LEVEL, 0);
    EXPECT_EQ(ServerAccount(true), 0);

    GameData::Tickettokean = token;
    runner->RunFor(0.5); // the pop-up has popped in
    ASSERT_TRUE(runner->PressButton("RetrySaveButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return game.controller->TrClearButtons->activeSelf(); }, 2.0));
    // The two requests are the refused one and the retry. Together with the gold check below this
    // shows that the run was paid once.
    EXPECT_EQ(SentCount("gamelog"), 2);
    EXPECT_EQ(LastReply("gamelog")->result, "SUCCESS");
    // The whole tally is paid here, which holds only while two extra parts keep it within the 200
    // gold that the long-tail test runs into.
    EXPECT_EQ(ServerAccount(false), goldBefore + tally);
    EXPECT_EQ(data.USER_GOLD, goldBefore + tally);
    EXPECT_EQ(ServerAccount(true), 1);
    EXPECT_EQ(data.USER_CURRENT_LEVEL, 1);

    // Next stage from the pop-up spends a bead and plays stage 1.
    ASSERT_TRUE(runner->PressButton("NextButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    EXPECT_EQ(game.controller->TextStage[0]->text, "2");
}

// A launch after a clear plays the next stage: the lobby reads the stage back from the account.
TEST_F(ServerSceneTest, ALaunchAfterAClearContinuesAtTheNextStage) {
    Start();
    PlayToTheGoal(0);
    ASSERT_TRUE(runner->RunUntil([this] { return game.controller->GAMECLEAR_CG->alpha == 1.0f; }, 3.0));
    // This must be read before the teardown below, since the query goes through the session's
    // server.
    ASSERT_EQ(ServerAccount(true), 1);

    // The order is that of TearDown: the runner works on the scene, so it goes first, and the
    // session with its server goes last. The directory stays, so the account survives, while Start
    // resets GameData. Whatever stage the second launch shows must therefore come from the server.
    runner.reset();
    scene.reset();
    session.reset();
    notes.clear();
    Start();
    ReachLobby();
    EXPECT_EQ(GameData::Instance().USER_CURRENT_LEVEL, 1);
    EXPECT_EQ(game.controller->LevelText->text, "Lv. 2");
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    EXPECT_EQ(game.controller->TextStage[0]->text, "2") << "the run plays stage 2";
}

// After a pause of two minutes or more the run stands still under the cover until the lobby returns.
TEST_F(ServerSceneTest, ALongPauseFreezesPlayAtOnceThenReturnsToTheLobby) {
    Start();
    ReachLobby();
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    runner->RunFor(0.3);
    ASSERT_FALSE(game.snake->BodyParts.empty());
    const float y = game.snake->head()->transform().position().y;

    scene->SetApplicationPaused(true);
    // Moving the saved time back by 120 s between the pause and the resume turns a pause that
    // takes no real time into one of two minutes, the shortest that sends the player back to the
    // lobby.
    game.link->saveDateTime = game.link->saveDateTime.AddSeconds(-120.0);
    scene->SetApplicationPaused(false);
    // At 1.8 s after the resume the run must still be up and frozen, and the wait below allows 1 s
    // more, so the return has to fall between 1.8 and 2.8 s.
    runner->RunFor(1.8);
    EXPECT_EQ(run().gameState, GameState::GAME);
    ASSERT_FALSE(game.snake->BodyParts.empty());
    EXPECT_NEAR(game.snake->head()->transform().position().y, y, 0.05f) << "the snake climbed on";
    EXPECT_TRUE(game.controller->GameObject_Loading->activeSelf());

    ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::MENU; }, 1.0));
    // Whatever held the run still must be undone by the time the lobby is back. A time scale or a
    // component left off would freeze the next run as well.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(game.snake->enabled());
    EXPECT_TRUE(game.controller->BM->enabled());
    EXPECT_TRUE(game.controller->FM->enabled());
}

// A refused start-up shows the server-check pop-up and keeps play shut; its retry reads the account.
TEST_F(ServerSceneTest, ARefusedStartUpShowsTheServerCheckAndItsRetryOpensPlay) {
    struct Case {
        const char* config;
        // Null means that no myinfo answer is set up, as the start-up is already refused at
        // game_config.
        const char* myinfo;
    };
    // The first case is refused at the first request of the start-up chain, the second gets past
    // it and is refused at myinfo, so both steps are covered.
    const Case cases[] = {
        {R"({"result":"FAIL"})", nullptr},
        {R"({"result":"SUCCESS"})", R"({"result":"FAIL","version":"1.0.0","gold":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        RecordingServer refusing;
        refusing.Reply("game_config", c.config);
        if (c.myinfo) {
            refusing.Reply("myinfo", c.myinfo);
        }
        Start();
        // The redirect has to come after Start, which resets GameData, and before the first frame,
        // which signs in. In between, no request has gone out yet.
        GameData::API_CALLS_HOME = refusing.base();
        ASSERT_TRUE(runner->RunUntil([this] { return game.ui->TrServerPopUp->activeInHierarchy(); }, 3.0));
        runner->RunFor(0.5);
        Text* text = game.ui->ServerPopupText.Get();
        ASSERT_TRUE(text);
        EXPECT_NE(text->text.find("server"), std::string::npos) << text->text;
        EXPECT_FALSE(game.controller->GameObject_Loading->activeSelf());
        EXPECT_FALSE(game.controller->StartButton->interactable) << "play waits for the account";
        EXPECT_FALSE(runner->IsButtonInteractive("PlayButton"));
        EXPECT_FALSE(Toasted(kNoBead));

        // The address is switched back before the press so that the retry reaches the real server.
        // Left as it was, the retry would be refused again.
        GameData::API_CALLS_HOME = session->baseUrl();
        ASSERT_TRUE(runner->PressButton("ServerRetryButton"));
        EXPECT_FALSE(game.ui->TrServerPopUp->activeSelf());
        ReachLobby();
        EXPECT_EQ(game.ui->GoldMoneyText.at(0)->text, std::to_string(ServerAccount(false)));
        EXPECT_FALSE(GameData::API_AUTHKEY.empty());

        runner.reset();
        scene.reset();
        session.reset();
        notes.clear();
    }
}

TEST(RunSeed, AWindowDrawsAFreshSeedUnlessOneIsGiven) {
    EXPECT_EQ(GameSession::RunSeed(std::nullopt, false), 1) << "headless runs replay";
    EXPECT_EQ(GameSession::RunSeed(7, true), 7);
    EXPECT_EQ(GameSession::RunSeed(7, false), 7);
    // Two random draws may be equal by chance, so up to four more are compared with the first,
    // stopping at the first difference. The test fails only if all five are the same.
    const int first = GameSession::RunSeed(std::nullopt, true);
    bool differs = false;
    for (int i = 0; i < 4 && !differs; ++i) {
        differs = GameSession::RunSeed(std::nullopt, true) != first;
    }
    EXPECT_TRUE(differs) << "every window launch draws its own seed";
}

} // namespace
} // namespace tv::test
