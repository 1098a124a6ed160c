/*
 * Plays a parsed script against a scene frame by frame, and finds, describes and dumps the UI
 * objects that commands name. Step runs commands through RunCurrent until one needs another frame
 * or the script ends. The progress of the command at at_ lives in phase_, inputStep_ and
 * startedAt_; Next moves on and resets the first two. Input commands push events to the scene's
 * input and let frames pass for them to take effect. Objects are looked up by path when a command
 * needs them, and Fail records the message and outcome that end the run.
 */
#include "app/ScriptRunner.h"

#include "flow/GameController.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "server/GameData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tv {

namespace {

// Pixels per script-canvas unit: root canvases match the screen's height.
float CanvasScale() {
    // On a screen 960 pixels high one unit is 0.5 pixel. The width plays no part, so callers
    // centre the canvas across the screen themselves.
    return static_cast<float>(Screen::height()) / kScriptCanvasHeight;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        path = t->gameObject()->name() + "/" + path;
    }
    return path;
}

// wanted may be the end of a full path but must start at a segment border: Menu/Play matches
// Canvas/Menu/Play, while lay does not.
bool MatchesPath(std::string_view full, std::string_view wanted) {
    if (full == wanted) {
        return true;
    }
    return full.size() > wanted.size() && full.substr(full.size() - wanted.size()) == wanted &&
           full[full.size() - wanted.size() - 1] == '/';
}

// The last segments of a path, as many as wanted has.
std::string_view Tail(std::string_view path, size_t segments) {
    size_t at = path.size();
    for (size_t i = 0; i < segments; ++i) {
        size_t slash = at == 0 ? std::string_view::npos : path.rfind('/', at - 1);
        if (slash == std::string_view::npos) {
            return path;
        }
        at = slash;
        // For A/B/C and two segments, the turns find the slashes at 3 and 1, and the result is
        // B/C. A path with fewer segments comes back whole.
        if (i + 1 == segments) {
            return path.substr(slash + 1);
        }
    }
    return path;
}

// Counts the insertions, deletions and replacements that turn a into b, in one row of the usual
// table: after turn i, row[j] is the distance from the first i characters of a to the first j of
// b.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which row[j - 1] no longer holds when row[j] is
        // worked out.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({up + 1, row[j - 1] + 1, change});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Uses escapes that SplitWords reads back, so a text of several lines stays on one line of the
// message.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", s);
    return buffer;
}

// The command as it would be written in a script, for messages.
std::string Describe(const ScriptCommand& c) {
    switch (c.op) {
    case ScriptOp::Wait:
        return "wait " + Seconds(c.seconds);
    case ScriptOp::UntilState:
        return "until state " + c.text;
    case ScriptOp::UntilVisible:
        return "until visible " + c.path;
    case ScriptOp::UntilPressable:
        return "until pressable " + c.path;
    case ScriptOp::UntilText:
        return "until text " + c.path + " " + Quoted(c.text);
    case ScriptOp::Press:
        return "press " + c.path;
    case ScriptOp::Tap:
        return "tap";
    case ScriptOp::Drag:
        return "drag";
    case ScriptOp::Type:
        return "type";
    case ScriptOp::Back:
        return "back";
    case ScriptOp::Shot:
        return "shot " + c.path;
    case ScriptOp::Dump:
        return "dump " + c.path;
    case ScriptOp::ExpectText:
        return "expect text " + c.path;
    case ScriptOp::ExpectVisible:
        return "expect visible " + c.path;
    case ScriptOp::ExpectHidden:
        return "expect hidden " + c.path;
    case ScriptOp::ExpectState:
        return "expect state " + c.text;
    }
    return "?";
}

const char* StateName() {
    return ToString(GameController::gameState.value());
}

// The reverse of ScriptCanvasToScreen, giving x, y, width and height. Screen y grows upwards and
// canvas y downwards, so the top edge, yMax, becomes y. On a 540 x 960 screen the scale is 0.5,
// and a rect with x 270 and yMax 910 gets x 540 and y 100.
nlohmann::json RectJson(const RectTransform& rt) {
    const Rect r = rt.screenRect();
    const float s = CanvasScale();
    const float halfW = static_cast<float>(Screen::width()) * 0.5f;
    const float h = static_cast<float>(Screen::height());
    auto round1 = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    return {round1((r.x - halfW) / s + kScriptCanvasWidth * 0.5f), round1((h - r.yMax()) / s),
            round1(r.width / s), round1(r.height / s)};
}

} // namespace

// Lists a parent before its children and siblings in their own order. The walk does not test for
// activity, so inactive children are listed too and a command can still name them.
std::vector<UiObject> CollectUiObjects(Scene& scene) {
    std::vector<UiObject> out;
    UISystem* ui = scene.FindSystem<UISystem>();
    if (!ui) {
        return out;
    }
    std::vector<const Transform*> stack;
    for (Canvas* canvas : ui->SortedCanvases()) {
        stack.push_back(&canvas->transform());
        const std::string base = PathOf(*canvas->gameObject());
        // Pushed and popped together with stack, so the last path belongs to the last transform.
        std::vector<std::string> paths = {base};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            std::string path = std::move(paths.back());
            paths.pop_back();
            const auto& children = t->children();
            // Pushed in reverse, so that the first child is on top and is visited first.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(*it);
                paths.push_back(path + "/" + (*it)->gameObject()->name());
            }
            out.push_back({t->gameObject(), std::move(path)});
        }
    }
    return out;
}

// Returns an object only for exactly one match. Otherwise it returns null and puts the reason in
// error, which is left alone on success.
GameObject* FindUiObject(const std::vector<UiObject>& objects, std::string_view path, std::string& error) {
    std::vector<const UiObject*> matches;
    for (const UiObject& o : objects) {
        if (MatchesPath(o.path, path)) {
            matches.push_back(&o);
        }
    }
    if (matches.size() == 1) {
        return matches[0]->object;
    }
    if (matches.size() > 1) {
        error = std::to_string(matches.size()) + " objects match " + std::string(path) + ":";
        for (size_t i = 0; i < matches.size() && i < 6; ++i) {
            error += (i ? ", " : " ") + matches[i]->path;
        }
        error += matches.size() > 6 ? ", ..." : "";
        error += " (give more of the path)";
        return nullptr;
    }
    // Paths are cut to as many segments as were asked for, so a long row of parents does not count
    // as a difference: Menu/Ply is one edit from Canvas/Menu/Play, since just Menu/Play is
    // compared.
    const size_t segments = static_cast<size_t>(std::count(path.begin(), path.end(), '/')) + 1;
    std::vector<std::pair<size_t, const UiObject*>> nearest;
    for (const UiObject& o : objects) {
        nearest.emplace_back(EditDistance(Tail(o.path, segments), path), &o);
    }
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    error = "no UI object matches " + std::string(path);
    for (size_t i = 0; i < nearest.size() && i < 3; ++i) {
        error += (i ? ", " : "; nearest: ") + nearest[i].second->path;
    }
    return nullptr;
}

// The object's own Text wins over an input field's content, and a button falls back to a Text
// among its children. False means there is nothing to read and leaves out untouched; an empty text
// still returns true.
bool UiTextOf(const GameObject& object, std::string& out) {
    if (const Text* t = object.GetComponent<Text>()) {
        out = t->text;
        return true;
    }
    if (const InputField* field = object.GetComponent<InputField>()) {
        out = field->text();
        return true;
    }
    if (object.GetComponent<Button>()) {
        if (const Text* label = object.GetComponentInChildren<Text>(true)) {
            out = label->text;
            return true;
        }
    }
    return false;
}

// Being off the screen or behind another object does not count here; PressableNow makes those
// stricter tests.
bool IsUiVisible(const GameObject& object) {
    return object.activeInHierarchy() && CanvasGroup::EffectOn(object).alpha > 0.001f;
}

nlohmann::json DumpUi(Scene& scene) {
    // Brings the layout up to date first, because the rects below depend on it.
    if (UISystem* ui = scene.FindSystem<UISystem>()) {
        ui->UpdateLayout();
    }
    nlohmann::json nodes = nlohmann::json::array();
    for (const UiObject& o : CollectUiObjects(scene)) {
        nlohmann::json node = {
            {"path", o.path}, {"active", o.object->activeInHierarchy()}, {"visible", IsUiVisible(*o.object)}};
        std::string text;
        if (UiTextOf(*o.object, text)) {
            node["text"] = text;
        }
        if (const auto* control = o.object->GetComponent<Selectable>()) {
            node["interactable"] = control->IsInteractable();
        }
        if (const auto* rt = o.object->GetComponent<RectTransform>()) {
            node["rect"] = RectJson(*rt);
        }
        if (const auto* image = o.object->GetComponent<Image>()) {
            node["sprite"] = image->sprite;
        }
        nodes.push_back(std::move(node));
    }
    const GameData& data = GameData::Instance();
    return {{"state", StateName()},
            {"time", scene.clock().unscaledTime},
            {"gold", data.USER_GOLD},
            {"level", data.USER_LEVEL},
            {"currentLevel", data.USER_CURRENT_LEVEL},
            {"beads", data.SkillItemCount(DetailShop_TYPE::TICKET)},
            {"score", GameController::SCORE.value()},
            {"ui", std::move(nodes)}};
}

// x is measured from the middle, so the canvas stays centred on a screen of another shape, and y
// is flipped. On a 1920 x 1080 screen the scale is 0.5625: (540, 960) lands on (960, 540) and (0,
// 0) on (656.25, 1080).
Vector2 ScriptCanvasToScreen(Vector2 canvas) {
    const float s = CanvasScale();
    return {static_cast<float>(Screen::width()) * 0.5f + (canvas.x - kScriptCanvasWidth * 0.5f) * s,
            static_cast<float>(Screen::height()) - canvas.y * s};
}

ScriptRunner::ScriptRunner(Scene& scene, Script script, ScriptHooks hooks)
    : scene_(scene), script_(std::move(script)), hooks_(std::move(hooks)) {}

// Lets a caller turn a script down before it starts instead of midway at its first shot. An empty
// result means it has none.
std::string RefuseShotsWithoutDrawing(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        if (c.op == ScriptOp::Shot) {
            return ScriptWhere(script, c) + ": shot: this build draws no screenshots (no desktop backend)";
        }
    }
    return {};
}

// Returns true while the script needs another frame. When RunCurrent returns true the next command
// starts in the same call, so a row of expects takes no frames. When it returns false the command
// is waiting or has failed, and outcome_ tells which.
bool ScriptRunner::Step() {
    while (outcome_ == ScriptOutcome::Running) {
        if (at_ >= script_.commands.size()) {
            outcome_ = ScriptOutcome::Finished;
            break;
        }
        if (!RunCurrent()) {
            return outcome_ == ScriptOutcome::Running;
        }
    }
    return false;
}

// Ends a run from outside. An outcome already reached is kept; otherwise the command at at_ is
// reported, with why as the reason.
void ScriptRunner::Abort(const std::string& why) {
    if (outcome_ != ScriptOutcome::Running) {
        return;
    }
    if (at_ >= script_.commands.size()) {
        outcome_ = ScriptOutcome::Finished;
        return;
    }
    const ScriptCommand& c = script_.commands[at_];
    // The last command's own frames ran out under it: that is the script's end, not a failure.
    if (at_ + 1 == script_.commands.size() && phase_ == Phase::Input) {
        outcome_ = ScriptOutcome::Finished;
        return;
    }
    failure_ = ScriptWhere(script_, c) + ": " + Describe(c) + ": " + why;
    outcome_ = ScriptOutcome::CheckFailed;
}

// Returns false so that callers can write return Fail(...) and Step stops. It reads the command at
// at_, so call it before Next, not after.
bool ScriptRunner::Fail(std::string message, ScriptOutcome outcome) {
    const ScriptCommand& c = script_.commands[at_];
    failure_ = ScriptWhere(script_, c) + ": " + Describe(c) + ": " + message;
    outcome_ = outcome;
    return false;
}

// Without the reset of inputStep_, a drag after a press would find 2 there and end without moving.
// startedAt_ and pressAt_ are set anew by the commands that read them.
void ScriptRunner::Next() {
    ++at_;
    phase_ = Phase::Start;
    inputStep_ = 0;
}

double ScriptRunner::Now() const {
    return scene_.clock().unscaledTime;
}

// Shared by the until commands. The condition is tested before the time, so one that comes true on
// the very frame of the time-out still passes. waitingFor describes this frame, so a time-out
// tells what was seen last.
bool ScriptRunner::UntilHolds(bool holds, const std::string& waitingFor) {
    if (holds) {
        Next();
        return true;
    }
    const ScriptCommand& c = script_.commands[at_];
    // Frame times add up with rounding errors, so 60 frames of 1/60 s may total a hair under 1 s;
    // the margin keeps that from costing another frame.
    if (Now() - startedAt_ >= c.seconds - 1e-6) {
        return Fail("timed out after " + Seconds(c.seconds) + " s waiting for " + waitingFor);
    }
    return false;
}

// why names the first obstacle found, and centre is meant for use only on true. For press a false
// fails the command at once, while until pressable asks again on the next Step.
bool ScriptRunner::PressableNow(const std::string& path, GameObject*& object, Vector2& centre,
                                std::string& why) {
    UISystem& ui = scene_.GetSystem<UISystem>();
    ui.UpdateLayout();
    object = FindUiObject(CollectUiObjects(scene_), path, why);
    if (!object) {
        return false;
    }
    Selectable* control = object->GetComponent<Selectable>();
    if (!control) {
        why = path + " is not a button or an input field";
        return false;
    }
    if (!object->activeInHierarchy()) {
        why = path + " is not shown (it or an object above it is inactive)";
        return false;
    }
    if (!IsUiVisible(*object)) {
        why = path + " is not shown (its layer is faded out)";
        return false;
    }
    if (!control->IsInteractable()) {
        why = path + " is shown but not interactable";
        return false;
    }
    const auto* rt = object->GetComponent<RectTransform>();
    // A control scaled down to nothing (a pop-up about to pop in) offers a finger no place to land.
    if (const Rect r = rt->screenRect(); r.width < 1.0f || r.height < 1.0f) {
        why = path + " is too small to press (" + Seconds(r.width) + " x " + Seconds(r.height) + " pixels)";
        return false;
    }
    centre = rt->worldCenter().xy();
    // An object in front would take the press, so the control found at the centre must be this
    // one. The raycast then names what is in the way.
    if (ui.ControlAt(centre) != control) {
        Graphic* hit = ui.Raycast(centre);
        why = hit ? path + " is covered by " + PathOf(*hit->gameObject())
                  : path + " takes no presses at its centre (is it off the screen?)";
        return false;
    }
    return true;
}

// Spreads an input over several Steps, so that a frame can run between two events; returning false
// after a push allows that. A press pushes down on the first Step, up on the second, and is done
// on the third, so the next command sees the effect of the release.
bool ScriptRunner::RunInput(const ScriptCommand& c) {
    InputState& input = scene_.input();
    // Commands whose input is in: one frame runs with it, then the command is done.
    if (phase_ == Phase::Input && c.op != ScriptOp::Drag && c.op != ScriptOp::Press &&
        c.op != ScriptOp::Tap) {
        Next();
        return true;
    }
    switch (c.op) {
    case ScriptOp::Press:
    case ScriptOp::Tap: {
        if (phase_ == Phase::Start) {
            if (c.op == ScriptOp::Press) {
                GameObject* object = nullptr;
                std::string why;
                if (!PressableNow(c.path, object, pressAt_, why)) {
                    return Fail(why);
                }
                pressed_.Reset(object->GetComponent<Selectable>());
            } else {
                pressAt_ = ScriptCanvasToScreen({c.x1, c.y1});
            }
            input.Push({InputEvent::Kind::PointerDown, pressAt_});
            phase_ = Phase::Input;
            inputStep_ = 1;
            return false;
        }
        if (inputStep_ == 1) {
            // The release clicks only if the control is still under the finger: one that moved or
            // grew away (a pop-up still popping in) is reported rather than silently missed.
            if (c.op == ScriptOp::Press &&
                scene_.GetSystem<UISystem>().ControlAt(pressAt_) != pressed_.Get()) {
                // Released even though the command fails, so the scene is not left with a press
                // held down.
                input.Push({InputEvent::Kind::PointerUp, pressAt_});
                return Fail(c.path +
                            " moved away from under the press before its release (is it still moving?)");
            }
            input.Push({InputEvent::Kind::PointerUp, pressAt_});
            inputStep_ = 2;
            return false;
        }
        Next();
        return true;
    }
    case ScriptOp::Drag: {
        const Vector2 from = ScriptCanvasToScreen({c.x1, c.y1});
        const Vector2 to = ScriptCanvasToScreen({c.x2, c.y2});
        if (phase_ == Phase::Start) {
            input.Push({InputEvent::Kind::PointerDown, from});
            startedAt_ = Now();
            phase_ = Phase::Input;
            return false;
        }
        // inputStep_ is 0 while the pointer moves, 1 once the last move is in and 2 after the
        // release, which puts the last move and the release in different frames.
        if (inputStep_ == 1) {
            input.Push({InputEvent::Kind::PointerUp, to});
            inputStep_ = 2;
            return false;
        }
        if (inputStep_ == 2) {
            Next();
            return true;
        }
        // The position follows elapsed time, not a count of frames: 0.5 s into a 2 s drag, t is
        // 0.25 and the pointer is a quarter of the way. min stops a long frame from overshooting
        // the end, and max avoids a division by zero.
        const float t = std::min(1.0f, static_cast<float>((Now() - startedAt_) / std::max(c.seconds, 1e-6)));
        input.Push(
            {InputEvent::Kind::PointerMove, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
        if (t >= 1.0f - 1e-4f) {
            inputStep_ = 1;
        }
        return false;
    }
    case ScriptOp::Type: {
        InputField* field = scene_.GetSystem<UISystem>().focusedField();
        if (!field) {
            return Fail("no input field has the focus (press one first)");
        }
        input.Push({InputEvent::Kind::Text, {}, c.text + "\n"});
        phase_ = Phase::Input;
        return false;
    }
    case ScriptOp::Back:
        input.Push({InputEvent::Kind::Back, {}});
        phase_ = Phase::Input;
        return false;
    default:
        return true;
    }
}

bool ScriptRunner::WriteDump(const std::string& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    out << DumpUi(scene_).dump(2) << "\n";
    // Closing flushes what is still buffered, so a write that fails this late is caught by the
    // test below.
    out.close();
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

// True means the command is done and Next was called; false means it needs another frame or has
// failed. c still refers to the finished command after Next.
bool ScriptRunner::RunCurrent() {
    const ScriptCommand& c = script_.commands[at_];
    // The start time is taken once, and the test below runs in the same Step, so wait 0 or an
    // until that already holds costs no frame.
    if (phase_ == Phase::Start &&
        (c.op == ScriptOp::Wait || c.op == ScriptOp::UntilState || c.op == ScriptOp::UntilVisible ||
         c.op == ScriptOp::UntilText || c.op == ScriptOp::UntilPressable)) {
        startedAt_ = Now();
        phase_ = Phase::Waiting;
    }
    std::string why;
    switch (c.op) {
    case ScriptOp::Wait:
        if (Now() - startedAt_ >= c.seconds - 1e-6) {
            Next();
            return true;
        }
        return false;
    case ScriptOp::UntilState:
        return UntilHolds(c.text == StateName(), "state " + c.text + " (the state is " + StateName() + ")");
    case ScriptOp::UntilVisible: {
        // A missing or ambiguous path does not fail while waiting, as the object may appear later;
        // its message is shown if the time runs out.
        GameObject* object = FindUiObject(CollectUiObjects(scene_), c.path, why);
        const bool shown = object && IsUiVisible(*object);
        return UntilHolds(shown, c.path + " to show (" + (object ? c.path + " is hidden" : why) + ")");
    }
    case ScriptOp::UntilText: {
        GameObject* object = FindUiObject(CollectUiObjects(scene_), c.path, why);
        std::string text;
        const bool hasText = object && UiTextOf(*object, text);
        if (object && !hasText) {
            why = c.path + " shows no text";
        } else if (hasText) {
            why = "it reads " + Quoted(text);
        }
        return UntilHolds(hasText && text == c.text,
                          c.path + " to read " + Quoted(c.text) + " (" + why + ")");
    }
    case ScriptOp::UntilPressable: {
        GameObject* object = nullptr;
        Vector2 centre{};
        const bool pressable = PressableNow(c.path, object, centre, why);
        return UntilHolds(pressable, c.path + " to be pressable (" + why + ")");
    }
    case ScriptOp::Press:
    case ScriptOp::Tap:
    case ScriptOp::Drag:
    case ScriptOp::Type:
    case ScriptOp::Back:
        return RunInput(c);
    case ScriptOp::Shot:
        if (!hooks_.shot) {
            // Failures to write get an outcome of their own, which callers can tell from a failed
            // check.
            return Fail("this build draws no screenshots", ScriptOutcome::WriteFailed);
        }
        if (!hooks_.shot(c.path, why)) {
            return Fail(why, ScriptOutcome::WriteFailed);
        }
        Next();
        return true;
    case ScriptOp::Dump:
        if (!WriteDump(c.path, why)) {
            return Fail(why, ScriptOutcome::WriteFailed);
        }
        Next();
        return true;
    case ScriptOp::ExpectText: {
        // An expect looks once, in the frame it is reached; put an until before it when the screen
        // needs time to change.
        GameObject* object = FindUiObject(CollectUiObjects(scene_), c.path, why);
        if (!object) {
            return Fail(why);
        }
        std::string text;
        if (!UiTextOf(*object, text)) {
            return Fail(c.path + " shows no text");
        }
        if (text != c.text) {
            return Fail("expected " + Quoted(c.text) + ", found " + Quoted(text));
        }
        Next();
        return true;
    }
    case ScriptOp::ExpectVisible:
    case ScriptOp::ExpectHidden: {
        GameObject* object = FindUiObject(CollectUiObjects(scene_), c.path, why);
        // A path that matches nothing fails expect hidden too, so a misspelled name does not pass
        // as a hidden object.
        if (!object) {
            return Fail(why);
        }
        const bool shown = IsUiVisible(*object);
        // One test serves both ops: visible wants shown to be true, hidden wants it false.
        if (shown != (c.op == ScriptOp::ExpectVisible)) {
            return Fail(shown ? "it is shown"
                              : (object->activeInHierarchy() ? "it is hidden (its layer is faded out)"
                                                             : "it is hidden (inactive)"));
        }
        Next();
        return true;
    }
    case ScriptOp::ExpectState:
        if (c.text != StateName()) {
            return Fail("expected state " + c.text + ", found " + StateName());
        }
        Next();
        return true;
    }
    // The cases above all return, so this is reached only by an op outside the enum.
    return Fail("unknown command");
}

} // namespace tv
