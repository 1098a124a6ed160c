// The snake: a list of pooled body parts, head first, that climbs, follows the finger and grows.
#pragma once

#include "field/GameObjectPool.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

#include <string>
#include <vector>

namespace tv {

class GameController;
class TextLabel;
class ParticleEmitter;

// One head skin's animation: the head type it belongs to and its frames (at least four).
struct UserAni {
    int index = 0;
    std::vector<std::string> sprite;
};

class SnakeMovement : public Behaviour {
public:
    static constexpr float kPartSpacing = 0.2f;
    static constexpr float kSideMargin = 0.27f;
    static constexpr float kLabelScale = 1.0f / 30.0f;

    SnakeMovement();
    SnakeMovement(const SnakeMovement&) = default;
    ~SnakeMovement() override;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Takes the stage's speed from the stage table and ends a running booster.
    void GameStag();
    // Appends one part; the first after SpawnBodyParts becomes the head.
    void AddBodyPart();
    // Builds a fresh snake of initialAmount parts 0.1 s from now, spread out 0.2 s from now; parts
    // still queued by an earlier call are dropped.
    void SpawnBodyParts();
    // Returns every part to the pool and builds a fresh snake.
    void ResetBodyParts();
    // Returns every part to the pool and empties the list; the parts label stays with the snake.
    void ParkBodyParts();
    // Moves each part i >= 1 down by a further 0.2 * i.
    void SetInitSnakePos();
    void OnCollider2D();
    void OnCircleCollider2D();
    void OffCircleCollider2D();
    void SetHeadSprite();
    void SetHeadEffect();
    // Walks the head to the finish point after the goal.
    void FinishMove01();
    // The exit move of the clear sequence, run at every physics step.
    void FinishMove02();

    // Booster: more speed for reviveTime after the last pick-up.
    void OnBooster();
    void OffBooster();
    // God mode: more speed and passing through obstacles until the first countdown ends.
    void SetSpeed();
    // Turns god mode off once time seconds of physics steps have run, the item shop's hold aside.
    Coroutine CoOffIsPowerUpSpeed(float time);
    void SetOffIsPowerUpSpeed();
    void OffIsPowerUpSpeed();
    // Shoots one fire ball straight up from the head.
    void SetFireBall();
    void PlayFireRunSound();
    // Starts a jump over the course unless one runs, god mode is on or there is no snake.
    void SetJump();
    // The snake's side of a revive: a fresh body, then play under a shield.
    void ReviveBodyParts();
    void SetReviveMode();
    // True while the in-game item shop is open or holds after a purchase; power-up clocks stand still.
    static bool ItemShopHold();

    GameObject* head() const { return BodyParts.empty() ? nullptr : BodyParts.front(); }
    // Half-width of the main camera's view in world units.
    static float ViewHalfWidth();

    Ref<GameController> GC;
    std::vector<GameObject*> BodyParts;
    int initialAmount = 0;
    float speed = 1.0f;
    float saveSpeed = 0.0f;
    float rotationSpeed = 50.0f;
    float LerpTimeX = 0.0f;
    float LerpTimeY = 0.0f;
    float powerUpSpeed = 2.0f;
    float reviveTime = 2.0f;
    int reviveLimitCount = 2;
    int fps = 8;
    Ref<GameObject> BodyPrefab;
    Ref<GameObject> FireBallPrefab;
    std::vector<UserAni> SpriteUser;
    std::vector<std::string> SpriteTail;
    Ref<TextLabel> PartsAmountTextMesh;
    Ref<ParticleEmitter> SnakeParticle;
    bool firstPart = false;
    bool finishEffect = false;
    bool isFinish01 = false;
    Vector2 mousePreviousPos{};
    Vector2 mouseCurrentPos{};
    Transform* curBodyPart = nullptr;
    Transform* prevBodyPart = nullptr;
    GameObjectPool snakePool;
    bool IsUserAni = false;
    bool isPowerUpSpeed = false;
    bool IsBooster = false;
    bool isCollision = false;
    bool IsJump = false;
    bool LandWall = false;
    bool CoIsSetJump = false;
    // Fire balls shot and still flying.
    std::vector<Ref<GameObject>> FireBalls;

    // A ball climbs this fast and goes once it is this far from where it left.
    static constexpr float kFireBallSpeed = 7.0f;
    static constexpr float kFireBallRange = 20.0f;

private:
    Coroutine CoFireBall(Ref<GameObject> ball);
    Coroutine CoJumpWatch();
    void Move();
    Coroutine CoUserAni();
    void SetCheckBoxEnabled(GameObject* part, bool enabled);
    void SetCircleEnabled(GameObject* part, bool enabled);
    int ChapterIndex() const;
};

} // namespace tv
