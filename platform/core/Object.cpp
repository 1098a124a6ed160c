/*
 * Implements the scene tree: placement, parenting, activation and the table behind weak
 * references. Transforms store only local values; world values are worked out by climbing the
 * parents on every call, while a change bumps a version number down the whole subtree. Activation
 * also flows from parent to child: an object's own flag, its parent's state and the template flag
 * give one hierarchy flag, and a change in that flag moves enabled components into or out of the
 * live set. An object's id resolves from its constructor until its destructor.
 */
#include "platform/core/Object.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace tv {

// ---- ObjectRegistry ----

namespace {
// The generation outlives the object, so the next user of the slot gets a different id.
struct RegistrySlot {
    GameObject* object = nullptr;
    uint32_t generation = 0;
};
std::vector<RegistrySlot> gSlots(1); // slot 0 is never used
std::vector<uint32_t> gFreeSlots;
} // namespace

ObjectId ObjectRegistry::Register(GameObject* object) {
    uint32_t slot;
    if (!gFreeSlots.empty()) {
        slot = gFreeSlots.back();
        gFreeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(gSlots.size());
        gSlots.emplace_back();
    }
    RegistrySlot& s = gSlots[slot];
    s.object = object;
    // Generation 0 means no object, so a wrap from 0xFFFFFFFF goes to 1. If slot 3 is freed at
    // generation 1, its next object gets {3, 2} and an old {3, 1} no longer resolves.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    return {slot, s.generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    if (id.slot == 0 || id.slot >= gSlots.size() || gSlots[id.slot].generation != id.generation) {
        return;
    }
    // The generation stays as it is until the slot is reused; meanwhile the null pointer makes old
    // ids read as dead.
    gSlots[id.slot].object = nullptr;
    gFreeSlots.push_back(id.slot);
}

GameObject* ObjectRegistry::Resolve(ObjectId id) {
    if (id.generation == 0 || id.slot >= gSlots.size()) {
        return nullptr;
    }
    const RegistrySlot& s = gSlots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

// ---- Transform ----

void Transform::Touch() {
    // Descendants are bumped too, because their world placement depends on this transform.
    ++version_;
    for (Transform* child : children_) {
        child->Touch();
    }
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
    // Kept at unit length because Inverse is only a conjugate.
    localRotation_ = q.Normalized();
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

// Converts the world point into the parent's space; a root's local space is the world.
void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to recover the
    // local part.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q.Normalized() : q);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self) {
        // Self turns delta by the world rotation but does not scale it, so the distance moved is
        // in world units.
        delta = rotation() * delta;
    }
    SetPosition(position() + delta);
}

// Scales, then rotates, then translates. position() calls this on the parent, so the recursion
// runs up to the root.
Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

// Undoes TransformPoint in reverse order. An axis with a scale near zero cannot be undone and
// yields 0 instead of infinity.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 v = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_ = nullptr;
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) {
        return; // no change, or a cycle
    }
    // World values must be read before detaching, since they depend on the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Scene& scene = owner_->scene();
    bool wasRoot = parent_ == nullptr;
    DetachFromParent();
    if (parent) {
        parent->children_.push_back(this);
        parent_ = parent;
        if (wasRoot) {
            scene.RemoveRoot(owner_);
        }
        // Whatever is placed under a template becomes one too, and the refresh at the end then
        // keeps it inactive.
        if (parent->owner_->isTemplate_) {
            owner_->isTemplate_ = true;
        }
    } else if (!owner_->isTemplate_) {
        scene.AddRoot(owner_);
    }
    // Re-expresses the saved world values relative to the new parent: world scale 2 under a parent
    // of scale 4 becomes local scale 0.5. Without the flag the local values stay and the object
    // moves in the world.
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? (parent_->rotation().Inverse() * worldRot).Normalized() : worldRot;
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    Touch();
    // Comes last because it may run component callbacks, which should see the finished tree and
    // placement.
    owner_->RefreshHierarchyActive();
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

namespace {
// Checks all direct children before descending, so a direct child wins over a deeper match. After
// that each child's subtree is searched in turn, and the first match is returned.
Transform* FindDescendant(const Transform& t, std::string_view name) {
    for (Transform* child : t.children()) {
        if (child->gameObject()->name() == name) {
            return child;
        }
    }
    for (Transform* child : t.children()) {
        if (Transform* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

// A bare name is searched at any depth, but a path matches each step among direct children only:
// "a/b" needs b directly under a child a. The first child with a matching name is taken, without
// trying later ones of the same name.
Transform* Transform::Find(std::string_view path) const {
    if (path.find('/') == std::string_view::npos) {
        return FindDescendant(*this, path);
    }
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t cut = path.find('/');
        std::string_view step = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        const Transform* next = nullptr;
        for (Transform* child : at->children_) {
            if (child->gameObject()->name() == step) {
                next = child;
                break;
            }
        }
        // A missing step leaves null here, which ends the loop and becomes the result.
        at = next;
    }
    return const_cast<Transform*>(at);
}

// A transform counts as a child of itself. SetParent uses this walk to refuse a parent from its
// own subtree.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const auto& roots = owner_->scene().roots_;
    auto it = std::find(roots.begin(), roots.end(), owner_);
    // An object absent from the root list, such as a parentless template, reports 0.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

// The index applies to the list after the item is taken out: in [A, B, C], moving A to 1 gives [B,
// A, C]. Out-of-range values are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) {
            return;
        }
        list.erase(it);
        size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else {
        move(owner_->scene().roots_, owner_);
    }
    Touch();
}

void Transform::SetAsLastSibling() {
    // Any index past the end is clamped to it, so a huge one means last.
    SetSiblingIndex(1 << 30);
}

// ---- Component ----

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
bool Component::CompareTag(std::string_view tag) const {
    return owner_ && owner_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // On an inactive object only the flag is stored; SetHierarchyActive reads it when the object
    // becomes active.
    if (!owner_ || !owner_->activeInHierarchy_) {
        return;
    }
    if (enabled) {
        EnterLive();
    } else {
        LeaveLive();
    }
}

void Component::EnterLive() {
    // Set before the hook, so isActiveAndEnabled already gives the new answer inside it.
    live_ = true;
    OnLive();
}

void Component::LeaveLive() {
    live_ = false;
    OnUnlive();
}

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {
    // The id must exist before anything can hold a Ref to this object.
    id_ = ObjectRegistry::Register(this);
}

GameObject::~GameObject() {
    ObjectRegistry::Unregister(id_);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, uint32_t callbackMask) {
    Component* raw = component.get();
    raw->owner_ = this;
    if (auto* behaviour = dynamic_cast<Behaviour*>(raw)) {
        behaviour->callbackMask_ = callbackMask;
    }
    // Stored before any callback runs, so code called from there can already find the component.
    // The raw pointer stays valid after the move.
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        raw->AwakeOnce();
        // AwakeOnce may change these flags, so they are read again; the live_ test prevents
        // entering twice.
        if (raw->enabled_ && !raw->live_ && activeInHierarchy_) {
            raw->EnterLive();
        }
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshHierarchyActive();
}

void GameObject::RefreshHierarchyActive() {
    // A root has no parent to wait for, so it counts as having an active one unless it is a
    // template.
    bool parentActive = transform_.parent_ ? transform_.parent_->owner_->activeInHierarchy_ : !isTemplate_;
    SetHierarchyActive(activeSelf_ && parentActive && !isTemplate_);
}

void GameObject::SetHierarchyActive(bool active) {
    if (activeInHierarchy_ == active) {
        return;
    }
    // Set before the walk, so a nested call from a callback compares against the new state and the
    // loops below can notice a reversal.
    activeInHierarchy_ = active;
    // A callback may add components or children while we walk, so walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (activeInHierarchy_ != active) {
            return; // a callback flipped us back; that call finished the job
        }
        if (active) {
            c->AwakeOnce();
            if (c->enabled_ && !c->live_ && activeInHierarchy_) {
                c->EnterLive();
            }
        } else if (c->live_) {
            c->LeaveLive();
        }
    }
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
        GameObject* child = transform_.children_[i]->owner_;
        if (activeInHierarchy_ != active) {
            return;
        }
        // A child switched off by itself stays off when its parent is activated; deactivation
        // reaches every child. Unchanged children return at once, which prunes their subtrees.
        child->SetHierarchyActive(active && child->activeSelf_);
    }
}

} // namespace tv
