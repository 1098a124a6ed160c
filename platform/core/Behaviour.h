// Game behaviours: the lifecycle and contact callbacks, timed calls by name and timed sequences.
#pragma once

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Collider2D;
struct Collision2D;

// Base of every game component. Override only the callbacks a class needs, and declare them public:
// the scene keeps one flat list per phase holding only the behaviours that override it.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other);
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Calls the registered method of that name after delay seconds of scaled time.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Runs the sequence at once up to its first wait; it stops when its object is deactivated or destroyed.
    CoroutineRef StartCoroutine(Coroutine sequence);
    void StopCoroutine(CoroutineRef sequence);
    void StopAllCoroutines();

    uint32_t callbackMask() const { return callbackMask_; }
    bool started() const { return started_; }

protected:
    // Makes a method callable by name through Invoke.
    template <class T>
    void RegisterInvokable(std::string name, void (T::*method)()) {
        invokables_.push_back(
            {std::move(name), [method](Behaviour& self) { (static_cast<T&>(self).*method)(); }});
    }

private:
    friend class Scene;
    friend class GameObject;

    struct Invokable {
        std::string name;
        std::function<void(Behaviour&)> call;
    };

    void EnterLive() override;
    void LeaveLive() override;
    void AwakeOnce() override;
    void DestroyCallbacks() override;
    int FindInvokable(std::string_view name) const;

    std::vector<Invokable> invokables_;
    uint32_t callbackMask_ = 0;
    int phaseIndex_[3] = {-1, -1, -1};
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
};

namespace detail {
template <class T>
uint32_t CallbackMaskOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) {
        mask |= kCallbackUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) {
        mask |= kCallbackFixedUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) {
        mask |= kCallbackLateUpdate;
    }
    using CollisionFn = void (Behaviour::*)(const Collision2D&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter2D), CollisionFn> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay2D), CollisionFn> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit2D), CollisionFn>) {
        mask |= kCallbackCollision;
    }
    using TriggerFn = void (Behaviour::*)(Collider2D*);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), TriggerFn> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay2D), TriggerFn> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit2D), TriggerFn>) {
        mask |= kCallbackTrigger;
    }
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Behaviour::*)(bool)> ||
                  !std::is_same_v<decltype(&T::OnApplicationFocus), void (Behaviour::*)(bool)>) {
        mask |= kCallbackApplication;
    }
    return mask;
}
} // namespace detail

} // namespace tv
