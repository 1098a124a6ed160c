/*
 * Keeps the chapter background under the moving camera by lifting the current tile above the
 * others, and dresses the tiles and their decoration for a chapter. Start, Update, SetBGImage and
 * SetInitBGImagePos all go through Capture first, so positions and renderers are saved before a
 * tile is moved or repainted. MoveBgImageNo names the next tile to leap and walks round TrBGImage
 * in order, which relies on that list running from bottom to top. SetBGImage lays down the plain
 * look first, then ApplyDeco paints over it for the decorated chapters.
 */
#include "field/BGImageManager.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "services/RunState.h"
#include "snake/SnakeMovement.h"

#include <algorithm>

namespace tv {

namespace {
constexpr float kDesignAspect = 0.5625f;
} // namespace

void BGImageManager::Capture() {
    if (captured_) {
        return;
    }
    captured_ = true;
    DecoCount = 0;
    SaveBGImagePos.clear();
    SpriteRenderer.clear();
    for (const Ref<GameObject>& tile : TrBGImage) {
        GameObject* t = tile.Get();
        // A null tile still adds an entry to both lists, so index i means the same tile in
        // TrBGImage, SaveBGImagePos and SpriteRenderer.
        SaveBGImagePos.push_back(t ? t->transform().position().xy() : Vector2{});
        SpriteRenderer.emplace_back(t ? t->GetComponent<tv::SpriteRenderer>() : nullptr);
    }
    // Screens taller than 9:16 show a narrower world, so the background narrows with them.
    Camera* camera = cameraTr ? cameraTr->GetComponent<Camera>() : Camera::main();
    if (camera) {
        const float aspect = camera->aspect();
        if (aspect > 0.0f && aspect < kDesignAspect) {
            Vector3 scale = transform().localScale();
            // Subtracts the missing share of width: an aspect of 0.45 is 0.8 of the design aspect,
            // so 0.2 comes off and a scale of 1 becomes 0.8.
            scale.x -= 1.0f - aspect / kDesignAspect;
            transform().SetLocalScale(scale);
        }
    }
}

void BGImageManager::Start() {
    Capture();
    MoveBgImageNo = 0;
}

void BGImageManager::Update() {
    if (RunState::Of(*this).gameState != GameState::GAME || !cameraTr) {
        return;
    }
    Capture();
    if (TrBGImage.empty()) {
        return;
    }
    MoveBgImageNo = std::clamp(MoveBgImageNo, 0, static_cast<int>(TrBGImage.size()) - 1);
    GameObject* tile = TrBGImage[static_cast<size_t>(MoveBgImageNo)].Get();
    SnakeMovement* snake = SM.Get();
    if (!tile || !snake || snake->BodyParts.empty()) {
        return;
    }
    const Vector2 cam = cameraTr->transform().position().xy();
    const Vector3 at = tile->transform().position();
    // One tile at most leaps per frame. With the camera at y 15 and the tile at y 0, the distance
    // reaches 15 and the tile goes to y 30.
    if (Vector2::Distance(at.xy(), cam) >= kLeapDistance) {
        tile->transform().SetPosition({at.x, at.y + kLeapHeight, at.z});
        MoveBgImageNo = (MoveBgImageNo + 1) % static_cast<int>(TrBGImage.size());
    }
}

const std::string* BGImageManager::Picture(const std::vector<std::string>& list, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        Log::Error("BGImageManager: no picture " + std::to_string(index) + "!!");
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

void BGImageManager::SetBGImage(int spriteNo) {
    Capture();
    for (const Ref<tv::SpriteRenderer>& deco : SpriteDecoRenderer) {
        if (tv::SpriteRenderer* r = deco.Get()) {
            r->SetEnabled(false);
        }
    }
    // The clamp applies to the plain picture alone; the switch below tests the number as it was
    // passed.
    const std::string* plain = Picture(SpriteBG, std::clamp(spriteNo, 0, 19));
    for (const Ref<tv::SpriteRenderer>& tile : SpriteRenderer) {
        if (tv::SpriteRenderer* r = tile.Get()) {
            if (plain) {
                r->sprite = *plain;
            }
            r->SetEnabled(true);
            r->color = ColorOrigin;
        }
    }
    switch (spriteNo) {
    case 10:
        ApplyDeco(0, 0, 1, 2, true);
        break;
    case 14:
        ApplyDeco(3, 1, 4, 5, true);
        break;
    case 18:
        ApplyDeco(3, 2, 4, -1, false);
        break;
    default:
        break;
    }
}

// The picture arguments index SpriteDecoBG, and tint must be 0 to 2 because it indexes the colour
// arrays unchecked. A decoSprite of -1 leaves the "Deco" pictures unchanged.
void BGImageManager::ApplyDeco(int tileSprite, int tint, int wallSprite, int decoSprite, bool showDeco) {
    const std::string* tilePicture = Picture(SpriteDecoBG, tileSprite);
    for (const Ref<tv::SpriteRenderer>& tile : SpriteRenderer) {
        if (tv::SpriteRenderer* r = tile.Get()) {
            if (tilePicture) {
                r->sprite = *tilePicture;
            }
            r->color = ColorDecoBG[static_cast<size_t>(tint)];
        }
    }
    for (const Ref<tv::SpriteRenderer>& deco : SpriteDecoRenderer) {
        tv::SpriteRenderer* r = deco.Get();
        if (!r) {
            continue;
        }
        const std::string& name = r->gameObject()->name();
        if (name == "Wall") {
            if (const std::string* p = Picture(SpriteDecoBG, wallSprite)) {
                r->sprite = *p;
            }
            r->color = ColorDecoWall[static_cast<size_t>(tint)];
        } else if (name == "Deco" && decoSprite >= 0) {
            if (const std::string* p = Picture(SpriteDecoBG, decoSprite)) {
                r->sprite = *p;
            }
        }
        // SetBGImage has switched all decoration off, so whatever is skipped here stays hidden.
        if (showDeco || name != "Deco") {
            r->SetEnabled(true);
        }
    }
}

void BGImageManager::SetInitBGImagePos() {
    Capture();
    for (size_t i = 0; i < TrBGImage.size() && i < SaveBGImagePos.size(); ++i) {
        if (GameObject* tile = TrBGImage[i].Get()) {
            const Vector3 at = tile->transform().position();
            tile->transform().SetPosition({SaveBGImagePos[i].x, SaveBGImagePos[i].y, at.z});
        }
    }
    MoveBgImageNo = 0;
}

} // namespace tv
