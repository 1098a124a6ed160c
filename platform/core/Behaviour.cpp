/*
 * Connects a behaviour to its scene. Going live enters it in the phase lists before OnEnable, and
 * leaving takes it out before OnDisable. Timed calls and sequences are handed to the scene under
 * this behaviour, and DestroyCallbacks clears both before and after OnDestroy. A timed call is
 * known to the scene by its index in invokables_, with -1 standing for all of them.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tv {

// The lifecycle flags and phase indices start fresh, so the copy gets its own Awake and Start. The
// copied invokables work on it because each takes its target as an argument.
Behaviour::Behaviour(const Behaviour& other)
    : Component(other), invokables_(other.invokables_), callbackMask_(other.callbackMask_) {}

Behaviour::~Behaviour() = default;

void Behaviour::EnterLive() {
    Component::EnterLive();
    Scene& scene = gameObject()->scene();
    scene.EnterPhaseLists(this);
    OnEnable();
    // Checked after OnEnable, which may have switched the behaviour or its object off again.
    if (isActiveAndEnabled() && !started_ && !startQueued_) {
        scene.QueueStart(this);
    }
}

void Behaviour::LeaveLive() {
    Component::LeaveLive();
    Scene& scene = gameObject()->scene();
    scene.LeavePhaseLists(this);
    // Sequences belong to the object being active, not to the behaviour being enabled.
    if (!gameObject()->activeInHierarchy()) {
        scene.StopSequencesOf(this);
    }
    OnDisable();
}

void Behaviour::AwakeOnce() {
    if (!awoken_) {
        // Set before the call, so an Awake that leads back here does not run twice.
        awoken_ = true;
        Awake();
    }
}

void Behaviour::DestroyCallbacks() {
    Scene& scene = gameObject()->scene();
    scene.StopSequencesOf(this);
    scene.CancelInvokes(this, -1);
    if (awoken_) {
        OnDestroy();
    }
    // OnDestroy may have scheduled more; none of it may outlive us.
    scene.StopSequencesOf(this);
    scene.CancelInvokes(this, -1);
}

// The first match wins. Pending calls hold the index, so entries must keep their position.
int Behaviour::FindInvokable(std::string_view name) const {
    for (size_t i = 0; i < invokables_.size(); ++i) {
        if (invokables_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Behaviour::Invoke(std::string_view method, float delay) {
    int index = FindInvokable(method);
    if (index < 0) {
        Log::Error("Invoke: " + gameObject()->name() + " has no method named " + std::string(method));
        return;
    }
    gameObject()->scene().AddInvoke(this, index, delay);
}

void Behaviour::CancelInvoke(std::string_view method) {
    int index = FindInvokable(method);
    // A failed lookup gives -1, which would cancel every pending call if passed on.
    if (index >= 0) {
        gameObject()->scene().CancelInvokes(this, index);
    }
}

void Behaviour::CancelInvoke() {
    gameObject()->scene().CancelInvokes(this, -1);
}

bool Behaviour::IsInvoking(std::string_view method) const {
    int index = FindInvokable(method);
    return index >= 0 && gameObject()->scene().HasInvoke(this, index);
}

bool Behaviour::IsInvoking() const {
    return gameObject()->scene().HasInvoke(this, -1);
}

CoroutineRef Behaviour::StartCoroutine(Coroutine sequence) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Log::Error("StartCoroutine: " + (gameObject() ? gameObject()->name() : std::string("?")) +
                   " is inactive, the sequence does not run");
        // The sequence is destroyed without running any of its body, as it starts suspended and is
        // still owned here.
        return {};
    }
    return gameObject()->scene().StartSequence(this, std::move(sequence));
}

void Behaviour::StopCoroutine(CoroutineRef sequence) {
    gameObject()->scene().StopCoroutine(sequence);
}

void Behaviour::StopAllCoroutines() {
    gameObject()->scene().StopSequencesOf(this);
}

} // namespace tv
