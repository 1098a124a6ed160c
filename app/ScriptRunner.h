// Runs a parsed script against a live game scene, one frame at a time, headless or in the window.
#pragma once

#include "app/Script.h"
#include "platform/core/Scene.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Selectable;

// What the runner cannot do on its own: drawing needs the desktop backend.
struct ScriptHooks {
    // Draws the current frame into a PNG file; false, with the reason in error, when it cannot.
    // Left empty in a build without drawing: a script with a shot is then refused before it runs.
    std::function<bool(const std::string& file, std::string& error)> shot;
};

// How a scripted run ended.
enum class ScriptOutcome {
    Running,
    Finished,
    // An expectation did not hold, an until timed out, or a press, type or path failed.
    CheckFailed,
    // A shot or dump file could not be written.
    WriteFailed,
};

// The UI objects of a scene: every object under a root canvas, shown or not, with its path of
// names from the scene root ("Managers/Canvas/MENU_CG/PlayButton").
struct UiObject {
    GameObject* object = nullptr;
    std::string path;
};
std::vector<UiObject> CollectUiObjects(Scene& scene);

// Finds the UI object a script path names: the object whose path is the given one or ends with
// it at a '/' (so a unique object name is enough). On failure, error says so and lists the nearest
// existing paths, or every match when the path is ambiguous.
GameObject* FindUiObject(const std::vector<UiObject>& objects, std::string_view path, std::string& error);

// What a player would read on the object: its own label, the text of its input field, or, for a
// button, the label on it. False when it shows no text.
bool UiTextOf(const GameObject& object, std::string& out);
// Active in the hierarchy and not faded out by its canvas groups.
bool IsUiVisible(const GameObject& object);

// The UI tree (path, active, visible, text, interactable, rectangle in canvas units, sprite) and
// the game state and the player data's gold, level and beads.
nlohmann::json DumpUi(Scene& scene);

// For a build that cannot draw: "FILE:LINE: shot: ..." for the script's first shot, or empty.
std::string RefuseShotsWithoutDrawing(const Script& script);

// Screen pixels (origin bottom left) for a point of the 1080 x 1920 script canvas (origin top left).
Vector2 ScriptCanvasToScreen(Vector2 canvas);

// Steps through a script. Call Step before every frame: it runs the commands that need no frame
// (checks, shots, dumps) and pushes the input of the command that does, and returns false once
// the script has ended, when no more frames are needed.
class ScriptRunner {
public:
    ScriptRunner(Scene& scene, Script script, ScriptHooks hooks = {});

    bool Step();
    ScriptOutcome outcome() const { return outcome_; }
    // "FILE:LINE: what went wrong", set when the outcome is a failure.
    const std::string& failure() const { return failure_; }
    // Ends a script the run stopped under (the game quit, the window closed) as a failure naming
    // the line it was at; does nothing once the script has ended.
    void Abort(const std::string& why);

private:
    // The state of the command in progress.
    enum class Phase { Start, Waiting, Input };

    bool RunCurrent();
    bool Fail(std::string message, ScriptOutcome outcome = ScriptOutcome::CheckFailed);
    void Next();
    double Now() const;
    // Whether the wait of an until is over: true when its condition holds, false while it may
    // still come, and a failure once it timed out.
    bool UntilHolds(bool holds, const std::string& waitingFor);
    bool PressableNow(const std::string& path, GameObject*& control, Vector2& centre, std::string& why);
    bool RunInput(const ScriptCommand& c);
    bool WriteDump(const std::string& file, std::string& error);

    Scene& scene_;
    Script script_;
    ScriptHooks hooks_;
    size_t at_ = 0;
    Phase phase_ = Phase::Start;
    double startedAt_ = 0.0;
    int inputStep_ = 0;
    Vector2 pressAt_{};
    // The control a press went down on.
    Ref<Selectable> pressed_;
    ScriptOutcome outcome_ = ScriptOutcome::Running;
    std::string failure_;
};

} // namespace tv
