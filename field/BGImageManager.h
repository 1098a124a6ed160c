// The course background: three tiles that leapfrog upward behind the camera, dressed in the
// chapter's theme, with decorated themes for chapters 10, 14 and 18.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/render/SpriteRenderer.h"

#include <array>
#include <string>
#include <vector>

namespace tv {

class SnakeMovement;

class BGImageManager : public Behaviour {
public:
    // A tile this far from the camera or more is moved on top of the other two.
    static constexpr float kLeapDistance = 15.0f;
    // How far a tile moves: the height of the three tiles stacked.
    static constexpr float kLeapHeight = 30.0f;

    Ref<GameObject> cameraTr;
    Ref<SnakeMovement> SM;
    // One background picture per chapter, 20 entries.
    std::vector<std::string> SpriteBG;
    // Decorated-theme pictures: 0 tile, 1 wall, 2 decoration of theme 10; 3 tile, 4 wall and
    // 5 decoration of themes 14 and 18.
    std::vector<std::string> SpriteDecoBG;
    // The three background tiles, bottom to top.
    std::vector<Ref<GameObject>> TrBGImage;
    // The tiles' renderers, taken from TrBGImage when the manager first runs.
    std::vector<Ref<tv::SpriteRenderer>> SpriteRenderer;
    // Extra decoration; renderers on objects named "Wall" and "Deco" take the decorated themes' pictures.
    std::vector<Ref<tv::SpriteRenderer>> SpriteDecoRenderer;
    Color ColorOrigin = Color::White();
    std::array<Color, 3> ColorDecoBG{Color::White(), Color::White(), Color::White()};
    std::array<Color, 3> ColorDecoWall{Color::White(), Color::White(), Color::White()};
    std::vector<Vector2> SaveBGImagePos;
    std::vector<Vector2> SaveDecoBGImagePos; // kept for the scene; nothing reads it
    int MoveBgImageNo = 0;
    int DecoCount = 0;

    BGImageManager() = default;
    BGImageManager(const BGImageManager&) = default;

    void Start() override;
    void Update() override;

    // Applies the theme of chapter spriteNo: the chapter's picture on every tile, or a decorated
    // theme for chapters 10, 14 and 18.
    void SetBGImage(int spriteNo);
    // Puts every tile back at its starting position; the next tile to move is the bottom one.
    void SetInitBGImagePos();

private:
    // Saves the tiles' positions, takes their renderers and narrows the background for tall screens.
    // Runs once, on the first call that needs it, so the scene builder can set the fields first.
    void Capture();
    void ApplyDeco(int tileSprite, int tint, int wallSprite, int decoSprite, bool showDeco);
    const std::string* Picture(const std::vector<std::string>& list, int index) const;

    bool captured_ = false;
};

} // namespace tv
