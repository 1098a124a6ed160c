// The scene's list of live renderers and cameras, kept so a backend never searches the scene.
#pragma once

#include "platform/core/Scene.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tv {

class Renderer;
class Camera;

// Renderers and cameras join when they become enabled on an active object and leave when they stop.
// The sorted list is rebuilt only after a renderer joins, leaves or changes its order, so reading it
// every frame costs nothing in steady play.
class RenderWorld : public SceneSystem {
public:
    explicit RenderWorld(Scene& scene) : scene_(scene) {}
    ~RenderWorld() override;

    // Live renderers in draw order: sortingLayer, sortingOrder, then hierarchy order.
    const std::vector<Renderer*>& SortedRenderers();
    size_t rendererCount() const { return renderers_.size(); }
    // Live cameras in the order they became live.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // The first live camera tagged "MainCamera", or else the first live camera; none without cameras.
    Camera* mainCamera() const;
    // Forces a re-sort, for callers that reorder the hierarchy under live renderers.
    void MarkOrderDirty() { dirty_ = true; }

private:
    friend class Renderer;
    friend class Camera;
    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void Sort();

    Scene& scene_;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> sorted_;
    std::vector<Camera*> cameras_;
    std::vector<std::pair<const GameObject*, uint32_t>> order_;
    std::vector<const Transform*> stack_;
    bool dirty_ = false;
};

} // namespace tv
