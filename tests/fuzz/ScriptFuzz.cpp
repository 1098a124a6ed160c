// Fuzz entry of the scripted-play parser: any text gives a script whose commands keep the
// language's bounds, or an error that names the file and line.
#include "app/Script.h"
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tv::fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

bool Within(double v, double lo, double hi) {
    return v >= lo && v <= hi; // false for NaN
}

// Checks one parsed command against the limits of the language; the first broken one aborts with
// its details.
void CheckCommand(const ScriptCommand& c, int lines) {
    if (c.line < 1 || c.line > lines) {
        Fault("a command names line " + std::to_string(c.line) + " of a script of " + std::to_string(lines));
    }
    if (!Within(c.seconds, 0.0, kScriptMaxSeconds)) {
        Fault("a command holds " + std::to_string(c.seconds) + " seconds");
    }
    // Both points are checked for a tap as well as a drag, so the parser must leave x2 and y2 on
    // the canvas even for a tap.
    if (c.op == ScriptOp::Tap || c.op == ScriptOp::Drag) {
        const bool inside = Within(c.x1, 0, kScriptCanvasWidth) && Within(c.y1, 0, kScriptCanvasHeight) &&
                            Within(c.x2, 0, kScriptCanvasWidth) && Within(c.y2, 0, kScriptCanvasHeight);
        if (!inside) {
            Fault("a tap or drag lies off the canvas");
        }
    }
    // Only these two operations are held to the list of known states; the text of other commands
    // is not checked.
    if (c.op == ScriptOp::UntilState || c.op == ScriptOp::ExpectState) {
        if (std::find(kScriptStates.begin(), kScriptStates.end(), c.text) == kScriptStates.end()) {
            Fault("a state command names the unknown state \"" + c.text + "\"");
        }
    }
}

} // namespace

int ScriptOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptParse parse = ParseScript(text, "fuzz.script");
    if (!parse.ok()) {
        // Searching backwards from position 0 matches only at the very start, so the error must
        // begin with the name given to ParseScript.
        if (parse.error.rfind("fuzz.script:", 0) != 0) {
            Fault("a script error does not say where: " + parse.error);
        }
        return 0;
    }
    // The highest line number a command may carry: "a\nb" gives 2 and a text without a newline
    // gives 1. A final newline counts one more, empty line.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const ScriptCommand& command : parse.script.commands) {
        CheckCommand(command, lines);
        (void)ScriptWhere(parse.script, command);
    }
    return 0;
}

} // namespace tv::fuzz
