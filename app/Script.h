// The scripted-play language: one command a line, parsed whole before a run starts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

enum class ScriptOp {
    Wait,           // wait SECONDS
    UntilState,     // until state STATE [TIMEOUT]
    UntilVisible,   // until visible PATH [TIMEOUT]
    UntilText,      // until text PATH TEXT [TIMEOUT]
    UntilPressable, // until pressable PATH [TIMEOUT]
    Press,          // press PATH
    Tap,            // tap X Y
    Drag,           // drag X1 Y1 X2 Y2 SECONDS
    Type,           // type TEXT
    Back,           // back
    Shot,           // shot FILE.png
    Dump,           // dump FILE.json
    ExpectText,     // expect text PATH TEXT
    ExpectVisible,  // expect visible PATH
    ExpectHidden,   // expect hidden PATH
    ExpectState,    // expect state STATE
};

// One parsed command. Only the fields its op uses are set.
struct ScriptCommand {
    ScriptOp op = ScriptOp::Wait;
    // 1-based line in the script file.
    int line = 0;
    // PATH of a UI object, or the FILE of shot and dump.
    std::string path;
    // TEXT, or the STATE name.
    std::string text;
    // wait and drag: their length; until: the time-out.
    double seconds = 0.0;
    // tap X Y, drag X1 Y1 X2 Y2: canvas units, origin at the top left, y down.
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

struct Script {
    std::string fileName;
    std::vector<ScriptCommand> commands;
};

// Either a whole script or the first error, as "FILE:LINE: message".
struct ScriptParse {
    Script script;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The canvas the coordinates of tap and drag are given in.
inline constexpr float kScriptCanvasWidth = 1080.0f;
inline constexpr float kScriptCanvasHeight = 1920.0f;
// The time-out of an until without one.
inline constexpr double kScriptDefaultTimeout = 30.0;
// The longest wait, drag or time-out a script may ask for.
inline constexpr double kScriptMaxSeconds = 3600.0;
// The game states a script can name, as the game spells them.
inline constexpr std::array<std::string_view, 5> kScriptStates = {"MENU", "GAMEREADY", "GAME", "GAMECLEAR",
                                                                  "GAMEOVER"};

// Parses a whole script. fileName only labels the errors. Never throws; any text, however malformed,
// gives either a script or an error.
ScriptParse ParseScript(std::string_view text, std::string_view fileName);

// The script line a command came from, for messages: "FILE:LINE".
std::string ScriptWhere(const Script& script, const ScriptCommand& command);

} // namespace tv
