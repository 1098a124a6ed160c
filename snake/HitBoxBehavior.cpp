/*
 * Turns contacts of the snake's head into game effects. Solid contacts go through SetToCollision
 * and trigger contacts through TriggerRules; both look up the other object's tag in a table and
 * act on the match. Hits that cost a part end in LoseHead, which makes the next entry of BodyParts
 * the head. The parts share state through SnakeMovement: isCollision spaces out hits,
 * isPowerUpSpeed opens obstacles, and LandWall together with WallList tracks walls entered during
 * a jump.
 */
#include "snake/HitBoxBehavior.h"

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "platform/ui/CanvasGroup.h"
#include "services/RunState.h"
#include "services/SoundManager.h"
#include "services/Tags.h"
#include "snake/HeadTargets.h"
#include "snake/SnakeMovement.h"

#include <algorithm>

namespace tv {

namespace {

void PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play(name, "MainGame");
    }
}

// What the head does to an object its solid body collides with.
enum class HeadHit { NumberedBlock, BarrierOrWall, Rock };
struct HeadHitRule {
    std::string_view other;
    HeadHit action;
};
constexpr HeadHitRule kHeadCollisionRules[] = {
    {tags::Box, HeadHit::NumberedBlock},
    {tags::SimpleBox, HeadHit::NumberedBlock},
    {tags::Barrier, HeadHit::BarrierOrWall},
    {tags::Wall, HeadHit::BarrierOrWall},
    {tags::Rock, HeadHit::Rock},
};

// What the head does to an object whose trigger area it enters.
enum class HeadTouch { Food, Star, GodMode, Booster, Fire, Rock, Wall, GoalLine, DeleteObj };
struct HeadTouchRule {
    std::string_view other;
    HeadTouch action;
};
constexpr HeadTouchRule kHeadTriggerRules[] = {
    {tags::Food, HeadTouch::Food},           {tags::Star, HeadTouch::Star},
    {tags::GodMode, HeadTouch::GodMode},     {tags::Booster, HeadTouch::Booster},
    {tags::Fire, HeadTouch::Fire},           {tags::Rock, HeadTouch::Rock},
    {tags::Wall, HeadTouch::Wall},           {tags::GoalLine, HeadTouch::GoalLine},
    {tags::DeleteObj, HeadTouch::DeleteObj},
};

// Returns the first rule whose tag matches, or null for a tag outside the table, which the callers
// treat as a contact without effect.
template <class Rule, size_t N>
const Rule* RuleFor(const Rule (&rules)[N], const GameObject& other) {
    for (const Rule& rule : rules) {
        if (other.CompareTag(rule.other)) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

HitBoxBehavior::HitBoxBehavior() {
    // Invoke finds these methods by name, so the strings here and in the Invoke calls must stay
    // the same.
    RegisterInvokable("OffIsCollision", &HitBoxBehavior::OffIsCollision);
    RegisterInvokable("CheckLandWall", &HitBoxBehavior::CheckLandWall);
}

void HitBoxBehavior::Start() {
    SM = gameObject()->GetComponentInParent<SnakeMovement>();
    WallList.clear();
}

// The head is whichever part stands first in BodyParts, so the answer changes as soon as LoseHead
// erases the front entry.
bool HitBoxBehavior::IsHead() const {
    const SnakeMovement* snake = SM.Get();
    return snake && !snake->BodyParts.empty() && snake->BodyParts.front() == gameObject();
}

void HitBoxBehavior::OffIsCollision() {
    if (SnakeMovement* snake = SM.Get()) {
        snake->isCollision = false;
    }
}

// Runs shortly after a wall is left. References to objects that are gone are dropped first, as
// they would otherwise keep LandWall on for good.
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
    // The obstacle is opened and the method leaves before taking the isCollision lock, so the next
    // obstacle can be opened at once. Walls go on to the rules below.
    if (snake->isPowerUpSpeed && !other->CompareTag(tags::DeleteObj) && !other->CompareTag(tags::Wall)) {
        if (auto* box = other->GetComponent<BoxCollider2D>()) {
            box->SetEnabled(false);
        }
        return;
    }
    if (snake->isCollision) {
        return;
    }
    // Stay events repeat while bodies touch, so this lock limits the snake to one hit per 0.1 s,
    // or 0.05 s with the booster. It sits on the snake and therefore still holds after the next
    // part becomes the head.
    snake->isCollision = true;
    Invoke("OffIsCollision", snake->IsBooster ? 0.05f : 0.1f);
    if (snake->BodyParts.empty()) {
        return;
    }
    if (IsHead()) {
        const Vector2 point =
            collision.contactCount > 0 ? collision.GetContact(0).point : transform().position().xy();
        if (const HeadHitRule* rule = RuleFor(kHeadCollisionRules, *other)) {
            switch (rule->action) {
            case HeadHit::NumberedBlock: {
                RunState& run = RunState::Of(*this);
                // The score rises before LoseHead, because LoseHead passes the current score to
                // onHeadLost.
                run.SCORE = run.SCORE + 1;
                auto* block = other->GetComponent<NumberedTarget>();
                // A block without a NumberedTarget reports -1, the same value the other obstacles
                // pass for life.
                const int lifeAfter = block ? block->TakeHeadHit() : -1;
                LoseHead(point, "damage", other->tag(), lifeAfter, false);
                break;
            }
            case HeadHit::BarrierOrWall:
                // Walls get past the early return above while the power is on, so this test is
                // what keeps them from costing a head.
                if (!snake->isPowerUpSpeed) {
                    SetDamageWithBarrierAndWall(collision);
                }
                break;
            case HeadHit::Rock:
                if (auto* rock = other->GetComponent<PushedTarget>()) {
                    rock->OnHeadPush();
                }
                LoseHead(point, "blocking", other->tag(), -1, true);
                break;
            }
        }
    }
    // LoseHead may have removed the front part by now, so the head is fetched again. The part now
    // in front gets the body prefab's sorting order and an enabled check box; with no parts left
    // there may be no head to update.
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

// Takes the front part off in a fixed order: the label moves on, the effect and sound play, the
// part returns to the pool, and only then does BodyParts shrink and the new front part get set up
// as head.
void HitBoxBehavior::LoseHead(Vector2 point, const char* sound, const std::string& tag, int life,
                              bool labelScale) {
    SnakeMovement* snake = SM.Get();
    if (!snake || snake->BodyParts.empty()) {
        return;
    }
    GameObject* oldHead = snake->BodyParts.front();
    if (TextLabel* label = snake->PartsAmountTextMesh.Get()) {
        // The label has to leave the old head before that part is pooled, or it would go along
        // with it. The last part has no successor, so its label is left without a parent.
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
        // Only x and y follow the contact point; the effect keeps its own z and so its depth.
        const Vector3 at = effect->transform().position();
        effect->transform().SetPosition({point.x, point.y, at.z});
        effect->Play();
    }
    PlaySound(sound);
    snake->snakePool.InActiveGameObject(oldHead);
    RunState& run = RunState::Of(*this);
    run.ScoreShown.Raise(-1);
    snake->BodyParts.erase(snake->BodyParts.begin());
    // Losing the last part leaves nobody to set up as head, so this is skipped.
    if (!snake->BodyParts.empty()) {
        snake->OnCollider2D();
        snake->SetHeadSprite();
        snake->SetHeadEffect();
    }
    if (const SoundManager* s = SoundManager::Instance(); s && s->infoSetting.bVibrate) {
        Services::vibration().Vibrate(SoundManager::TIME_VIBRATION_SHORT);
    }
    if (run.onHeadLost) {
        // The size is read after the removal: losing one of four parts reports 3.
        run.onHeadLost({tag, life, run.SCORE, static_cast<int>(snake->BodyParts.size())});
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
    // SM is used unchecked here because OnTriggerEnter2D has already tested it; another caller
    // must do the same.
    SnakeMovement& snake = *SM.Get();
    RunState& run = RunState::Of(*this);
    const HeadTouchRule* rule = RuleFor(kHeadTriggerRules, other);
    if (!rule) {
        return;
    }
    switch (rule->action) {
    case HeadTouch::Food: {
        const auto* food = other.GetComponent<FoodTarget>();
        // Food without a FoodTarget counts as zero parts, yet the sound still plays.
        const int n = food ? food->PartsWorth() : 0;
        for (int i = 0; i < n; ++i) {
            snake.AddBodyPart();
            run.ScoreShown.Raise(n);
        }
        PlaySound("get");
        break;
    }
    case HeadTouch::Star:
        ++run.STARSCORE;
        PlaySound("getStar");
        break;
    case HeadTouch::GodMode:
        // The pick-up has no effect while the snake is on a wall.
        if (!snake.LandWall) {
            snake.SetSpeed();
            snake.StartCoroutine(snake.CoOffIsPowerUpSpeed(snake.reviveTime));
        }
        break;
    case HeadTouch::Booster:
        snake.OnBooster();
        break;
    case HeadTouch::Fire:
        snake.SetFireBall();
        break;
    case HeadTouch::Rock:
        LoseHead(transform().position().xy(), "blocking", other.tag(), -1, false);
        break;
    case HeadTouch::Wall:
        // A wall counts only during a jump or when the snake is already on one. That second case
        // lets it cross from one wall segment to the next after IsJump has dropped.
        if (snake.IsJump || snake.LandWall) {
            snake.LandWall = true;
            WallList.push_back(&other);
        }
        break;
    case HeadTouch::GoalLine:
        run.gameState = GameState::GAMECLEAR;
        snake.OffCircleCollider2D();
        break;
    case HeadTouch::DeleteObj:
        // The flag is cleared before the event is raised, so listeners already see it as false.
        run.IsRemove = false;
        run.ClearBeyondGoal.Raise();
        break;
    }
}

void HitBoxBehavior::OnTriggerExit2D(Collider2D* otherCollider) {
    SnakeMovement* snake = SM.Get();
    if (!snake || !otherCollider || !IsHead() || !snake->LandWall) {
        return;
    }
    GameObject* other = otherCollider->gameObject();
    // Removes the wall being left together with any entries whose object is gone.
    std::erase_if(WallList, [other](const Ref<GameObject>& w) { return w.Get() == other || !w.Get(); });
    if (auto* box = other->GetComponent<BoxCollider2D>()) {
        box->SetIsTrigger(false);
    }
    // The delay bridges gaps between segments: if the head enters another wall within 0.1 s,
    // WallList is not empty at the check and LandWall stays on.
    Invoke("CheckLandWall", 0.1f);
}

} // namespace tv
