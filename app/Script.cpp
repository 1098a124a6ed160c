/*
 * Turns script text into a list of commands, or into one error that names the line. ParseScript
 * cuts the text into lines, SplitWords cuts a line into words, and ParseCommand picks the op from
 * the first word and has a LineParser check the arguments and store them. The checks run left to
 * right in && chains with the word count first, because the later ones index the words without a
 * bounds test. Parsing stops at the first bad line.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace tv {

namespace {

// A line's words: quoted words may hold spaces, '#' and the escapes \" \\ \n \t.
struct Words {
    std::vector<std::string> items;
    std::string error;
};

// Takes one quoted or plain word per turn. A blank or comment-only line gives no items and no
// error, which ParseScript accepts as a line without a command.
Words SplitWords(std::string_view line) {
    Words out;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // Reached only where a word would start, so a '#' inside a plain word stays in it: press
        // A#1 gives press and A#1, while press A #1 gives press and A.
        if (c == '#') {
            break;
        }
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q != '\\') {
                    word += q;
                    continue;
                }
                // A trailing backslash has nothing to escape; leaving with closed still false
                // reports it as unterminated.
                if (i >= n) {
                    break;
                }
                switch (const char e = line[i++]) {
                case '"':
                case '\\':
                    word += e;
                    break;
                case 'n':
                    word += '\n';
                    break;
                case 't':
                    word += '\t';
                    break;
                default:
                    out.error =
                        std::string("unknown escape \\") + e + " in quoted text (use \\\" \\\\ \\n \\t)";
                    return out;
                }
            }
            if (!closed) {
                out.error = "unterminated quoted text (a \" is missing)";
                return out;
            }
            // Without this test "a"b would fall apart into two words. A tab or the end of the line
            // is accepted too.
            if (i < n && line[i] != ' ' && line[i] != '\t') {
                out.error = "a closing quote must be followed by a space";
                return out;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t') {
                if (line[i] == '"') {
                    out.error = "a quote inside a word (quote the whole word)";
                    return out;
                }
                word += line[i++];
            }
        }
        // An empty pair of quotes gives an empty word that counts as an argument: type "" is
        // valid, while Path refuses it.
        out.items.push_back(std::move(word));
    }
    return out;
}

std::optional<double> Number(const std::string& word) {
    double value = 0.0;
    const char* end = word.data() + word.size();
    auto [at, err] = std::from_chars(word.data(), end, value);
    // from_chars also reads inf and nan, and a nan would pass the callers' range tests, since its
    // comparisons are false.
    if (err != std::errc{} || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Ignores ASCII case in s, so SHOT.PNG ends with .png, but tail must be given in lower case.
bool EndsWith(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) {
        return false;
    }
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = s[s.size() - tail.size() + i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (a != tail[i]) {
            return false;
        }
    }
    return true;
}

std::string StateList() {
    std::string list;
    for (std::string_view s : kScriptStates) {
        list += list.empty() ? "" : ", ";
        list += s;
    }
    return list;
}

// Parses the arguments of one line into a command, or says what is wrong with them.
class LineParser {
public:
    // Keeps references, so the words and the command must outlive the parser. words must hold at
    // least the command name, because Arity takes one off the count.
    LineParser(const std::vector<std::string>& words, ScriptCommand& out) : words_(words), out_(out) {}

    // The usage of the command, shown with a missing or extra argument.
    std::string usage;
    std::string error;

    // Counts the words after the command name, a subcommand included: until state MENU 5 has three
    // arguments, which fits Arity(2, 3). Set usage before the call, since both messages quote it.
    bool Arity(size_t least, size_t most) {
        const size_t given = words_.size() - 1;
        if (given < least) {
            error = "missing argument (" + usage + ")";
            return false;
        }
        // Index 0 is the command name, so most + 1 is the first extra word: wait 1 2 allows one
        // argument and reports words_[2].
        if (given > most) {
            error = "too many arguments: \"" + words_[most + 1] + "\" (" + usage + ")";
            return false;
        }
        return true;
    }

    const std::string& Word(size_t i) const { return words_[i]; }
    bool Has(size_t i) const { return i < words_.size(); }

    // Writes out only when the word passes. A wait may be 0, while a drag or a time-out must be
    // longer.
    bool Seconds(size_t i, const char* what, double& out, bool allowZero) {
        std::optional<double> v = Number(words_[i]);
        if (!v) {
            error = "bad number \"" + words_[i] + "\" for " + what + " (seconds, such as 1.5)";
            return false;
        }
        if (*v < 0.0 || (!allowZero && *v == 0.0) || *v > kScriptMaxSeconds) {
            error = std::string(what) + " must be " + (allowZero ? "from 0 to " : "above 0 and at most ") +
                    std::to_string(static_cast<int>(kScriptMaxSeconds)) + " seconds, not " + words_[i];
            return false;
        }
        out = *v;
        return true;
    }

    // Both edges are allowed, so x may be exactly 1080. The range is tested on the double, before
    // the narrowing to float.
    bool Coordinate(size_t i, bool horizontal, float& out) {
        std::optional<double> v = Number(words_[i]);
        const char* axis = horizontal ? "x" : "y";
        const double most = horizontal ? kScriptCanvasWidth : kScriptCanvasHeight;
        if (!v) {
            error = "bad number \"" + words_[i] + "\" for " + axis + " (canvas units)";
            return false;
        }
        if (*v < 0.0 || *v > most) {
            error = std::string(axis) + " must be from 0 to " + std::to_string(static_cast<int>(most)) +
                    " (the canvas is 1080 x 1920), not " + words_[i];
            return false;
        }
        out = static_cast<float>(*v);
        return true;
    }

    // The match is exact, case included. A misspelled state is refused here rather than leaving an
    // until to wait for its whole time-out.
    bool State(size_t i) {
        for (std::string_view s : kScriptStates) {
            if (words_[i] == s) {
                out_.text = words_[i];
                return true;
            }
        }
        error = "unknown state \"" + words_[i] + "\" (states: " + StateList() + ")";
        return false;
    }

    bool Path(size_t i) {
        if (words_[i].empty()) {
            error = "empty path (" + usage + ")";
            return false;
        }
        out_.path = words_[i];
        return true;
    }

    bool File(size_t i, std::string_view extension) {
        // The second test refuses a bare .png, which has the extension but no name in front.
        if (!EndsWith(words_[i], extension) || words_[i].size() == extension.size()) {
            error = "the file must be a " + std::string(extension) + " file, not \"" + words_[i] + "\"";
            return false;
        }
        out_.path = words_[i];
        return true;
    }

    // An optional time-out at word i.
    bool Timeout(size_t i) {
        // The default goes in first and Seconds overwrites it if word i exists: until state GAME
        // waits up to 30 seconds, until state GAME 5 up to 5.
        out_.seconds = kScriptDefaultTimeout;
        return !Has(i) || Seconds(i, "the time-out", out_.seconds, false);
    }

private:
    const std::vector<std::string>& words_;
    ScriptCommand& out_;
};

// usage starts with all the forms and is narrowed once the second word is known, so later errors
// show just the form in use.
bool ParseUntil(LineParser& p, ScriptCommand& c) {
    p.usage = "until state STATE|visible PATH|pressable PATH|text PATH TEXT [TIMEOUT]";
    if (!p.Has(1)) {
        p.error = "missing argument (" + p.usage + ")";
        return false;
    }
    const std::string& what = p.Word(1);
    if (what == "state") {
        c.op = ScriptOp::UntilState;
        p.usage = "until state STATE [TIMEOUT]";
        return p.Arity(2, 3) && p.State(2) && p.Timeout(3);
    }
    if (what == "visible" || what == "pressable") {
        c.op = what == "visible" ? ScriptOp::UntilVisible : ScriptOp::UntilPressable;
        p.usage = "until " + what + " PATH [TIMEOUT]";
        return p.Arity(2, 3) && p.Path(2) && p.Timeout(3);
    }
    if (what == "text") {
        c.op = ScriptOp::UntilText;
        p.usage = "until text PATH TEXT [TIMEOUT]";
        if (!p.Arity(3, 4) || !p.Path(2)) {
            return false;
        }
        c.text = p.Word(3);
        return p.Timeout(4);
    }
    p.error = "expected state, visible, pressable or text after until, not \"" + what + "\"";
    return false;
}

// Works like ParseUntil, but the counts leave no room for a time-out, so a trailing number is
// reported as an extra argument.
bool ParseExpect(LineParser& p, ScriptCommand& c) {
    p.usage = "expect text PATH TEXT|visible PATH|hidden PATH|state STATE";
    if (!p.Has(1)) {
        p.error = "missing argument (" + p.usage + ")";
        return false;
    }
    const std::string& what = p.Word(1);
    if (what == "text") {
        c.op = ScriptOp::ExpectText;
        p.usage = "expect text PATH TEXT";
        if (!p.Arity(3, 3) || !p.Path(2)) {
            return false;
        }
        c.text = p.Word(3);
        return true;
    }
    if (what == "visible" || what == "hidden") {
        c.op = what == "visible" ? ScriptOp::ExpectVisible : ScriptOp::ExpectHidden;
        p.usage = "expect " + what + " PATH";
        return p.Arity(2, 2) && p.Path(2);
    }
    if (what == "state") {
        c.op = ScriptOp::ExpectState;
        p.usage = "expect state STATE";
        return p.Arity(2, 2) && p.State(2);
    }
    p.error = "expected text, visible, hidden or state after expect, not \"" + what + "\"";
    return false;
}

// Fills c from the words of one line; false with p.error set when they do not make a command.
bool ParseCommand(const std::vector<std::string>& words, ScriptCommand& c, std::string& error) {
    // words must not be empty. A failure can leave c partly filled, as when the last number of a
    // drag is bad, so the caller must drop it.
    LineParser p(words, c);
    const std::string& name = words[0];
    bool ok = false;
    if (name == "wait") {
        c.op = ScriptOp::Wait;
        p.usage = "wait SECONDS";
        ok = p.Arity(1, 1) && p.Seconds(1, "wait", c.seconds, true);
    } else if (name == "until") {
        ok = ParseUntil(p, c);
    } else if (name == "press") {
        c.op = ScriptOp::Press;
        p.usage = "press PATH";
        ok = p.Arity(1, 1) && p.Path(1);
    } else if (name == "tap") {
        c.op = ScriptOp::Tap;
        p.usage = "tap X Y";
        ok = p.Arity(2, 2) && p.Coordinate(1, true, c.x1) && p.Coordinate(2, false, c.y1);
    } else if (name == "drag") {
        c.op = ScriptOp::Drag;
        p.usage = "drag X1 Y1 X2 Y2 SECONDS";
        ok = p.Arity(5, 5) && p.Coordinate(1, true, c.x1) && p.Coordinate(2, false, c.y1) &&
             p.Coordinate(3, true, c.x2) && p.Coordinate(4, false, c.y2) &&
             p.Seconds(5, "the drag", c.seconds, false);
    } else if (name == "type") {
        c.op = ScriptOp::Type;
        p.usage = "type TEXT";
        ok = p.Arity(1, 1);
        if (ok) {
            c.text = words[1];
        }
    } else if (name == "back") {
        c.op = ScriptOp::Back;
        p.usage = "back";
        ok = p.Arity(0, 0);
    } else if (name == "shot") {
        c.op = ScriptOp::Shot;
        p.usage = "shot FILE.png";
        ok = p.Arity(1, 1) && p.File(1, ".png");
    } else if (name == "dump") {
        c.op = ScriptOp::Dump;
        p.usage = "dump FILE.json";
        ok = p.Arity(1, 1) && p.File(1, ".json");
    } else if (name == "expect") {
        ok = ParseExpect(p, c);
    } else {
        error = "unknown command \"" + name +
                "\" (commands: wait, until, press, tap, drag, type, back, shot, dump, expect)";
        return false;
    }
    if (!ok) {
        error = name + ": " + p.error;
    }
    return ok;
}

} // namespace

ScriptParse ParseScript(std::string_view text, std::string_view fileName) {
    ScriptParse out;
    out.script.fileName = fileName;
    int line = 0;
    size_t start = 0;
    // The <= lets an empty text, or the empty rest after a final newline, pass once as a blank
    // line. For "back\n" the second turn starts at 5, equal to the size, finds no newline and
    // leaves at the break below.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view row = text.substr(start, end - start);
        ++line;
        start = end + 1;
        // With CRLF line ends, SplitWords would take the carriage return as part of the last word.
        if (!row.empty() && row.back() == '\r') {
            row.remove_suffix(1);
        }
        if (row.find('\0') != std::string_view::npos) {
            out.error = std::string(fileName) + ":" + std::to_string(line) + ": a NUL byte in the line";
            return out;
        }
        Words words = SplitWords(row);
        std::string error = words.error;
        ScriptCommand command;
        command.line = line;
        // The order matters: ParseCommand needs at least one word and must not overwrite a split
        // error.
        if (error.empty() && !words.items.empty() && ParseCommand(words.items, command, error)) {
            out.script.commands.push_back(std::move(command));
        }
        if (!error.empty()) {
            out.error = std::string(fileName) + ":" + std::to_string(line) + ": " + error;
            out.script.commands.clear();
            return out;
        }
        if (end == text.size()) {
            break;
        }
    }
    return out;
}

std::string ScriptWhere(const Script& script, const ScriptCommand& command) {
    return script.fileName + ":" + std::to_string(command.line);
}

} // namespace tv
