// One body part's share of a jump: wait its turn, swell and rise, hold, shrink back down, and for
// the head, hold after landing and wait until it stands on no wall before the jump ends.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

class SnakeMovement;
class SpriteRenderer;

enum class JumpState {
    Delay01 = 0,
    Delay02 = 1,
    Delay03 = 2,
    UpSize = 3,
    DownSize = 4,
    CheckJumpState = 5,
    InitJumpState = 6,
};

class Jump : public Behaviour {
public:
    // Growth per tick in scale and in height, the top scale factor, and the holds in seconds.
    static constexpr float kStep = 0.01f;
    static constexpr float kTopFactor = 1.5f;
    static constexpr float kTopHold = 0.5f;
    static constexpr float kLandHold = 0.5f;

    Jump() = default;
    Jump(const Jump&) = default;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float upSizeTime = 0.0f;
    float downSizeTime = 0.0f;
    float checkJumpTime = 0.1f;
    float delayTime = 0.0f;
    int index = 0;
    bool IsPaused = false;
    Ref<SnakeMovement> SM;
    Ref<SpriteRenderer> spriteRenderer;
    JumpState jumpState = JumpState::Delay01;
    Vector2 originalSize{1.0f, 1.0f};
    Vector2 scale{};
    Vector2 pos{};

private:
    void SetScale(Vector2 s);
    void Rise(float dy);
    void SetCircle(bool enabled, bool trigger);
};

} // namespace tv
