// What the screen does to answer play: a burst in a block's own colour when it breaks, a short squash
// of a block and a flash of the head on each hit, a light camera shake on a lost part, the ready beat
// before play, the game-over pop-up's score, best score and progress, the chapter's colour in the
// letterbox bars, and the stage tune fading out on game over and clear. It watches the game from outside,
// so the game's own rules run unchanged with or without it.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

#include <functional>
#include <map>
#include <vector>

namespace tv {

class Camera;
class GameController;
class ParticleEmitter;
class SnakeMovement;
class SpriteRenderer;
class Text;
class AudioSource;

class PlayFeedback : public Behaviour {
public:
    // Seconds and sizes of the effects.
    static constexpr float kSquashTime = 0.14f;
    static constexpr float kSquashAmount = 0.14f;
    static constexpr float kFlashTime = 0.18f;
    static constexpr float kShakeTime = 0.22f;
    static constexpr float kShakeAmplitude = 0.09f; // world units
    static constexpr float kMusicFadeTime = 1.2f;
    static constexpr float kGoTime = 0.7f;
    static constexpr int kBursts = 8;

    PlayFeedback() = default;
    PlayFeedback(const PlayFeedback&) = default;

    Ref<GameController> controller;
    Ref<SnakeMovement> snake;
    Ref<Camera> camera;
    // The letterbox bars' colour for a chapter, applied to the camera every frame; none leaves it.
    std::function<Color(int)> barColourOfChapter;

    // The camera shake on a lost part, a player option stored in the preferences (on by default).
    static bool CameraShakeOn();
    static void SetCameraShake(bool on);

    // The colour scale of a chapter's blocks: full red at the largest life the chapter deals.
    static int RedLifeOfChapter(int chapter);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // For tests: effects now running.
    int squashing() const { return static_cast<int>(squashes_.size()); }
    float flash() const { return flashLeft_; }
    float shake() const { return shakeLeft_; }
    int burstsPlayed() const { return burstsPlayed_; }

private:
    struct Block {
        int life = 0;
        Color colour;
        Vector3 position{};
    };
    struct Squash {
        Ref<SpriteRenderer> renderer;
        Vector2 size{1.0f, 1.0f};
        float age = 0.0f;
    };
    void BuildEffects();
    void WatchBlocks();
    void WatchSnake();
    void WatchStates();
    void Burst(const Vector3& at, Color colour);
    void ShowGameOverScore();
    void FadeMusic(float dt);

    std::map<GameObject*, Block> blocks_;
    std::vector<Squash> squashes_;
    std::vector<Ref<ParticleEmitter>> bursts_;
    size_t nextBurst_ = 0;
    int burstsPlayed_ = 0;
    Ref<SpriteRenderer> flashSprite_;
    float flashLeft_ = 0.0f;
    float shakeLeft_ = 0.0f;
    size_t parts_ = 0;
    int lastState_ = -1;
    Ref<Text> readyText_;
    float goLeft_ = 0.0f;
    Ref<Text> overScore_;
    Ref<Text> overBest_;
    float musicLevel_ = 1.0f;
    bool musicFading_ = false;
    uint32_t shakeSeed_ = 0x9E3779B9u;
};

} // namespace tv
