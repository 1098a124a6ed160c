// Base of everything drawn in the world: sprites, text labels and particle emitters.
#pragma once

#include "platform/core/Behaviour.h"

#include <cstdint>

namespace tv {

class RenderWorld;

// A drawable that the scene's RenderWorld lists while it is enabled on an active object. Draw order
// is sortingLayer, then sortingOrder, then hierarchy order (parents before children, earlier siblings
// first); later entries draw on top.
class Renderer : public Behaviour {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    // Coarse groups drawn in ascending order, such as background, play field and effects.
    int sortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer);

    // Position of this renderer in the last sort, for stable reading by a backend.
    uint32_t hierarchyOrder() const { return hierarchyOrder_; }

protected:
    void OnLive() override;
    void OnUnlive() override;

private:
    friend class RenderWorld;
    RenderWorld* world_ = nullptr;
    int listIndex_ = -1;
    int sortingOrder_ = 0;
    int sortingLayer_ = 0;
    uint32_t hierarchyOrder_ = 0;
};

} // namespace tv
