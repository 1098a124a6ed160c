// The script parser: every command's arguments, and the errors a malformed script stops with.
#include "app/Script.h"
#include "flow/GameState.h"

#include <gtest/gtest.h>
#include <string>

namespace tv {
namespace {

TEST(ScriptParse, ReadsEveryCommandWithItsArguments) {
    // The script mixes in what the parser has to step over: a comment line, an empty line, a
    // comment after a command, a carriage return before a newline and a last line without a
    // newline.
    const ScriptParse parsed = ParseScript("# a comment\n"
                                           "\n"
                                           "wait 1.5\n"
                                           "until state GAMEOVER 40   # trailing comment\n"
                                           "until visible MENU_CG/PlayButton\n"
                                           "until text ScoreText \"1 2\" 3\r\n"
                                           "until pressable PlayButton 2\n"
                                           "press \"Parts Amount Text\"\n"
                                           "tap 540 1920\n"
                                           "drag 0 100 1080 100 0.5\n"
                                           "type \"say \\\"hi\\\"\\n#1\"\n"
                                           "back\n"
                                           "shot out/a.PNG\n"
                                           "dump a.json\n"
                                           "expect text ClearStage 다음\n"
                                           "expect visible A\n"
                                           "expect hidden B\n"
                                           "expect state MENU",
                                           "t.script");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& c = parsed.script.commands;
    // Of the 18 lines, the comment and the empty one give no command, which leaves 16.
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0].op, ScriptOp::Wait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].op, ScriptOp::UntilState);
    EXPECT_EQ(c[1].text, "GAMEOVER");
    EXPECT_DOUBLE_EQ(c[1].seconds, 40.0);
    EXPECT_EQ(c[2].op, ScriptOp::UntilVisible);
    EXPECT_EQ(c[2].path, "MENU_CG/PlayButton");
    // No time-out was written on this line, so the default fills in.
    EXPECT_DOUBLE_EQ(c[2].seconds, kScriptDefaultTimeout);
    EXPECT_EQ(c[3].op, ScriptOp::UntilText);
    // Quotes keep the space inside one argument and are not part of the text; the 3 after them is
    // read as the time-out.
    EXPECT_EQ(c[3].text, "1 2");
    EXPECT_DOUBLE_EQ(c[3].seconds, 3.0);
    EXPECT_EQ(c[4].op, ScriptOp::UntilPressable);
    EXPECT_EQ(c[5].op, ScriptOp::Press);
    EXPECT_EQ(c[5].path, "Parts Amount Text");
    EXPECT_EQ(c[6].op, ScriptOp::Tap);
    EXPECT_FLOAT_EQ(c[6].x1, 540.0f);
    EXPECT_FLOAT_EQ(c[6].y1, 1920.0f);
    EXPECT_EQ(c[7].op, ScriptOp::Drag);
    EXPECT_FLOAT_EQ(c[7].x2, 1080.0f);
    EXPECT_FLOAT_EQ(c[7].y2, 100.0f);
    EXPECT_DOUBLE_EQ(c[7].seconds, 0.5);
    EXPECT_EQ(c[8].op, ScriptOp::Type);
    // Inside quotes a backslash makes a quote or a newline, and the # belongs to the text instead
    // of starting a comment.
    EXPECT_EQ(c[8].text, "say \"hi\"\n#1");
    EXPECT_EQ(c[9].op, ScriptOp::Back);
    EXPECT_EQ(c[10].op, ScriptOp::Shot);
    // The ending is accepted in capitals too, and the path is kept as it was written.
    EXPECT_EQ(c[10].path, "out/a.PNG");
    EXPECT_EQ(c[11].op, ScriptOp::Dump);
    EXPECT_EQ(c[12].op, ScriptOp::ExpectText);
    EXPECT_EQ(c[12].text, "다음");
    EXPECT_EQ(c[13].op, ScriptOp::ExpectVisible);
    EXPECT_EQ(c[14].op, ScriptOp::ExpectHidden);
    EXPECT_EQ(c[15].op, ScriptOp::ExpectState);
    EXPECT_EQ(c[15].line, 18);
}

TEST(ScriptParse, AnEmptyOrCommentOnlyScriptHasNoCommands) {
    // An empty script is valid and gives an empty list, not an error; this also holds for indented
    // comments and a line with only a tab.
    for (const char* text : {"", "\n\n", "# only\n   # comments\n\t\n"}) {
        const ScriptParse parsed = ParseScript(text, "t");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_TRUE(parsed.script.commands.empty());
    }
}

TEST(ScriptParse, AMalformedLineStopsTheWholeScriptWithFileLineAndReason) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Each error is the beginning of the expected message, so an entry may stop early, as "wait:
    // wait must be from 0" does. Command names are case-sensitive. A number has to fill its whole
    // word and be finite, so 1s, nan and inf are refused. Positions may lie on the edge of 1080 by
    // 1920: 1081 is refused here, while the test above accepts 1920 for y. A bare .png is refused
    // because it has no name before the ending.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"Wait 1", "unknown command \"Wait\""},
        {"wait", "wait: missing argument (wait SECONDS)"},
        {"wait abc", "wait: bad number \"abc\""},
        {"wait 1s", "wait: bad number \"1s\""},
        {"wait -1", "wait: wait must be from 0"},
        {"wait nan", "wait: bad number \"nan\""},
        {"wait inf", "wait: bad number \"inf\""},
        {"wait 99999", "wait: wait must be from 0 to 3600"},
        {"wait 1 2", "wait: too many arguments: \"2\""},
        {"until", "until: missing argument"},
        {"until state", "until: missing argument (until state STATE [TIMEOUT])"},
        {"until state GAMEOVR",
         "until: unknown state \"GAMEOVR\" (states: MENU, GAMEREADY, GAME, GAMECLEAR, GAMEOVER)"},
        {"until state GAME 0", "until: the time-out must be above 0"},
        {"until state GAME x", "until: bad number \"x\" for the time-out"},
        {"until text ScoreText", "until: missing argument (until text PATH TEXT [TIMEOUT])"},
        {"until shown X", "until: expected state, visible, pressable or text after until"},
        {"press", "press: missing argument (press PATH)"},
        {"press \"\"", "press: empty path"},
        {"press A B", "press: too many arguments: \"B\""},
        {"tap 540", "tap: missing argument (tap X Y)"},
        {"tap 1081 5", "tap: x must be from 0 to 1080"},
        {"tap 5 -1", "tap: y must be from 0 to 1920"},
        {"tap 5 y", "tap: bad number \"y\" for y"},
        {"drag 0 0 10 10", "drag: missing argument (drag X1 Y1 X2 Y2 SECONDS)"},
        {"drag 0 0 10 10 0", "drag: the drag must be above 0"},
        {"type", "type: missing argument (type TEXT)"},
        {"type two words", "type: too many arguments: \"words\""},
        {"back now", "back: too many arguments: \"now\""},
        {"shot", "shot: missing argument (shot FILE.png)"},
        {"shot a.jpg", "shot: the file must be a .png file"},
        {"shot .png", "shot: the file must be a .png file"},
        {"dump a.txt", "dump: the file must be a .json file"},
        {"expect", "expect: missing argument"},
        {"expect text A", "expect: missing argument (expect text PATH TEXT)"},
        {"expect text A b c", "expect: too many arguments: \"c\""},
        {"expect state WIN", "expect: unknown state \"WIN\""},
        {"expect shown A", "expect: expected text, visible, hidden or state after expect"},
        {"expect text A \"b", "unterminated quoted text"},
        {"type \"a\\qb\"", "unknown escape \\q"},
        {"type \"a\"b", "a closing quote must be followed by a space"},
        {"type a\"b\"", "a quote inside a word"},
    };
    for (const Case& c : cases) {
        const ScriptParse parsed =
            ParseScript(std::string("wait 1\n# fine so far\n") + c.line + "\nback\n", "s.txt");
        EXPECT_FALSE(parsed.ok()) << c.line;
        // A match at position 0 only makes this a test of the beginning, with file name, line and
        // reason in that order.
        EXPECT_EQ(parsed.error.rfind(std::string("s.txt:3: ") + c.error, 0), 0u)
            << c.line << "\n  gave: " << parsed.error;
        EXPECT_TRUE(parsed.script.commands.empty()) << c.line;
    }
}

TEST(ScriptParse, ANulByteIsRefusedWithItsLine) {
    // The length is needed because a plain C string would end at the NUL. The 12 bytes are 5 for
    // back and its newline, 6 for wait 1, and the NUL itself; the newline after it is left out.
    const ScriptParse parsed = ParseScript(std::string("back\nwait 1\0\n", 12), "n");
    EXPECT_EQ(parsed.error, "n:2: a NUL byte in the line");
}

TEST(ScriptParse, TheStatesItKnowsAreTheGamesStates) {
    // The size is checked first because the loop takes its limit from the same list and would pass
    // a shorter one.
    ASSERT_EQ(kScriptStates.size(), 5u);
    for (int i = 0; i < static_cast<int>(kScriptStates.size()); ++i) {
        // The list has to follow the order of the enum, since the name at each index is compared
        // with the state of that number.
        EXPECT_EQ(kScriptStates[static_cast<size_t>(i)], ToString(static_cast<GameState>(i)));
    }
}

} // namespace
} // namespace tv
