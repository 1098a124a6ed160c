#include "snake/HitBoxBehavior.h"

#include "field/AutoDestroy.h"
#include "field/FoodBehavior.h"
#include "field/Obstacles.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "platform/ui/CanvasGroup.h"
#include "services/SoundManager.h"
#include "snake/SnakeMovement.h"

#include <algorithm>

namespace tv {

namespace {

void PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->Play(name, "MainGame");
    }
}

// The power-up operations of the snake, called once the snake offers them.
template <class Snake>
void StartGodMode(Snake& snake) {
    if constexpr (requires(Snake & s) {
                      s.SetSpeed();
                      s.CoOffIsPowerUpSpeed(s.reviveTime);
                  }) {
        snake.SetSpeed();
        snake.StartCoroutine(snake.CoOffIsPowerUpSpeed(snake.reviveTime));
    } else {
        Log::Info("HitBoxBehavior: god mode pick-up taken; the snake has no god mode yet");
    }
}

template <class Snake>
void StartBooster(Snake& snake) {
    if constexpr (requires(Snake & s) { s.OnBooster(); }) {
        snake.OnBooster();
    } else {
        Log::Info("HitBoxBehavior: booster taken; the snake has no booster yet");
    }
}

template <class Snake>
void StartFireBall(Snake& snake) {
    if constexpr (requires(Snake & s) { s.SetFireBall(); }) {
        snake.SetFireBall();
    } else {
        Log::Info("HitBoxBehavior: fire taken; the snake has no fire balls yet");
    }
}

// Clears the course beyond the goal once the game flow offers it; the spawners stop either way.
template <class Controller>
void ClearBeyondGoal(Controller& gc) {
    if constexpr (requires(Controller & c) { c.DeleteToAllObj(); }) {
        gc.DeleteToAllObj();
    } else {
        (void)gc;
    }
}

} // namespace

HitBoxBehavior::HitBoxBehavior() {
    RegisterInvokable("OffIsCollision", &HitBoxBehavior::OffIsCollision);
    RegisterInvokable("CheckLandWall", &HitBoxBehavior::CheckLandWall);
}

void HitBoxBehavior::Start() {
    SM = gameObject()->GetComponentInParent<SnakeMovement>();
    WallList.clear();
}

bool HitBoxBehavior::IsHead() const {
    const SnakeMovement* snake = SM.Get();
    return snake && !snake->BodyParts.empty() && snake->BodyParts.front() == gameObject();
}

void HitBoxBehavior::OffIsCollision() {
    if (SnakeMovement* snake = SM.Get()) {
        snake->isCollision = false;
    }
}

void HitBoxBehavior::CheckLandWall() {
    std::erase_if(WallList, [](const Ref<GameObject>& w) { return !w.Get(); });
    if (WallList.empty()) {
        if (SnakeMovement* snake = SM.Get()) {
            snake->LandWall = false;
        }
    }
}

void HitBoxBehavior::OnCollisionEnter2D(const Collision2D& collision) {
    SetToCollision(collision);
}

void HitBoxBehavior::OnCollisionStay2D(const Collision2D& collision) {
    SetToCollision(collision);
}

void HitBoxBehavior::SetToCollision(const Collision2D& collision) {
    SnakeMovement* snake = SM.Get();
    GameObject* other = collision.gameObject;
    if (!snake || !other) {
        return;
    }
    if (snake->isPowerUpSpeed && !other->CompareTag("DeleteObj") && !other->CompareTag("Wall")) {
        if (auto* box = other->GetComponent<BoxCollider2D>()) {
            box->SetEnabled(false);
        }
        return;
    }
    if (snake->isCollision) {
        return;
    }
    snake->isCollision = true;
    Invoke("OffIsCollision", snake->IsBooster ? 0.05f : 0.1f);
    if (snake->BodyParts.empty()) {
        return;
    }
    if (IsHead()) {
        const Vector2 point =
            collision.contactCount > 0 ? collision.GetContact(0).point : transform().position().xy();
        if (other->CompareTag("Box") || other->CompareTag("SimpleBox")) {
            GameController::SCORE = GameController::SCORE + 1;
            int lifeAfter = -1;
            if (auto* block = other->GetComponent<AutoDestroy>()) {
                block->life -= 1;
                block->UpdateText();
                block->SetBoxColor();
                lifeAfter = block->life;
            }
            LoseHead(point, "damage", other->tag(), lifeAfter, false);
        } else if (other->CompareTag("Barrier") || other->CompareTag("Wall")) {
            if (!snake->isPowerUpSpeed) {
                SetDamageWithBarrierAndWall(collision);
            }
        } else if (other->CompareTag("Rock")) {
            if (auto* rock = other->GetComponent<Rock>()) {
                rock->SetCollisionOn();
            }
            LoseHead(point, "blocking", other->tag(), -1, true);
        }
    }
    if (GameObject* head = snake->head()) {
        const GameObject* prefab = snake->BodyPrefab.Get();
        const auto* templateRenderer = prefab ? prefab->GetComponent<SpriteRenderer>() : nullptr;
        if (auto* renderer = head->GetComponent<SpriteRenderer>(); renderer && templateRenderer) {
            renderer->SetSortingOrder(templateRenderer->sortingOrder());
        }
        if (Transform* check = head->transform().Find("CheckBox")) {
            if (auto* box = check->gameObject()->GetComponent<BoxCollider2D>()) {
                box->SetEnabled(true);
            }
        }
    }
}

void HitBoxBehavior::SetDamageWithBarrierAndWall(const Collision2D& collision) {
    const Vector2 point =
        collision.contactCount > 0 ? collision.GetContact(0).point : transform().position().xy();
    LoseHead(point, "blocking", collision.gameObject ? collision.gameObject->tag() : std::string{}, -1,
             false);
}

void HitBoxBehavior::LoseHead(Vector2 point, const char* sound, const std::string& tag, int life,
                              bool labelScale) {
    SnakeMovement* snake = SM.Get();
    if (!snake || snake->BodyParts.empty()) {
        return;
    }
    GameObject* oldHead = snake->BodyParts.front();
    if (TextLabel* label = snake->PartsAmountTextMesh.Get()) {
        if (snake->BodyParts.size() > 1) {
            Transform& next = snake->BodyParts[1]->transform();
            label->transform().SetParent(&next);
            if (labelScale) {
                const float s = SnakeMovement::kLabelScale;
                label->transform().SetLocalScale({s, s, s});
            }
            label->transform().SetPosition(next.position() + Vector3{0.0f, 0.5f, 0.0f});
        } else {
            label->transform().SetParent(nullptr);
        }
    }
    if (ParticleEmitter* effect = snake->SnakeParticle.Get()) {
        effect->Stop();
        const Vector3 at = effect->transform().position();
        effect->transform().SetPosition({point.x, point.y, at.z});
        effect->Play();
    }
    PlaySound(sound);
    snake->snakePool.InActiveGameObject(oldHead);
    GameController* gc = GameController::Instance;
    if (gc) {
        CanvasGroup* hud = gc->GAME_CG.Get();
        gc->SetScoreText(-1, hud ? &hud->transform() : nullptr, 0);
    }
    snake->BodyParts.erase(snake->BodyParts.begin());
    if (!snake->BodyParts.empty()) {
        snake->OnCollider2D();
        snake->SetHeadSprite();
        snake->SetHeadEffect();
    }
    if (const SoundManager* s = SoundManager::Instance; s && s->infoSetting.bVibrate) {
        Services::vibration().Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    }
    if (onHit) {
        onHit({tag, life, GameController::SCORE, static_cast<int>(snake->BodyParts.size())});
    }
}

void HitBoxBehavior::OnTriggerEnter2D(Collider2D* otherCollider) {
    SnakeMovement* snake = SM.Get();
    if (!snake || snake->BodyParts.empty() || !otherCollider || !IsHead()) {
        return;
    }
    TriggerRules(*otherCollider->gameObject());
}

void HitBoxBehavior::TriggerRules(GameObject& other) {
    SnakeMovement& snake = *SM.Get();
    GameController* gc = GameController::Instance;
    if (other.CompareTag("Food")) {
        const auto* food = other.GetComponent<FoodBehavior>();
        const int n = food ? food->foodAmount : 0;
        for (int i = 0; i < n; ++i) {
            snake.AddBodyPart();
            if (gc) {
                CanvasGroup* hud = gc->GAME_CG.Get();
                gc->SetScoreText(n, hud ? &hud->transform() : nullptr, 0);
            }
        }
        PlaySound("get");
    }
    if (other.CompareTag("Star")) {
        ++GameController::STARSCORE;
        PlaySound("getStar");
    }
    if (other.CompareTag("GodMode") && !snake.LandWall) {
        StartGodMode(snake);
        return;
    }
    if (other.CompareTag("Booster")) {
        StartBooster(snake);
        return;
    }
    if (other.CompareTag("Fire")) {
        StartFireBall(snake);
        return;
    }
    if (other.CompareTag("Rock")) {
        LoseHead(transform().position().xy(), "blocking", other.tag(), -1, false);
        return;
    }
    if (other.CompareTag("Wall") && (snake.IsJump || snake.LandWall)) {
        snake.LandWall = true;
        WallList.push_back(&other);
    }
    if (other.CompareTag("GoalLine")) {
        GameController::gameState = GameState::GAMECLEAR;
        snake.OffCircleCollider2D();
        return;
    }
    if (other.CompareTag("DeleteObj") && gc) {
        gc->IsRemove = false;
        ClearBeyondGoal(*gc);
    }
}

void HitBoxBehavior::OnTriggerExit2D(Collider2D* otherCollider) {
    SnakeMovement* snake = SM.Get();
    if (!snake || !otherCollider || !IsHead() || !snake->LandWall) {
        return;
    }
    GameObject* other = otherCollider->gameObject();
    std::erase_if(WallList, [other](const Ref<GameObject>& w) { return w.Get() == other || !w.Get(); });
    if (auto* box = other->GetComponent<BoxCollider2D>()) {
        box->SetIsTrigger(false);
    }
    Invoke("CheckLandWall", 0.1f);
}

} // namespace tv
