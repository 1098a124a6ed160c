/*
 * Implements the scene's frame loop and the lists behind it. Tick advances the clock, runs as many
 * fixed steps as the accumulated time covers, then runs starts, updates, timed calls, sequences,
 * late updates and the render hook, and frees queued objects last. Objects sit in owned_, while
 * roots_, templates_, the phase lists and the start queue hold plain pointers that FreeTree and
 * LeavePhaseLists must take out. Callbacks may add or remove entries while a list is being walked,
 * so removals mostly mark or null a slot and a later compaction closes the gap. Waits and timed
 * calls carry the frame they were set in, which keeps them from firing in that same frame.
 */
#include "platform/core/Scene.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace tv {

namespace {
Scene* gCurrent = nullptr;
// A wait is due when the clock has reached it, allowing for float rounding in summed frame times.
constexpr double kTimeSlack = 1e-6;
} // namespace

// Stamps the wait with the current frame and fixed-step counts, which IsReady compares against
// later. A half-second wait set at time 2.0 gets until = 2.5. With no current scene only the kind
// is set.
void PrepareWait(WaitState& state, WaitKind kind, double seconds) {
    state = WaitState{};
    state.kind = kind;
    Scene* scene = Scene::Current();
    if (!scene) {
        return;
    }
    const Clock& c = scene->clock();
    state.setFrame = c.frameCount;
    state.setFixedStep = scene->fixedStepCount();
    if (kind == WaitKind::Seconds) {
        state.until = c.time + seconds;
    } else if (kind == WaitKind::SecondsRealtime) {
        state.until = c.unscaledTime + seconds;
    }
}

Scene::Scene(const SceneDef& def) : def_(def) {
    clock_.fixedDeltaTime = def.fixedDeltaTime;
    clock_.maximumDeltaTime = def.maximumDeltaTime;
    // Saved so the destructor can hand back the scene and clock that were current before this one.
    previousScene_ = gCurrent;
    previousClock_ = Time::Bound();
    gCurrent = this;
    Time::Bind(&clock_);
}

Scene::~Scene() {
    // Set before any object is freed, because the callbacks below may reach systems that ask
    // isTearingDown.
    tearingDown_ = true;
    // Roots first, then templates; each object's callbacks still see the scene's systems.
    while (!roots_.empty()) {
        // FreeTree takes the object out of roots_ itself, which is what ends this loop.
        FreeTree(roots_.back());
    }
    while (!templates_.empty()) {
        FreeTree(templates_.back());
    }
    // Handles still set here belong to suspended sequences. Destroying one runs the destructors of
    // its locals without resuming it, and the systems still exist at that point.
    for (auto& s : sequences_) {
        if (s.handle) {
            s.handle.destroy();
        }
    }
    sequences_.clear();
    // Popping from the back destroys systems in reverse order of creation. GetSystem adds a system
    // only after its constructor returns, so one that fetched another while being constructed sits
    // later in the list and goes first.
    while (!systems_.empty()) {
        systems_.pop_back();
    }
    if (gCurrent == this) {
        gCurrent = previousScene_;
        Time::Bind(previousScene_ ? &previousScene_->clock_ : previousClock_);
    }
}

Scene* Scene::Current() {
    return gCurrent;
}

// ---- objects ----

GameObject* Scene::NewObject(std::string name) {
    auto object = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = object.get();
    // The object remembers its slot so FreeTree can remove it without a search. The caller still
    // has to place it under a parent, in roots_ or in templates_.
    raw->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
    ++objectCount_;
    return raw;
}

void Scene::AddRoot(GameObject* object) {
    if (std::find(roots_.begin(), roots_.end(), object) == roots_.end()) {
        roots_.push_back(object);
    }
}

void Scene::RemoveRoot(GameObject* object) {
    auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) {
        // Erasing keeps the order of the remaining roots, which decides the match Find returns
        // first.
        roots_.erase(it);
    }
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject* object = NewObject(std::move(name));
    if (parent) {
        parent->children_.push_back(&object->transform_);
        object->transform_.parent_ = parent;
        // An object built under a template belongs to that template, so it takes the parent's flag
        // before its active state is refreshed below.
        object->isTemplate_ = parent->owner_->isTemplate_;
    } else {
        roots_.push_back(object);
    }
    object->RefreshHierarchyActive();
    return object;
}

// The template goes into templates_ and not roots_, so searches that start from the roots never
// reach it, and its active state is not refreshed here.
GameObject* Scene::CreateTemplate(std::string name) {
    GameObject* object = NewObject(std::move(name));
    object->isTemplate_ = true;
    templates_.push_back(object);
    return object;
}

// Copies depth first and returns a tree that is in neither roots_ nor templates_. CloneUnder links
// the top of it, and the caller then refreshes its active state.
GameObject* Scene::CloneTree(const GameObject& source) {
    GameObject* copy = NewObject(source.name_);
    copy->tag_ = source.tag_;
    copy->activeSelf_ = source.activeSelf_;
    copy->transform_.localPosition_ = source.transform_.localPosition_;
    copy->transform_.localRotation_ = source.transform_.localRotation_;
    copy->transform_.localScale_ = source.transform_.localScale_;
    for (const auto& component : source.components_) {
        std::unique_ptr<Component> c = component->clone_(*component);
        // The clone function is carried over so that the copy can itself be cloned later.
        c->clone_ = component->clone_;
        // Only behaviours have a callback mask; other components are attached with 0.
        uint32_t mask = 0;
        if (auto* b = dynamic_cast<const Behaviour*>(component.get())) {
            mask = b->callbackMask_;
        }
        copy->AttachComponent(std::move(c), mask); // the copy is not live yet: no callbacks run
    }
    for (const Transform* child : source.transform_.children_) {
        GameObject* childCopy = CloneTree(*child->owner_);
        childCopy->transform_.parent_ = &copy->transform_;
        copy->transform_.children_.push_back(&childCopy->transform_);
    }
    return copy;
}

GameObject* Scene::CloneUnder(const GameObject& source, Transform* parent) {
    GameObject* copy = CloneTree(source);
    // Only the top object is renamed: "Enemy" becomes "Enemy(Clone)" while its children keep their
    // names, so paths below it still match.
    copy->name_ += "(Clone)";
    if (parent) {
        parent->children_.push_back(&copy->transform_);
        copy->transform_.parent_ = parent;
        copy->isTemplate_ = parent->owner_->isTemplate_;
    } else {
        roots_.push_back(copy);
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    GameObject* copy = CloneUnder(source, parent);
    // The pose is set after parenting, since a world position can only be turned into a local one
    // once the parent is known, and before the refresh, so callbacks run on going live see the
    // final place.
    copy->transform_.SetPosition(position);
    copy->transform_.SetRotation(rotation);
    copy->RefreshHierarchyActive();
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source, Transform* parent) {
    GameObject* copy = CloneUnder(source, parent);
    copy->transform_.Touch();
    copy->RefreshHierarchyActive();
    return copy;
}

// Ignores null, an object already queued and an object of another scene. A delayed request does
// not set destroyPending_, so a later call without delay can still overtake it. Delays count in
// scaled time: 2 seconds asked for at time 3 fall due at 5.
void Scene::Destroy(GameObject* object, float delay) {
    if (!object || object->destroyPending_ || &object->scene() != this) {
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys_.push_back({object->id(), clock_.time + delay});
        return;
    }
    object->destroyPending_ = true;
    destroyQueue_.push_back(object->id());
}

void Scene::DestroyImmediate(GameObject* object) {
    if (object && ObjectRegistry::Resolve(object->id()) == object) {
        FreeTree(object);
    }
}

// Frees children before the object's own destroy callbacks run. Callbacks may destroy objects too,
// so the id is taken first and checked again after the tree has left the live set.
void Scene::FreeTree(GameObject* object) {
    ObjectId id = object->id();
    // Leaving the live set first runs OnDisable and stops sequences down the tree.
    object->activeSelf_ = false;
    object->SetHierarchyActive(false);
    if (ObjectRegistry::Resolve(id) != object) {
        return; // a callback already destroyed it
    }
    // Each freed child detaches itself from this parent, so the list shrinks until it is empty.
    while (!object->transform_.children_.empty()) {
        FreeTree(object->transform_.children_.back()->owner_);
    }
    // Two passes: every component gets its destroy callbacks before any is detached, so a callback
    // still finds its siblings attached.
    for (auto& c : object->components_) {
        c->DestroyCallbacks();
    }
    for (auto& c : object->components_) {
        c->OnDetach();
    }
    for (auto& c : object->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->startQueued_) {
                std::replace(startQueue_.begin(), startQueue_.end(), b, static_cast<Behaviour*>(nullptr));
                b->startQueued_ = false;
            }
        }
    }
    if (object->transform_.parent_) {
        object->transform_.DetachFromParent();
    } else if (object->isTemplate_) {
        auto it = std::find(templates_.begin(), templates_.end(), object);
        if (it != templates_.end()) {
            templates_.erase(it);
        }
    } else {
        RemoveRoot(object);
    }
    // Swap-and-pop out of the owning list; the unique_ptr frees the object.
    size_t index = object->ownedIndex_;
    // The index is read only now because freeing the children may have moved this object to
    // another slot. With five objects and index 1, the object in slot 4 moves to slot 1 and its
    // ownedIndex_ is corrected to match. The doomed object dies at the end of the function, when
    // the list and count are already consistent.
    std::unique_ptr<GameObject> doomed = std::move(owned_[index]);
    if (index + 1 != owned_.size()) {
        owned_[index] = std::move(owned_.back());
        owned_[index]->ownedIndex_ = index;
    }
    owned_.pop_back();
    --objectCount_;
}

// Swapping the queue out lets callbacks queue more destroys while the batch is walked; the outer
// loop then frees those in the same flush. If a parent and its child were both queued, freeing the
// parent takes the child along and the child's id resolves to nothing.
void Scene::FlushDestroys() {
    while (!destroyQueue_.empty()) {
        destroyScratch_.swap(destroyQueue_);
        for (ObjectId id : destroyScratch_) {
            if (GameObject* object = ObjectRegistry::Resolve(id)) {
                FreeTree(object);
            }
        }
        destroyScratch_.clear();
    }
}

// Moves due entries on to the destroy queue and slides the rest down in place. Destroy without a
// delay does not add to delayedDestroys_, so the list cannot grow during the loop. At time 2,
// entries due at 1, 4 and 2 leave just the one due at 4, now in slot 0.
void Scene::RunDelayedDestroys() {
    if (delayedDestroys_.empty()) {
        return;
    }
    size_t kept = 0;
    for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
        PendingDestroy d = delayedDestroys_[i];
        if (clock_.time + kTimeSlack >= d.due) {
            if (GameObject* object = ObjectRegistry::Resolve(d.object)) {
                Destroy(object);
            }
        } else {
            delayedDestroys_[kept++] = d;
        }
    }
    delayedDestroys_.resize(kept);
}

// ---- queries ----

namespace {
// An inactive object ends the search of its whole subtree; otherwise the object itself is tested
// before its children.
GameObject* FindInTree(GameObject* object, std::string_view name) {
    if (!object->activeInHierarchy()) {
        return nullptr;
    }
    if (object->name() == name) {
        return object;
    }
    for (Transform* child : object->transform().children()) {
        if (GameObject* found = FindInTree(child->gameObject(), name)) {
            return found;
        }
    }
    return nullptr;
}

// Walks active objects parent first. A visitor that returns true stops the walk, and that true is
// passed up to the caller.
template <class Visit>
bool VisitActive(GameObject* object, const Visit& visit) {
    if (!object->activeInHierarchy()) {
        return false;
    }
    if (visit(object)) {
        return true;
    }
    for (Transform* child : object->transform().children()) {
        if (VisitActive(child->gameObject(), visit)) {
            return true;
        }
    }
    return false;
}
} // namespace

GameObject* Scene::Find(std::string_view name) const {
    // Any slash makes the name a path. For "a/b/c" each active root named "a" is asked for "b/c",
    // and a root without an active match does not stop later roots of the same name from being
    // tried.
    size_t cut = name.find('/');
    if (cut != std::string_view::npos) {
        std::string_view rootName = name.substr(0, cut);
        for (GameObject* root : roots_) {
            if (root->name() == rootName && root->activeInHierarchy()) {
                Transform* t = root->transform().Find(name.substr(cut + 1));
                if (t && t->gameObject()->activeInHierarchy()) {
                    return t->gameObject();
                }
            }
        }
        return nullptr;
    }
    for (GameObject* root : roots_) {
        if (GameObject* found = FindInTree(root, name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* result = nullptr;
    for (GameObject* root : roots_) {
        // The visitor stores the match and returns true, which ends both the tree walk and the
        // loop over roots.
        if (VisitActive(root,
                        [&](GameObject* o) { return o->CompareTag(tag) ? (result = o, true) : false; })) {
            break;
        }
    }
    return result;
}

void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    for (GameObject* root : roots_) {
        VisitActive(root, [&](GameObject* o) {
            if (o->CompareTag(tag)) {
                out.push_back(o);
            }
            // Returning false keeps the walk going, so matches are gathered from all active
            // objects.
            return false;
        });
    }
}

// ---- behaviours and phases ----

void Scene::EnterPhaseLists(Behaviour* b) {
    // The order must match the Phase enum, because p indexes this table, phaseLists_ and
    // phaseIndex_ alike.
    static constexpr uint32_t kBits[3] = {kCallbackUpdate, kCallbackFixedUpdate, kCallbackLateUpdate};
    for (int p = 0; p < 3; ++p) {
        if ((b->callbackMask_ & kBits[p]) && b->phaseIndex_[p] < 0) {
            b->phaseIndex_[p] = static_cast<int>(phaseLists_[p].size());
            phaseLists_[p].push_back(b);
        }
    }
}

// Slots are nulled instead of erased, so a RunPhase in progress keeps its place and the stored
// indices of other behaviours stay right. CompactPhase closes the gaps afterwards.
void Scene::LeavePhaseLists(Behaviour* b) {
    for (int p = 0; p < 3; ++p) {
        if (b->phaseIndex_[p] >= 0) {
            phaseLists_[p][static_cast<size_t>(b->phaseIndex_[p])] = nullptr;
            b->phaseIndex_[p] = -1;
            phaseDirty_[p] = true;
        }
    }
}

void Scene::QueueStart(Behaviour* b) {
    b->startQueued_ = true;
    startQueue_.push_back(b);
}

// Behaviours queued from inside a Start are run by the same flush, through the outer loop. One
// that is inactive when its turn comes leaves the queue with started_ still false.
void Scene::FlushStarts() {
    while (!startQueue_.empty()) {
        startScratch_.swap(startQueue_);
        for (size_t i = 0; i < startScratch_.size(); ++i) {
            Behaviour* b = startScratch_[i];
            if (!b) {
                continue;
            }
            b->startQueued_ = false;
            if (!b->started_ && b->isActiveAndEnabled()) {
                // Set before the call, so a behaviour that gets queued again during its own Start
                // is not started twice.
                b->started_ = true;
                b->Start();
            }
        }
        startScratch_.clear();
    }
}

void Scene::RunPhase(Phase phase) {
    auto& list = phaseLists_[phase];
    size_t count = list.size(); // behaviours that join during the phase wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // Read afresh at each step, since an earlier callback may have nulled this slot. A
        // behaviour that has not had its Start yet is passed over.
        Behaviour* b = list[i];
        if (!b || !b->started_) {
            continue;
        }
        switch (phase) {
        case kPhaseUpdate:
            b->Update();
            break;
        case kPhaseFixed:
            b->FixedUpdate();
            break;
        case kPhaseLate:
            b->LateUpdate();
            break;
        }
    }
    if (phaseDirty_[phase]) {
        CompactPhase(phase);
    }
}

// Slides live entries down in order and rewrites their stored index. If slot 1 of three is empty,
// the entry in slot 2 moves to 1 and its phaseIndex_ follows, so LeavePhaseLists later nulls the
// right slot.
void Scene::CompactPhase(Phase phase) {
    auto& list = phaseLists_[phase];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (Behaviour* b = list[i]) {
            b->phaseIndex_[phase] = static_cast<int>(kept);
            list[kept++] = b;
        }
    }
    list.resize(kept);
    phaseDirty_[phase] = false;
}

// The targets are collected before any callback runs, because callbacks may create or destroy
// objects and so change owned_. The references let the second loop skip behaviours that have gone
// since. Activity is tested only while collecting, so one disabled by an earlier callback is still
// told.
void Scene::BroadcastApplication(bool pause, bool value) {
    std::vector<Behaviour*> targets;
    for (const auto& object : owned_) {
        if (!object->activeInHierarchy()) {
            continue;
        }
        for (const auto& c : object->components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && b->isActiveAndEnabled() && (b->callbackMask_ & kCallbackApplication)) {
                targets.push_back(b);
            }
        }
    }
    std::vector<Ref<Behaviour>> refs(targets.begin(), targets.end());
    for (auto& ref : refs) {
        if (Behaviour* b = ref.Get()) {
            if (pause) {
                b->OnApplicationPause(value);
            } else {
                b->OnApplicationFocus(value);
            }
        }
    }
}

void Scene::SetApplicationPaused(bool paused) {
    BroadcastApplication(true, paused);
}
void Scene::SetApplicationFocus(bool focused) {
    BroadcastApplication(false, focused);
}

// ---- sequences ----

CoroutineRef Scene::StartSequence(Behaviour* owner, Coroutine sequence) {
    // Release hands the coroutine handle over, and from here the scene must destroy it.
    Coroutine::Handle handle = sequence.Release();
    if (!handle) {
        return {};
    }
    uint64_t id = nextSequenceId_++;
    sequences_.push_back({handle, owner, id});
    // The first stretch runs at once, before the caller gets its reference. A sequence that ends
    // without waiting therefore yields an empty reference.
    ResumeOne(sequences_.size() - 1);
    return SequenceAlive(id) ? CoroutineRef{id} : CoroutineRef{};
}

void Scene::ResumeOne(size_t index) {
    Sequence& s = sequences_[index];
    uint64_t id = s.id;
    // The handle and id are copied because the resumed code may start sequences and reallocate the
    // list, after which s must not be used.
    Coroutine::Handle handle = s.handle;
    s.running = true;
    ++sequenceDepth_;
    handle.resume();
    --sequenceDepth_;
    // The list may have grown while the sequence ran; find it again by id.
    for (size_t i = std::min(index, sequences_.size() - 1);; ++i) {
        if (i >= sequences_.size()) {
            return;
        }
        Sequence& now = sequences_[i];
        if (now.id != id) {
            continue;
        }
        now.running = false;
        // A coroutine frame may only be destroyed while suspended, so a stop requested from inside
        // takes effect here, once the sequence has reached its next wait or its end.
        if (handle.done() || now.stopRequested) {
            now.handle.destroy();
            now.handle = {};
            now.done = true;
            sequencesDirty_ = true;
        }
        return;
    }
}

// Decides in two separate passes: fixed-update waits are answered only after a fixed step, all
// other kinds only in the frame pass. FixedStep raises the count before asking, so a wait set in
// FixedUpdate at count 7 is ready when the count becomes 8, after that same step.
bool Scene::IsReady(const WaitState& w, bool afterFixedStep) const {
    if (afterFixedStep) {
        return w.kind == WaitKind::FixedUpdate && fixedStepCount_ > w.setFixedStep;
    }
    // A wait set in frame 10 is first considered in frame 11, so even a wait of zero seconds takes
    // one frame.
    if (clock_.frameCount <= w.setFrame) {
        return false;
    }
    switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Seconds:
        return clock_.time + kTimeSlack >= w.until;
    case WaitKind::SecondsRealtime:
        return clock_.unscaledTime + kTimeSlack >= w.until;
    case WaitKind::FixedUpdate:
        return false;
    case WaitKind::Until:
        // The predicate wins over the poll function; with neither set, the wait does not become
        // ready.
        return w.predicate ? (*w.predicate)() : (w.poll && w.poll(w.pollTarget));
    case WaitKind::Sequence:
        return !SequenceAlive(w.sequence);
    }
    return false;
}

void Scene::ResumeSequences(bool afterFixedStep) {
    // The count is fixed up front: sequences started during this pass have already run their first
    // stretch.
    size_t count = sequences_.size();
    for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
        Sequence& s = sequences_[i];
        if (s.done || s.running || !s.handle) {
            continue;
        }
        if (IsReady(s.handle.promise().wait, afterFixedStep)) {
            ResumeOne(i);
        }
    }
    // Erasing entries shifts indices, so it has to wait until no sequence is in the middle of a
    // resume.
    if (sequenceDepth_ == 0) {
        CompactSequences();
    }
}

void Scene::CompactSequences() {
    if (!sequencesDirty_) {
        return;
    }
    std::erase_if(sequences_, [](const Sequence& s) { return s.done; });
    sequencesDirty_ = false;
}

// An id no longer in the list counts as finished, so a sequence waiting on one that was stopped or
// cleared away is resumed.
bool Scene::SequenceAlive(uint64_t id) const {
    for (const auto& s : sequences_) {
        if (s.id == id) {
            return !s.done;
        }
    }
    return false;
}

void Scene::StopCoroutine(CoroutineRef sequence) {
    for (auto& s : sequences_) {
        if (s.id == sequence.id && !s.done) {
            if (s.running) {
                s.stopRequested = true; // it stops itself from inside: finish after it suspends
            } else {
                s.handle.destroy();
                s.handle = {};
                s.done = true;
                sequencesDirty_ = true;
            }
            return;
        }
    }
}

// Walks by index and reads the size each time, as destroying a frame may append sequences. New
// ones of the same owner are then stopped as well.
void Scene::StopSequencesOf(Behaviour* owner) {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        Sequence& s = sequences_[i];
        if (s.owner != owner || s.done) {
            continue;
        }
        if (s.running) {
            s.stopRequested = true;
        } else {
            Coroutine::Handle h = s.handle;
            s.handle = {};
            s.done = true;
            sequencesDirty_ = true;
            h.destroy(); // may run destructors that start or stop sequences; indices stay valid
        }
    }
}

bool Scene::IsRunning(CoroutineRef sequence) const {
    return sequence && SequenceAlive(sequence.id);
}

size_t Scene::runningSequenceCount() const {
    return static_cast<size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [](const Sequence& s) { return !s.done; }));
}

// ---- timed calls ----

void Scene::AddInvoke(Behaviour* owner, int method, float delay) {
    // A negative delay counts as zero. Even then the call runs in the next frame at the earliest,
    // because RunInvokes skips entries stamped with the current frame.
    invokes_.push_back({owner, method, clock_.time + std::max(0.0f, delay), clock_.frameCount});
}

// A negative method cancels all of the owner's calls. Entries are only marked, so cancelling from
// inside a timed call also stops one that is due later in the same pass.
void Scene::CancelInvokes(const Behaviour* owner, int method) {
    for (auto& inv : invokes_) {
        if (!inv.done && inv.owner == owner && (method < 0 || inv.method == method)) {
            inv.done = true;
            invokesDirty_ = true;
        }
    }
}

bool Scene::HasInvoke(const Behaviour* owner, int method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& inv) {
        return !inv.done && inv.owner == owner && (method < 0 || inv.method == method);
    });
}

size_t Scene::pendingInvokeCount() const {
    return static_cast<size_t>(
        std::count_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& inv) { return !inv.done; }));
}

void Scene::RunInvokes() {
    ++invokeDepth_;
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, since the called method may add a timed call and reallocate the list. Calls due
        // in the same frame run in the order they were added, not by due time.
        PendingInvoke inv = invokes_[i];
        if (inv.done || clock_.frameCount <= inv.setFrame || clock_.time + kTimeSlack < inv.due) {
            continue;
        }
        // Marked before the call, so the method no longer counts as pending while it runs and can
        // schedule itself again.
        invokes_[i].done = true;
        invokesDirty_ = true;
        inv.owner->invokables_[static_cast<size_t>(inv.method)].call(*inv.owner);
    }
    --invokeDepth_;
    if (invokeDepth_ == 0 && invokesDirty_) {
        std::erase_if(invokes_, [](const PendingInvoke& inv) { return inv.done; });
        invokesDirty_ = false;
    }
}

// ---- the frame ----

void Scene::FixedStep() {
    clock_.inFixedStep = true;
    // Code that reads deltaTime sees the fixed step length during the step; the frame's own value
    // is put back at the end.
    clock_.deltaTime = clock_.fixedDeltaTime;
    clock_.fixedTime += clock_.fixedDeltaTime;
    // Behaviours waiting for their Start get it here, so those still active can take part in this
    // step's FixedUpdate.
    FlushStarts();
    RunPhase(kPhaseFixed);
    using Steady = std::chrono::steady_clock;
    const Steady::time_point systemsFrom = profiling_ ? Steady::now() : Steady::time_point{};
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnFixedStep(clock_.fixedDeltaTime);
    }
    if (profiling_) {
        // Added up over all fixed steps of the frame; Tick resets the sum.
        physicsSpent_ += std::chrono::duration<double>(Steady::now() - systemsFrom).count();
    }
    // Must come before the resume pass, which compares this count with the one stamped on each
    // wait.
    ++fixedStepCount_;
    ResumeSequences(true);
    clock_.inFixedStep = false;
    clock_.deltaTime = clock_.frameDeltaTime;
}

void Scene::SetProfiling(bool on) {
    profiling_ = on;
    if (!on) {
        lastCost_ = {};
    }
}

float Scene::fixedStepFraction() const {
    const double step = clock_.fixedDeltaTime;
    // With 0.005 s left over and a step of 0.02 s the result is 0.25. The clamp matters because
    // the slack can let a step run slightly early and leave the accumulator just below zero.
    // Without a positive step the result is 1.
    return step > 0.0 ? static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 1.0)) : 1.0f;
}

void Scene::Tick(float realDelta) {
    using Steady = std::chrono::steady_clock;
    const bool profiled = profiling_;
    const Steady::time_point frameFrom = profiled ? Steady::now() : Steady::time_point{};
    physicsSpent_ = 0.0;
    realDelta = std::max(0.0f, realDelta);
    // Rebinding each frame makes the static helpers act on the scene being ticked when several are
    // alive.
    Time::Bind(&clock_);
    gCurrent = this;
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = realDelta;
    clock_.unscaledTime += realDelta;
    // The cap is applied before the time scale: a 1 s hitch with a cap of 1/3 s and scale 0.5
    // advances scaled time by about 0.167 s, while unscaledTime gets the full second. This also
    // limits how many fixed steps one slow frame can cause.
    float scaled = std::min(realDelta, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.frameDeltaTime = scaled;
    clock_.deltaTime = scaled;
    clock_.time += scaled;
    // The first frame seeds the average. After that, with a weight of 0.2, a 0.030 s frame moves
    // an average of 0.020 to 0.022.
    clock_.smoothDeltaTime =
        clock_.frameCount == 1
            ? scaled
            : clock_.smoothDeltaTime + (scaled - clock_.smoothDeltaTime) * def_.smoothingWeight;

    input_.Sample();
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnInput(input_);
    }

    fixedAccumulator_ += scaled;
    const double step = clock_.fixedDeltaTime;
    // A 0.05 s frame with a 0.02 s step and nothing carried over runs two steps and keeps 0.01 s
    // for the next frame. A step of zero or less runs none, which also keeps the loop from never
    // ending.
    while (step > 0.0 && fixedAccumulator_ + kTimeSlack >= step) {
        fixedAccumulator_ -= step;
        FixedStep();
    }

    // Flushed again because this frame may have had no fixed step, or its steps may have created
    // behaviours.
    FlushStarts();
    RunPhase(kPhaseUpdate);
    RunInvokes();
    // Runs before the flush at the end of the frame, so objects whose delay is up are freed in
    // this frame.
    RunDelayedDestroys();
    ResumeSequences(false);
    RunPhase(kPhaseLate);
    double drawing = 0.0;
    if (renderHook_) {
        const Steady::time_point drawFrom = profiled ? Steady::now() : Steady::time_point{};
        renderHook_(*this);
        if (profiled) {
            drawing = std::chrono::duration<double>(Steady::now() - drawFrom).count();
        }
    }
    // Comes after the render hook, so objects destroyed during the frame stay valid for LateUpdate
    // and drawing.
    FlushDestroys();
    // A frame that turned profiling off part-way keeps the cost cleared.
    if (profiled && profiling_) {
        const double total = std::chrono::duration<double>(Steady::now() - frameFrom).count();
        lastCost_.physics = physicsSpent_;
        lastCost_.drawing = drawing;
        // The remainder: a 10 ms frame with 3 ms of physics and 4 ms of drawing leaves 3 ms of
        // logic.
        lastCost_.logic = std::max(0.0, total - physicsSpent_ - drawing);
    }
}

// ---- static helpers ----

GameObject* Instantiate(const GameObject& source, Vector3 position, Quaternion rotation, Transform* parent) {
    // Needs a current scene, and the copy belongs to that scene even if the source came from
    // another.
    return Scene::Current()->Instantiate(source, position, rotation, parent);
}

GameObject* Instantiate(const GameObject& source, Transform* parent) {
    return Scene::Current()->Instantiate(source, parent);
}

// Goes to the object's own scene, not the current one, since Scene::Destroy ignores objects of
// other scenes.
void Destroy(GameObject* object, float delay) {
    if (object) {
        object->scene().Destroy(object, delay);
    }
}

} // namespace tv
