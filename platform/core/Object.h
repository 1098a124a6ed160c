// Scene objects: GameObject, its Transform, components, and weak references that empty on destruction.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tv {

class Scene;
class GameObject;
class Component;
class Behaviour;

// Identifies one object for as long as it lives; reads as dead once the object is destroyed.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0 never names a live object

    bool operator==(const ObjectId&) const = default;
};

// The process-wide table of live objects, so a reference needs no scene pointer to check itself.
class ObjectRegistry {
public:
    static ObjectId Register(GameObject* object);
    static void Unregister(ObjectId id);
    static GameObject* Resolve(ObjectId id);
    static bool Alive(ObjectId id) { return Resolve(id) != nullptr; }
};

enum class Space { Self, World };

// Position, rotation and scale of an object relative to its parent, and the parent-child tree.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    // Local rotation about z in degrees.
    float localEulerZ() const { return localRotation_.EulerZ(); }
    void SetLocalEulerZ(float degrees) { SetLocalRotation(Quaternion::EulerZ(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    float eulerZ() const { return rotation().EulerZ(); }
    void SetEulerZ(float degrees) { SetRotation(Quaternion::EulerZ(degrees)); }
    // Product of the local scales up the tree; exact while no parent is rotated against a scaled child.
    Vector3 lossyScale() const;

    // Moves by delta along the object's own axes (Self) or the world axes (World).
    void Translate(Vector3 delta, Space space = Space::Self);
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the object keeps its world position, rotation and scale.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A descendant by name, or by a path of names separated by '/'; inactive children included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    const std::vector<Transform*>& children() const { return children_; }

    // Counts changes to this transform and its ancestors' place, so caches can tell they are stale.
    uint64_t version() const { return version_; }

private:
    friend class GameObject;
    friend class Scene;
    void Touch();
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

// Base of everything attached to a GameObject: engine components and game behaviours.
class Component {
public:
    Component() = default;
    // Copies settings only; a copy belongs to no object until attached.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;

protected:
    // Engine hooks for built-in components. OnLive runs when the component becomes enabled on an
    // active object, OnUnlive when it stops being so, OnDetach once before its object is freed.
    virtual void OnLive() {}
    virtual void OnUnlive() {}
    virtual void OnDetach() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Behaviour;

    // Runs the lifecycle when the component joins or leaves the live set.
    virtual void EnterLive();
    virtual void LeaveLive();
    virtual void AwakeOnce() {}
    virtual void DestroyCallbacks() {}

    GameObject* owner_ = nullptr;
    std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
    bool enabled_ = true;
    bool live_ = false;
};

// Which callbacks a behaviour class overrides, so the scene keeps only those in its per-phase lists.
enum BehaviourCallback : uint32_t {
    kCallbackUpdate = 1u << 0,
    kCallbackFixedUpdate = 1u << 1,
    kCallbackLateUpdate = 1u << 2,
    kCallbackCollision = 1u << 3,
    kCallbackTrigger = 1u << 4,
    kCallbackApplication = 1u << 5,
};

// An object of the scene: a name, a tag, a transform, components, and an active flag.
class GameObject {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs OnEnable of the object's behaviours before returning; deactivation runs OnDisable.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    ObjectId id() const { return id_; }
    // A template is never live: it is only copied by Instantiate.
    bool isTemplate() const { return isTemplate_; }
    // Marked by Destroy; the object stays usable until the end of the frame.
    bool isDestroyPending() const { return destroyPending_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    // Searches this object and then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    // Searches this object and then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void AttachComponent(std::unique_ptr<Component> component, uint32_t callbackMask);
    void RefreshHierarchyActive();
    void SetHierarchyActive(bool active);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    ObjectId id_{};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyPending_ = false;
    size_t ownedIndex_ = 0;
};

// A weak reference to an object or one of its components; empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }

    void Reset(T* target) {
        ptr_ = target;
        if (!target) {
            id_ = {};
        } else if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
            id_ = target->id();
        } else {
            id_ = target->gameObject() ? target->gameObject()->id() : ObjectId{};
        }
    }
    T* Get() const { return ptr_ && ObjectRegistry::Alive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    T* ptr_ = nullptr;
    ObjectId id_{};
};

// ---- template definitions ----

namespace detail {
template <class T>
std::unique_ptr<Component> CloneComponent(const Component& source) {
    return std::make_unique<T>(static_cast<const T&>(source));
}
template <class T>
uint32_t CallbackMaskOf();
} // namespace detail

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(std::is_copy_constructible_v<T>, "components are copied by Instantiate");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    component->clone_ = &detail::CloneComponent<T>;
    uint32_t mask = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        mask = detail::CallbackMaskOf<T>();
    }
    AttachComponent(std::move(component), mask);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* found = t->gameObject()->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) {
        return nullptr;
    }
    if (T* found = GetComponent<T>()) {
        return found;
    }
    for (Transform* child : transform_.children()) {
        if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            out.push_back(typed);
        }
    }
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) {
        return;
    }
    GetComponents<T>(out);
    for (Transform* child : transform_.children()) {
        child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
}

} // namespace tv
