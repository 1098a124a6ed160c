/*
 * Fits a top-level canvas to the screen by setting its object's size, scale and position, so
 * children can be laid out in reference units. OnLive registers the canvas with the UI system and
 * forces a first fit. Later Refresh calls do work only when the screen size, reference resolution
 * or match value has changed.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <cmath>

namespace tv {

Canvas::Canvas(const Canvas& other)
    : Component(other), referenceResolution(other.referenceResolution),
      matchWidthOrHeight(other.matchWidthOrHeight), sortingOrder_(other.sortingOrder_) {}

float Canvas::scaleFactor() const {
    auto w = static_cast<float>(Screen::width());
    auto h = static_cast<float>(Screen::height());
    // A zero or negative reference size would break the division and the logarithm below, so the
    // default is used instead.
    float refW = referenceResolution.x > 0.0f ? referenceResolution.x : 1080.0f;
    float refH = referenceResolution.y > 0.0f ? referenceResolution.y : 1920.0f;
    float match = Mathf::Clamp01(matchWidthOrHeight);
    // At 1080 x 2340 with the default reference, the width ratio is 1 and the height ratio
    // 1.21875. Match 1 gives 1.21875, match 0 gives 1, and 0.5 gives their geometric mean, about
    // 1.10.
    float logScale = Mathf::LerpUnclamped(std::log2(w / refW), std::log2(h / refH), match);
    return std::exp2(logScale);
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

Canvas* Canvas::RootOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) {
            // The walk goes on after a match, so the topmost canvas wins over nested ones.
            found = c;
        }
    }
    return found;
}

void Canvas::Refresh() {
    if (!gameObject() || !isRootCanvas()) {
        return;
    }
    int w = Screen::width();
    int h = Screen::height();
    if (w == fittedWidth_ && h == fittedHeight_ && matchWidthOrHeight == fittedMatch_ &&
        referenceResolution == fittedReference_) {
        return;
    }
    fittedWidth_ = w;
    fittedHeight_ = h;
    fittedMatch_ = matchWidthOrHeight;
    fittedReference_ = referenceResolution;
    float s = scaleFactor();
    RectTransform* rt = RectTransform::Ensure(*gameObject());
    rt->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->SetPivot({0.5f, 0.5f});
    // Dividing by the scale makes the scaled rectangle cover the screen exactly: 2340 / 1.21875 is
    // 1920 units.
    rt->SetSizeDelta({static_cast<float>(w) / s, static_cast<float>(h) / s});
    transform().SetRotation(Quaternion::Identity());
    transform().SetLocalScale({s, s, 1.0f});
    Vector3 p = transform().position();
    transform().SetPosition({static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, p.z});
}

void Canvas::OnLive() {
    RectTransform::Ensure(*gameObject());
    gameObject()->scene().GetSystem<UISystem>().AddCanvas(this);
    // No real screen has this width, so Refresh cannot take its early exit.
    fittedWidth_ = -1;
    Refresh();
}

void Canvas::OnUnlive() {
    if (system_) {
        system_->RemoveCanvas(this);
    }
}

} // namespace tv
