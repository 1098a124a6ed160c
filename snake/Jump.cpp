/*
 * Runs the jump of one body part as a state machine stepped by Update: wait, grow and rise, hold,
 * shrink and sink, then switch itself off. Enabling the component starts a jump and OnDisable
 * tidies up after it. The part with index 0 passes through two extra landing states and clears the
 * jump flags on the shared SnakeMovement, while other parts skip these.
 */
#include "snake/Jump.h"

#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "snake/SnakeMovement.h"

namespace tv {

void Jump::Awake() {
    const Vector3 s = transform().localScale();
    originalSize = {s.x, s.y};
    spriteRenderer = gameObject()->GetComponent<SpriteRenderer>();
}

// delayTime is not set here, so the first wait lasts for whatever value it already holds. As a
// trigger, the circle no longer collides solidly during the jump.
void Jump::OnEnable() {
    if (!SM.Get()) {
        SM = SnakeMovement::Instance();
    }
    jumpState = JumpState::Delay01;
    if (auto* circle = gameObject()->GetComponent<CircleCollider2D>()) {
        circle->SetIsTrigger(true);
    }
}

void Jump::SetScale(Vector2 s) {
    scale = s;
    const Vector3 now = transform().localScale();
    transform().SetLocalScale({s.x, s.y, now.z});
}

void Jump::Rise(float dy) {
    const Vector3 p = transform().position();
    pos = {p.x, p.y + dy};
    transform().SetPosition({pos.x, pos.y, p.z});
}

void Jump::SetCircle(bool enabled, bool trigger) {
    if (auto* circle = gameObject()->GetComponent<CircleCollider2D>()) {
        circle->SetEnabled(enabled);
        circle->SetIsTrigger(trigger);
    }
}

void Jump::Update() {
    // Neither the state nor the timer changes during a pause, so the jump resumes where it
    // stopped.
    if (IsPaused) {
        return;
    }
    const float dt = Time::deltaTime();
    const Vector3 s3 = transform().localScale();
    const Vector2 s{s3.x, s3.y};
    switch (jumpState) {
    case JumpState::Delay01:
        delayTime -= dt;
        if (delayTime <= 0.0f) {
            jumpState = JumpState::UpSize;
            delayTime = 0.0f;
        }
        break;
    case JumpState::UpSize:
        delayTime += dt;
        // At most one step is made per frame, and the timer restarts from zero after it, so a long
        // frame does not cause several steps.
        if (delayTime >= upSizeTime) {
            SetScale({s.x + kStep, s.y + kStep});
            Rise(kStep);
            if (scale.x >= kTopFactor * originalSize.x) {
                // The last step can overshoot, so the size is set to the exact top before the
                // hold.
                SetScale(originalSize * kTopFactor);
                jumpState = JumpState::Delay02;
                delayTime = kTopHold;
            } else {
                delayTime = 0.0f;
            }
        }
        break;
    case JumpState::Delay02:
        delayTime -= dt;
        if (delayTime <= 0.0f) {
            jumpState = JumpState::DownSize;
            delayTime = 0.0f;
        }
        break;
    case JumpState::DownSize:
        delayTime += dt;
        if (delayTime >= downSizeTime) {
            SetScale({s.x - kStep, s.y - kStep});
            Rise(-kStep);
            if (originalSize.x >= scale.x) {
                SetScale(originalSize);
                // Only index 0 waits on the ground and checks for walls. Other parts get a zero
                // timer and switch off at their next update.
                if (index == 0) {
                    jumpState = JumpState::Delay03;
                    delayTime = kLandHold;
                    SetCircle(true, true);
                } else {
                    jumpState = JumpState::InitJumpState;
                    delayTime = 0.0f;
                }
            } else {
                delayTime = 0.0f;
            }
        }
        break;
    case JumpState::Delay03:
        delayTime -= dt;
        if (delayTime <= 0.0f) {
            if (SnakeMovement* snake = SM.Get()) {
                // IsJump drops before the wall check, so from here on a wall counts for the head
                // only if LandWall is already set.
                snake->IsJump = false;
            }
            jumpState = JumpState::CheckJumpState;
            delayTime = 0.0f;
        }
        break;
    case JumpState::CheckJumpState:
        delayTime += dt;
        if (delayTime >= checkJumpTime) {
            const SnakeMovement* snake = SM.Get();
            delayTime = 0.0f;
            // While the snake is on a wall, the state stays and the check repeats after another
            // checkJumpTime. The circle turns solid only once HitBoxBehavior has cleared LandWall;
            // doing so earlier would make the head collide with the wall it is on.
            if (!snake || !snake->LandWall) {
                SetCircle(true, false);
                jumpState = JumpState::InitJumpState;
            }
        }
        break;
    case JumpState::InitJumpState:
        delayTime -= dt;
        if (delayTime <= 0.0f) {
            SetEnabled(false);
        }
        break;
    }
}

void Jump::OnDisable() {
    SnakeMovement* snake = SM.Get();
    // The shared flags belong to the whole snake, so a follower that finishes must not clear them.
    if (index == 0 && snake) {
        snake->IsJump = false;
        snake->CoIsSetJump = false;
        snake->LandWall = false;
        if (Transform* label = transform().Find("Parts Amount Text")) {
            const float k = SnakeMovement::kLabelScale;
            label->SetLocalScale({k, k, k});
        }
        const GameObject* prefab = snake->BodyPrefab.Get();
        const auto* templateRenderer = prefab ? prefab->GetComponent<SpriteRenderer>() : nullptr;
        const int baseOrder = templateRenderer ? templateRenderer->sortingOrder() : 0;
        for (size_t i = 0; i < snake->BodyParts.size(); ++i) {
            if (auto* renderer = snake->BodyParts[i]->GetComponent<SpriteRenderer>()) {
                // Orders run upward from the prefab's: with a base of 10, the first three parts
                // get 10, 11 and 12.
                renderer->SetSortingOrder(baseOrder + static_cast<int>(i));
            }
        }
    }
    // This runs for followers too, whose circles would otherwise stay triggers, since their path
    // through Update skips SetCircle.
    if (auto* circle = gameObject()->GetComponent<CircleCollider2D>()) {
        circle->SetIsTrigger(false);
    }
    // A part going back to the pool must not resume this jump when it is handed out again.
    if (!gameObject()->activeInHierarchy()) {
        SetEnabled(false);
    }
}

} // namespace tv
