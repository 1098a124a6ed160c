/*
 * Holds unowned pointers to the live renderers and cameras and produces the draw order on demand.
 * Adding or removing a renderer only sets dirty_; the next SortedRenderers call numbers the
 * hierarchy and sorts once, however many changes came before. Each renderer stores its own slot in
 * listIndex_, which lets Remove find it without a search.
 */
#include "platform/render/RenderWorld.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace tv {

// Renderers and cameras may outlive this list; with world_ cleared, their OnUnlive does not call
// into a destroyed object.
RenderWorld::~RenderWorld() {
    for (Renderer* r : renderers_) {
        r->world_ = nullptr;
        r->listIndex_ = -1;
    }
    for (Camera* c : cameras_) {
        c->world_ = nullptr;
    }
}

void RenderWorld::Add(Renderer* renderer) {
    if (renderer->listIndex_ >= 0) {
        return;
    }
    renderer->world_ = this;
    renderer->listIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(renderer);
    dirty_ = true;
}

void RenderWorld::Remove(Renderer* renderer) {
    int index = renderer->listIndex_;
    if (index < 0 || static_cast<size_t>(index) >= renderers_.size() || renderers_[index] != renderer) {
        return;
    }
    // The last renderer fills the gap, so removal takes constant time. When the removed one is
    // itself last, the next line writes its old index back, which is why listIndex_ is reset to -1
    // only afterwards.
    renderers_[index] = renderers_.back();
    renderers_[index]->listIndex_ = index;
    renderers_.pop_back();
    renderer->listIndex_ = -1;
    renderer->world_ = nullptr;
    dirty_ = true;
}

void RenderWorld::AddCamera(Camera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) {
        cameras_.push_back(camera);
        camera->world_ = this;
    }
}

void RenderWorld::RemoveCamera(Camera* camera) {
    auto it = std::find(cameras_.begin(), cameras_.end(), camera);
    if (it != cameras_.end()) {
        // Cameras are erased in order, not swapped, because mainCamera falls back on the one that
        // went live first.
        cameras_.erase(it);
    }
    camera->world_ = nullptr;
}

Camera* RenderWorld::mainCamera() const {
    for (Camera* c : cameras_) {
        if (c->CompareTag("MainCamera")) {
            return c;
        }
    }
    return cameras_.empty() ? nullptr : cameras_.front();
}

// A removed renderer stays in sorted_ until the next call rebuilds it, so fetch the list again
// after a change.
const std::vector<Renderer*>& RenderWorld::SortedRenderers() {
    if (dirty_) {
        Sort();
    }
    return sorted_;
}

void RenderWorld::Sort() {
    dirty_ = false;
    // Number every object of the scene depth first, then look each renderer's object up.
    order_.clear();
    stack_.clear();
    const auto& roots = scene_.roots();
    // Pushed in reverse, so the first root is popped first; children below are treated the same
    // way, which numbers a parent before its children and earlier siblings first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        stack_.push_back(&(*it)->transform());
    }
    uint32_t counter = 0;
    while (!stack_.empty()) {
        const Transform* t = stack_.back();
        stack_.pop_back();
        order_.emplace_back(t->gameObject(), counter++);
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack_.push_back(*it);
        }
    }
    // Sorted by object pointer, only to allow the binary search below.
    std::sort(order_.begin(), order_.end());
    for (Renderer* r : renderers_) {
        auto it = std::lower_bound(order_.begin(), order_.end(),
                                   std::pair<const GameObject*, uint32_t>(r->gameObject(), 0));
        // An object not reached from the roots gets counter, one past the highest number, and so
        // sorts last within its layer and order.
        r->hierarchyOrder_ = it != order_.end() && it->first == r->gameObject() ? it->second : counter;
    }
    sorted_.assign(renderers_.begin(), renderers_.end());
    std::sort(sorted_.begin(), sorted_.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingLayer_ != b->sortingLayer_) {
            return a->sortingLayer_ < b->sortingLayer_;
        }
        if (a->sortingOrder_ != b->sortingOrder_) {
            return a->sortingOrder_ < b->sortingOrder_;
        }
        if (a->hierarchyOrder_ != b->hierarchyOrder_) {
            return a->hierarchyOrder_ < b->hierarchyOrder_;
        }
        return a->listIndex_ < b->listIndex_; // two renderers on one object: the order they joined
    });
}

} // namespace tv
