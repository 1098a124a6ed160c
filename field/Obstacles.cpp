/*
 * Moves the rolling rock and the side-to-side obstacles, and switches the lava effects of wall
 * segments. A rock falls each frame unless a contact holds it, and a timed call lets it go again.
 * The movers draw a direction and speed in Start, then Update runs them between two limits;
 * reaching a limit or touching a wall goes through Turn, which sets the direction and a pause.
 * Wall finds its effect children in Awake, which must come before SetEffectSprite can light one.
 */
#include "field/Obstacles.h"

#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "services/SoundManager.h"
#include "snake/SnakeMovement.h"

#include <string_view>

namespace tv {

namespace {

// Obstacles are children of the spawner, which knows the snake.
SnakeMovement* SpawnerSnake(const Transform& self) {
    // The search begins at the parent and stops at the nearest ancestor with a BlocksManager, even
    // if its snake is null.
    for (const Transform* t = self.parent(); t; t = t->parent()) {
        if (auto* spawner = t->gameObject()->GetComponent<BlocksManager>()) {
            return spawner->SM.Get();
        }
    }
    return nullptr;
}

} // namespace

// ---- rock ----

Rock::Rock() {
    // The delayed release is looked up by this string, so it must match the one used in
    // SetCollisionOn.
    RegisterInvokable("SetCollisionOff", &Rock::SetCollisionOff);
}

void Rock::OnEnable() {
    isCollision = false;
    if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) {
        box->SetEnabled(true);
    }
}

void Rock::Start() {
    SM = SpawnerSnake(transform());
}

void Rock::Update() {
    // A hold stops only the fall; the rumble check below still runs.
    if (!isCollision) {
        const Vector3 p = transform().position();
        transform().SetPosition({p.x, p.y - kRollSpeed * Time::smoothDeltaTime(), p.z});
    }
    if (isPlaySound) {
        return;
    }
    const SnakeMovement* snake = SM.Get();
    if (!snake || snake->BodyParts.empty() || !snake->head()) {
        return;
    }
    distance = Vector2::Distance(transform().position().xy(), snake->head()->transform().position().xy());
    if (distance <= kRumbleDistance) {
        PlaySound();
        isPlaySound = true;
    }
}

void Rock::SetCollisionOn() {
    isCollision = true;
    // Dropping the pending release restarts the delay. With calls at 0 and 0.06 s the rock is
    // freed at 0.16 s; without this line the first call would free it at 0.1 s.
    CancelInvoke("SetCollisionOff");
    Invoke("SetCollisionOff", kReleaseDelay);
}

void Rock::SetCollisionOff() {
    isCollision = false;
}

void Rock::PlaySound() {
    // With no SoundManager nothing is heard, yet Update still marks the rumble as played.
    if (SoundManager* sound = SoundManager::Instance) {
        sound->Play("Stone roll", "MainGame");
    }
}

// ---- side-to-side movers ----

void SideMover::Start() {
    if (Random::Range(0, 2) == 0) {
        isRight = false;
    }
    for (int i = 0; i < transform().childCount(); ++i) {
        GameObject* child = transform().GetChild(i)->gameObject();
        if (child->GetComponent<AutoDestroyBar>()) {
            Destroy(child);
        }
    }
    autoDestroy = gameObject()->GetComponent<AutoDestroy>();
    // An aspect of 1 leaves the default reach of 2.0, while 0.5 adds 0.5 * -1.5 = -0.75 and gives
    // 1.25. The change is added to the field, so running Start again would apply it twice.
    distance += (1.0f - currentAspect) * -1.5f;
    speed = Random::Range(moveObjMinSpeed, moveObjMaxSpeed);
}

void SideMover::Update() {
    // A paused block freezes the turn pause as well as the movement, because the timer is not
    // reached.
    if (const AutoDestroy* block = autoDestroy.Get(); block && block->isPasued) {
        return;
    }
    rndTime -= Time::deltaTime();
    if (rndTime > 0.0f) {
        return;
    }
    const float step = speed * Time::smoothDeltaTime();
    Vector3 p = transform().localPosition();
    p.x += isRight ? step : -step;
    transform().SetLocalPosition(p);
    const float x = p.x;
    // The limit counts only in the direction of travel. A mover that turns at x = 2.03 with a
    // reach of 2 is still past the limit on its next step, and testing x alone would turn and
    // pause it again.
    if (isRight && x > distance) {
        Turn(false);
    } else if (!isRight && x < -distance) {
        Turn(true);
    }
}

void SideMover::Turn(bool right) {
    isRight = right;
    rndTime = Random::Range(0.0f, kMaxPause);
}

int SideMover::WallSide(const GameObject* other) const {
    if (!other || !other->CompareTag("Wall")) {
        return 0;
    }
    // Compares world positions; a wall at exactly the same x counts as being on the left.
    return other->transform().position().x - transform().position().x > 0.0f ? 1 : -1;
}

void MoveObj::OnEnable() {
    if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) {
        box->SetEnabled(true);
    }
}

void MoveObj::SetMove(bool right) {
    Turn(right);
}

void MoveObj::AwayFromWall(const GameObject* other) {
    if (const int side = WallSide(other); side != 0) {
        // A wall on the left (-1) sends the block right, and one on the right sends it left, so
        // repeated contact with the same wall keeps the direction and only draws a new pause.
        SetMove(side < 0);
    }
}

void MoveObj::OnTriggerEnter2D(Collider2D* other) {
    AwayFromWall(other ? other->gameObject() : nullptr);
}

void MoveObj::OnCollisionEnter2D(const Collision2D& collision) {
    AwayFromWall(collision.gameObject);
}

void Barrier::SetMove() {
    // The wall's side is not used here, so two wall contacts in a row bring back the first
    // direction.
    Turn(!isRight);
}

void Barrier::OnTriggerEnter2D(Collider2D* other) {
    if (WallSide(other ? other->gameObject() : nullptr) != 0) {
        SetMove();
    }
}

void Barrier::OnCollisionEnter2D(const Collision2D& collision) {
    if (WallSide(collision.gameObject) != 0) {
        SetMove();
    }
}

// ---- wall segment ----

void Wall::Awake() {
    spriteRenderer = gameObject()->GetComponent<SpriteRenderer>();
    // The effects are the segment's own children, found again in every copy of the template.
    constexpr std::array<std::string_view, 3> names{"LavaBottom", "LavaMiddle", "LavaTop"};
    // Slot i must keep the order of kLavaSprites, since SetEffectSprite uses one index for both; a
    // child that is not found leaves its slot unchanged.
    for (size_t i = 0; i < names.size(); ++i) {
        if (Transform* effect = transform().Find(names[i])) {
            trEffect[i] = effect->gameObject();
        }
    }
}

void Wall::OffEffectSpirte() {
    for (const Ref<GameObject>& effect : trEffect) {
        if (GameObject* o = effect.Get()) {
            o->SetActive(false);
        }
    }
}

void Wall::SetEffectSprite() {
    // Clearing first means a segment that changed sprite does not keep its old effect, and one
    // without a lava sprite ends with none lit.
    OffEffectSpirte();
    const SpriteRenderer* renderer = spriteRenderer.Get();
    if (!renderer) {
        return;
    }
    for (size_t i = 0; i < kLavaSprites.size(); ++i) {
        if (renderer->sprite == kLavaSprites[i]) {
            if (GameObject* o = trEffect[i].Get()) {
                o->SetActive(true);
            }
            return;
        }
    }
}

} // namespace tv
