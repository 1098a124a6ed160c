// Scripts run against the whole game scene, built offline: input through the real hit test, the
// canvas coordinates at other screen sizes, the checks and what a failed one reports.
#include "app/ScriptRunner.h"

#include "SceneFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tv {
namespace {

// Plays short scripts on a full scene inside the test process. Play parses the text under the name
// t.script, then alternates one script step with one frame until the script stops, and returns the
// outcome with the message left in failure. Each Play makes a new ScriptRunner on the scene that
// is already built, so a second script carries on from where the first left the game. Tests that
// need a fresh scene for each case call Build and TearDown themselves inside their loop.
class ScriptRun : public testing::SceneFixture {
protected:
    // Runs the script on the fixture's runner to its end.
    ScriptOutcome Play(const std::string& text) {
        const ScriptParse parsed = ParseScript(text, "t.script");
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the error.
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        ScriptRunner script(*scene, parsed.script);
        // A frame runs only after a step that asks for more, so the frame count is exactly what
        // the script waited for.
        while (script.Step()) {
            runner->RunFrames(1);
        }
        failure = script.failure();
        return script.outcome();
    }

    // Holds the message of the latest Play only; the next one overwrites it.
    std::string failure;
};

TEST_F(ScriptRun, TapsLandOnTheCanvasPointWhateverTheScreenSize) {
    // The play button's centre on the 1080 x 1920 canvas, origin top left.
    for (auto [w, h] : {std::pair{540, 960}, {1080, 1920}, {1080, 2340}}) {
        Build({}, w, h);
        // The first tap is off the button and must leave the menu as it is. The second is at the
        // button's centre, 1920 * 0.9 = 1728 from the top, which on the 540 x 960 screen is pixel
        // 270, 864.
        EXPECT_EQ(Play("until pressable PlayButton 2\n"
                       "tap 540 1000\n"
                       "expect state MENU\n"
                       "tap 540 1728\n"
                       "until state GAME 5\n"),
                  ScriptOutcome::Finished)
            << w << "x" << h << ": " << failure;
        // Clears the scene for the next size. The framework calls TearDown once more after the
        // test, so it has to bear being repeated.
        TearDown();
    }
}

TEST_F(ScriptRun, APressOfACoveredButtonIsReportedAndNotMade) {
    Build();
    runner->RunFrames(2);
    // The cover goes up after the menu has run, so the button itself is ready and only the cover
    // stands in the way.
    gc().GameObject_Loading->SetActive(true);
    EXPECT_EQ(Play("wait 0.1\npress PlayButton\n"), ScriptOutcome::CheckFailed);
    EXPECT_EQ(failure,
              "t.script:2: press PlayButton: PlayButton is covered by Managers/Canvas/GameObject_Loading");
    // Gives a press that was made after all the time to start the game before the state is
    // checked.
    runner->RunFrames(10);
    EXPECT_EQ(GameController::gameState, GameState::MENU);
}

TEST_F(ScriptRun, ADragSteersTheSnake) {
    Build();
    ASSERT_EQ(Play("until pressable PlayButton 2\npress PlayButton\nuntil state GAME 5\n"),
              ScriptOutcome::Finished)
        << failure;
    const float before = Part(0)->transform().position().x;
    // The drag goes 300 canvas units to the left in half a second, in the run that the first
    // script started.
    ASSERT_EQ(Play("drag 540 1400 240 1400 0.5\n"), ScriptOutcome::Finished) << failure;
    EXPECT_LT(Part(0)->transform().position().x, before - 0.5f);
}

TEST_F(ScriptRun, TypedTextGoesIntoTheFocusedFieldAndEndsItsEdit) {
    Build();
    GameObject* node = scene->CreateGameObject("NameField", &gc().MENU_CG->transform());
    RectTransform::Ensure(*node)->SetSizeDelta({600, 120});
    node->AddComponent<Image>()->sprite = "ui_white";
    auto* field = node->AddComponent<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&ended](const std::string& text) { ended = text; });

    // Nothing has been pressed yet, so the text has no field to go to.
    EXPECT_EQ(Play("type Kim"), ScriptOutcome::CheckFailed);
    EXPECT_EQ(failure, "t.script:1: type: no input field has the focus (press one first)");
    // The quotes keep the space inside one argument, both when typing and when comparing.
    EXPECT_EQ(Play("press NameField\ntype \"Kim 민수\"\nexpect text NameField \"Kim 민수\"\n"),
              ScriptOutcome::Finished)
        << failure;
    // Typing also finishes the edit: the listener gets the text and the field gives up the focus
    // without a further press.
    EXPECT_EQ(ended, "Kim 민수");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(ScriptRun, TheBackKeyOpensTheLobbysExitMenu) {
    Build();
    // The menu is checked as hidden first, so that its showing afterwards can only come from the
    // back key.
    EXPECT_EQ(Play("wait 0.1\nexpect hidden TrExitMenu\nback\nexpect visible TrExitMenu\n"),
              ScriptOutcome::Finished)
        << failure;
}

TEST_F(ScriptRun, WaitsCountGameTimeInWholeFrames) {
    Build();
    EXPECT_EQ(Play("wait 1\nwait 0.5\nwait 0\n"), ScriptOutcome::Finished);
    // At 60 frames a second, 1 s is 60 frames and 0.5 s is 30; a wait of 0 adds none.
    EXPECT_EQ(runner->framesRun(), 90);
}

TEST_F(ScriptRun, AFailedCheckNamesItsLineAndWhatWasFound) {
    struct Case {
        const char* line;
        const char* failure;
    };
    // Each pair is a script line and the start of its message. The cases tell apart an object that
    // is inactive, one whose layer is faded out, one without text, a name that matches nothing and
    // a name that matches twice.
    const Case cases[] = {
        {"expect text LevelText \"Lv. 9\"", "expect text LevelText: expected \"Lv. 9\", found \"Lv. 1\""},
        {"expect state GAME", "expect state GAME: expected state GAME, found MENU"},
        {"expect visible RestartButton",
         "expect visible RestartButton: it is hidden (its layer is faded out)"},
        {"expect visible TrExitMenu", "expect visible TrExitMenu: it is hidden (inactive)"},
        {"expect hidden PlayButton", "expect hidden PlayButton: it is shown"},
        {"expect text Mark0 x", "expect text Mark0: Mark0 shows no text"},
        {"expect visible Dim", "expect visible Dim: 2 objects match Dim: Managers/Canvas/GAMEOVER_CG/Dim, "
                               "Managers/Canvas/GAMECLEAR_CG/Dim (give more of the path)"},
        {"press PlayButon",
         "press PlayButon: no UI object matches PlayButon; nearest: Managers/Canvas/MENU_CG/PlayButton"},
        {"press MENU_CG/LevelTxt", "press MENU_CG/LevelTxt: no UI object matches MENU_CG/LevelTxt; nearest: "
                                   "Managers/Canvas/MENU_CG/LevelText"},
        {"press LevelText", "press LevelText: LevelText is not a button or an input field"},
        {"press RestartButton", "press RestartButton: RestartButton is not shown (its layer is faded out)"},
        {"until state GAMEOVER 0.5", "until state GAMEOVER: timed out after 0.5 s waiting for state GAMEOVER "
                                     "(the state is MENU)"},
        {"until visible RestartButton 0.25",
         "until visible RestartButton: timed out after 0.25 s waiting for "
         "RestartButton to show (RestartButton is hidden)"},
        {"until visible NoSuchThing 0.25", "until visible NoSuchThing: timed out after 0.25 s waiting for "
                                           "NoSuchThing to show (no UI object matches NoSuchThing; nearest:"},
        {"until text LevelText \"Lv. 3\" 0.25",
         "until text LevelText \"Lv. 3\": timed out after 0.25 s waiting "
         "for LevelText to read \"Lv. 3\" (it reads \"Lv. 1\")"},
        {"until pressable GoldButton 0.25", "until pressable GoldButton: timed out after 0.25 s waiting for "
                                            "GoldButton to be pressable (GoldButton is not shown"},
    };
    for (const Case& c : cases) {
        Build();
        EXPECT_EQ(Play(std::string("until pressable PlayButton 2\n") + c.line + "\nwait 1\n"),
                  ScriptOutcome::CheckFailed)
            << c.line;
        // Only the start is compared, because some expected texts stop early, as after "nearest:",
        // where the rest depends on the scene.
        EXPECT_EQ(failure.rfind(std::string("t.script:2: ") + c.failure, 0), 0u)
            << c.line << "\n  gave: " << failure;
        TearDown();
    }
}

TEST_F(ScriptRun, ADumpHoldsTheUiTreeInCanvasUnitsAndThePlayerData) {
    // At this size a canvas unit is half a pixel, so a dump in pixels would fail the checks on the
    // rectangle below.
    Build({}, 540, 960);
    const auto file =
        std::filesystem::temp_directory_path() / ("script-dump-" + std::to_string(::getpid()) + ".json");
    ASSERT_EQ(Play("until pressable PlayButton 2\ndump " + file.string() + "\n"), ScriptOutcome::Finished)
        << failure;
    std::ifstream in(file);
    // Parsing throws on an empty or broken file, which fails the test here.
    const nlohmann::json dump = nlohmann::json::parse(in);
    std::filesystem::remove(file);
    EXPECT_EQ(dump.at("state"), "MENU");
    EXPECT_EQ(dump.at("gold"), GameData::Instance().USER_GOLD);
    EXPECT_EQ(dump.at("beads"), 5);
    EXPECT_EQ(dump.at("level"), 0);
    // These point into dump, which therefore has to stay alive and unchanged while they are used.
    const nlohmann::json* play = nullptr;
    const nlohmann::json* retry = nullptr;
    for (const auto& node : dump.at("ui")) {
        if (node.at("path") == "Managers/Canvas/MENU_CG/PlayButton") {
            play = &node;
        } else if (node.at("path") == "Managers/Canvas/GAMEOVER_CG/RestartButton") {
            retry = &node;
        }
    }
    // Fatal, because both pointers are dereferenced from here on.
    ASSERT_TRUE(play && retry);
    EXPECT_EQ(play->at("text"), "PLAY");
    EXPECT_EQ(play->at("interactable"), true);
    EXPECT_EQ(play->at("visible"), true);
    EXPECT_EQ(play->at("sprite"), "ui_button_play");
    // Centred, 520 x 170, its centre at 0.1 of the height from the bottom.
    const auto rect = play->at("rect").get<std::vector<double>>();
    ASSERT_EQ(rect.size(), 4u);
    // The rectangle is left, top, width and height: (1080 - 520) / 2 = 280 from the left, and 1728
    // - 85 = 1643 from the top.
    EXPECT_NEAR(rect[0], 280.0, 0.2);
    EXPECT_NEAR(rect[1], 1920.0 * 0.9 - 85.0, 0.2);
    EXPECT_NEAR(rect[2], 520.0, 0.2);
    EXPECT_NEAR(rect[3], 170.0, 0.2);
    // An object can be active and still not be visible: the game-over layer is faded out, not
    // switched off.
    EXPECT_EQ(retry->at("active"), true);
    EXPECT_EQ(retry->at("visible"), false);
    EXPECT_EQ(retry->at("interactable"), false);

    // A file that cannot be written has an outcome of its own, apart from a failed check.
    EXPECT_EQ(Play("dump /no/such/folder/d.json\n"), ScriptOutcome::WriteFailed);
    EXPECT_EQ(failure, "t.script:1: dump /no/such/folder/d.json: cannot write /no/such/folder/d.json");
}

} // namespace
} // namespace tv
