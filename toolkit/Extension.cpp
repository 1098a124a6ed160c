/*
 * Small helpers for game objects, images, buttons and grids that keep null, empty and range checks
 * out of the calling code. They hold no state of their own. SetSprite works through Show and Hide,
 * which end in SetActive, while coordinate and clipboard calls are handed on to other classes.
 */
#include "toolkit/Extension.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "toolkit/Tween.h"
#include "toolkit/Util.h"

namespace tv {

void Extension::SetActive(GameObject* obj, bool isActive) {
    if (obj && obj->activeSelf() != isActive) {
        obj->SetActive(isActive);
    }
}

bool Extension::GetActive(const GameObject* obj) {
    if (!obj) {
        Log::Error("Extension.GetActive: null object!!");
        return false;
    }
    return obj->activeSelf();
}

void Extension::SetSprite(Image* image, std::string_view sprite) {
    if (!image) {
        return;
    }
    // An empty name hides the image but leaves its old sprite value in place.
    if (sprite.empty()) {
        Hide(image);
        return;
    }
    Show(image);
    image->sprite = std::string(sprite);
}

void Extension::AddEvent(Button* button, std::function<void()> action) {
    if (!button || !action) {
        return;
    }
    button->onClick.AddListener(std::move(action));
}

void Extension::SetAlpha(GameObject* obj, float alpha) {
    if (!obj) {
        return;
    }
    // Only direct children are visited, not the object itself or deeper levels.
    for (Transform* child : obj->transform().children()) {
        Color c = Tween::ColorOf(*child->gameObject());
        c.a = alpha;
        Tween::SetColorOf(*child->gameObject(), c);
    }
}

void Extension::DestroyChildAll(GameObject* obj) {
    if (!obj) {
        return;
    }
    for (Transform* child : obj->transform().children()) {
        obj->scene().Destroy(child->gameObject());
    }
}

bool Extension::CopyToClipboard(std::string_view text) {
    return Services::clipboard().SetText(text);
}

Vector3 Extension::TranslateTo(const Camera& cam, const Camera& to, Vector3 pos) {
    return Util::ChangeCoodinate(cam, to, pos);
}

// The width is taken from the first row: with rows of 4, index 6 gives row 1, column 2. The column
// is also checked against its own row, so a shorter row ends in the logged 0 instead of a read
// past its end.
int32_t Extension::GetIndexValue(const std::vector<std::vector<int32_t>>& grid, int index) {
    if (index >= 0 && !grid.empty()) {
        const size_t width = grid.front().size();
        if (width > 0) {
            const auto row = static_cast<size_t>(index) / width;
            const auto col = static_cast<size_t>(index) % width;
            if (row < grid.size() && col < grid[row].size()) {
                return grid[row][col];
            }
        }
    }
    Log::Error("Extension.GetIndexValue: index " + std::to_string(index) + " is outside the grid!!");
    return 0;
}

} // namespace tv
