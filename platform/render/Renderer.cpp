/*
 * Joins the scene's RenderWorld while live, and marks its order dirty only when a sorting value
 * really changes, so setting the same value again costs no sort.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Scene.h"
#include "platform/render/RenderWorld.h"

namespace tv {

// world_ and listIndex_ keep their defaults; a copied index would make RenderWorld::Add take the
// copy for already listed.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other), sortingOrder_(other.sortingOrder_), sortingLayer_(other.sortingLayer_) {}

void Renderer::SetSortingOrder(int order) {
    if (order != sortingOrder_) {
        sortingOrder_ = order;
        if (world_) {
            world_->MarkOrderDirty();
        }
    }
}

void Renderer::SetSortingLayer(int layer) {
    if (layer != sortingLayer_) {
        sortingLayer_ = layer;
        if (world_) {
            world_->MarkOrderDirty();
        }
    }
}

void Renderer::OnLive() {
    gameObject()->scene().GetSystem<RenderWorld>().Add(this);
}

void Renderer::OnUnlive() {
    if (world_) {
        world_->Remove(this);
    }
}

} // namespace tv
