// The scene: owns every object, runs the frame in a fixed order, and keeps time, timed calls and sequences.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tv {

// A per-scene service with frame hooks, such as physics or the UI. Systems are created on first
// use through Scene::GetSystem and destroyed after every object of the scene.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After input is sampled, before any fixed step.
    virtual void OnInput(InputState& /*input*/) {}
    // One fixed step, after every FixedUpdate.
    virtual void OnFixedStep(float /*dt*/) {}
};

// What the last frame cost in wall-clock seconds, by stage: physics is the systems' fixed steps,
// drawing the render hook, logic everything else of the frame.
struct FrameCost {
    double logic = 0.0;
    double physics = 0.0;
    double drawing = 0.0;
};

// Settings a scene is created with.
struct SceneDef {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    // Weight of the newest frame in the smoothed frame time.
    float smoothingWeight = 0.2f;
};

class Scene {
public:
    explicit Scene(const SceneDef& def = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the static helpers (Instantiate, Destroy, Find, Time) act on: the newest one alive.
    static Scene* Current();

    // How far the time not yet stepped reaches into the next fixed step, 0 to 1: drawing places bodies
    // this far between their poses before and after the last step, so motion is smooth at any refresh.
    float fixedStepFraction() const;

    // A new active object, at the root or under parent.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A new template: never live, only copied by Instantiate.
    GameObject* CreateTemplate(std::string name);
    // A deep copy of source with its components and children, placed at a world position and rotation.
    GameObject* Instantiate(const GameObject& source, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // A deep copy keeping the source's local position, rotation and scale under parent.
    GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);

    // Destroys the object and its children at the end of this frame, or after delay seconds.
    void Destroy(GameObject* object, float delay = 0.0f);
    // Destroys at once; for tear-down and tools, never from inside a callback of the object itself.
    void DestroyImmediate(GameObject* object);

    // The first active root-down object with that name; a path "a/b" walks down from a root.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType() const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objectCount_; }

    // Runs one frame of unscaled length realDelta.
    void Tick(float realDelta);
    // Reports the app being paused or resumed, and losing or regaining focus, to every live behaviour.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);

    Clock& clock() { return clock_; }
    InputState& input() { return input_; }
    // The scene's instance of a system type, created with (Scene&) on first use.
    template <class T>
    T& GetSystem();
    template <class T>
    T* FindSystem() const;
    // Called once per frame after LateUpdate, where a backend draws.
    void SetRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }

    // Sequences not owned by a behaviour; they stop only when they finish or the scene ends.
    CoroutineRef StartCoroutine(Coroutine sequence) { return StartSequence(nullptr, std::move(sequence)); }
    void StopCoroutine(CoroutineRef sequence);
    bool IsRunning(CoroutineRef sequence) const;
    size_t runningSequenceCount() const;
    size_t pendingInvokeCount() const;
    uint64_t fixedStepCount() const { return fixedStepCount_; }
    // Measures each frame's cost while on; off (the default) reads no clock at all.
    void SetProfiling(bool on);
    bool profiling() const { return profiling_; }
    // The last profiled frame's cost; zero until a frame is profiled.
    const FrameCost& lastFrameCost() const { return lastCost_; }
    // True while the destructor frees the scene's objects, so systems can skip game callbacks then.
    bool isTearingDown() const { return tearingDown_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;

    struct Sequence {
        Coroutine::Handle handle;
        Behaviour* owner = nullptr;
        uint64_t id = 0;
        bool running = false;
        bool stopRequested = false;
        bool done = false;
    };
    struct PendingInvoke {
        Behaviour* owner = nullptr;
        int method = -1;
        double due = 0.0;
        int64_t setFrame = 0;
        bool done = false;
    };
    struct PendingDestroy {
        ObjectId object;
        double due = 0.0;
    };
    enum Phase { kPhaseUpdate = 0, kPhaseFixed = 1, kPhaseLate = 2 };

    GameObject* NewObject(std::string name);
    GameObject* CloneTree(const GameObject& source);
    // A copy of source named as a clone, placed under parent (or at the root) but not yet live.
    GameObject* CloneUnder(const GameObject& source, Transform* parent);
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    void FreeTree(GameObject* object);

    void EnterPhaseLists(Behaviour* b);
    void LeavePhaseLists(Behaviour* b);
    void QueueStart(Behaviour* b);
    void FlushStarts();
    void RunPhase(Phase phase);
    void CompactPhase(Phase phase);

    CoroutineRef StartSequence(Behaviour* owner, Coroutine sequence);
    void StopSequencesOf(Behaviour* owner);
    void ResumeSequences(bool afterFixedStep);
    bool IsReady(const WaitState& w, bool afterFixedStep) const;
    void ResumeOne(size_t index);
    void CompactSequences();
    bool SequenceAlive(uint64_t id) const;

    void AddInvoke(Behaviour* owner, int method, float delay);
    void CancelInvokes(const Behaviour* owner, int method);
    bool HasInvoke(const Behaviour* owner, int method) const;
    void RunInvokes();
    void RunDelayedDestroys();
    void FlushDestroys();
    void FixedStep();
    void BroadcastApplication(bool pause, bool value);

    SceneDef def_;
    Clock clock_;
    Clock* previousClock_ = nullptr;
    Scene* previousScene_ = nullptr;
    InputState input_;
    struct SystemSlot {
        const void* key;
        std::unique_ptr<SceneSystem> system;
    };
    template <class T>
    static const void* SystemKey() {
        static const char key = 0;
        return &key;
    }
    std::vector<SystemSlot> systems_;
    std::function<void(Scene&)> renderHook_;

    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> templates_;
    size_t objectCount_ = 0;

    std::vector<Behaviour*> phaseLists_[3];
    bool phaseDirty_[3] = {false, false, false};
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> startScratch_;

    std::vector<Sequence> sequences_;
    uint64_t nextSequenceId_ = 1;
    int sequenceDepth_ = 0;
    bool sequencesDirty_ = false;

    std::vector<PendingInvoke> invokes_;
    int invokeDepth_ = 0;
    bool invokesDirty_ = false;
    std::vector<PendingDestroy> delayedDestroys_;
    // By id, so an entry whose object went earlier (with its parent, or by DestroyImmediate) reads
    // as gone instead of dangling.
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> destroyScratch_;

    double fixedAccumulator_ = 0.0;
    uint64_t fixedStepCount_ = 0;
    bool tearingDown_ = false;
    bool profiling_ = false;
    FrameCost lastCost_;
    double physicsSpent_ = 0.0;
};

template <class T>
T* Scene::FindObjectOfType() const {
    for (const auto& owned : owned_) {
        if (owned && owned->activeInHierarchy()) {
            if (T* found = owned->GetComponent<T>()) {
                return found;
            }
        }
    }
    return nullptr;
}

template <class T>
T* Scene::FindSystem() const {
    for (const auto& slot : systems_) {
        if (slot.key == SystemKey<T>()) {
            return static_cast<T*>(slot.system.get());
        }
    }
    return nullptr;
}

template <class T>
T& Scene::GetSystem() {
    static_assert(std::is_base_of_v<SceneSystem, T>, "GetSystem needs a SceneSystem type");
    if (T* found = FindSystem<T>()) {
        return *found;
    }
    auto created = std::make_unique<T>(*this);
    T* raw = created.get();
    systems_.push_back({SystemKey<T>(), std::move(created)});
    return *raw;
}

// Static helpers on the current scene, in the shape game code calls them.
GameObject* Instantiate(const GameObject& source, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);
void Destroy(GameObject* object, float delay = 0.0f);

} // namespace tv
