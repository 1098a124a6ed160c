/*
 * Gives a pick-up its worth when it is enabled and decides, by its own tag and the other object's,
 * what a contact does to it. A contact with the head only reports to the food manager and sets a
 * flag; LateUpdate then does the parking. Removal goes through ReturnToPool, which finds the pool
 * by tag, so objects are reused and OnEnable has to reset their state.
 */
#include "field/FoodBehavior.h"

#include "field/FoodManager.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/random/Random.h"
#include "platform/render/TextLabel.h"
#include "services/Tags.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <string>

namespace tv {

namespace {

SnakeMovement* FindSnake(GameObject& self) {
    if (FoodManager* food = FoodManager::Instance()) {
        if (SnakeMovement* snake = food->SM.Get()) {
            return snake;
        }
    }
    GameObject* manager = self.scene().FindWithTag(tags::SnakeManager);
    return manager ? manager->GetComponent<SnakeMovement>() : nullptr;
}

bool IgnoredByPickUps(const GameObject& other) {
    for (std::string_view tag : {tags::FireBall, tags::Rock, tags::CheckBox, tags::SimpleBox, tags::Barrier,
                                 tags::DeleteObj, tags::Untagged}) {
        if (other.CompareTag(tag)) {
            return true;
        }
    }
    return other.tag().empty();
}

} // namespace

void FoodBehavior::OnEnable() {
    if (!SM.Get()) {
        SM = FindSnake(*gameObject());
    }
    fixLife = false;
    takenByHead_ = false;
    if (gameObject()->CompareTag(tags::Food)) {
        foodAmount = Random::Range(1, 10);
        ShowAmount();
    }
}

// Has to come after activation, since OnEnable draws its own worth of 1 to 9 and would overwrite
// this one. A life of 6 gives 1 to 6; 0 or less gives 1.
void FoodBehavior::SetLife(int life) {
    foodAmount = Random::Range(1, std::max(life, 1) + 1);
    fixLife = true;
    ShowAmount();
}

void FoodBehavior::ShowAmount() {
    if (auto* label = gameObject()->GetComponentInChildren<TextLabel>(true)) {
        label->text = std::to_string(foodAmount);
    }
}

// With no manager, or a tag that has no pool, the object stays where it is.
void FoodBehavior::ReturnToPool() {
    FoodManager* food = FoodManager::Instance();
    GameObjectPool* pool = food ? food->PoolFor(gameObject()->tag()) : nullptr;
    if (pool) {
        pool->InActiveGameObject(gameObject());
    }
}

void FoodBehavior::LateUpdate() {
    if (takenByHead_) {
        takenByHead_ = false;
        ReturnToPool();
    }
}

void FoodBehavior::Update() {
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    if (head && transform().position().y < head->transform().position().y - kBelowHead) {
        ReturnToPool();
    }
}

void FoodBehavior::OnTriggerEnter2D(Collider2D* otherCollider) {
    GameObject* other = otherCollider ? otherCollider->gameObject() : nullptr;
    if (!other || other->isDestroyPending() || !gameObject()->activeInHierarchy() || takenByHead_) {
        return;
    }
    GameObject* self = gameObject();
    // A booster clears the bars it touches and ignores all else here, so this path never reports
    // it as taken.
    if (self->CompareTag(tags::Booster)) {
        if (other->CompareTag(tags::Bar)) {
            self->scene().Destroy(other);
        }
        return;
    }
    if (IgnoredByPickUps(*other)) {
        return;
    }
    if (other->CompareTag(tags::Snake)) {
        const SnakeMovement* snake = SM.Get();
        // Only the head takes a pick-up; contact with another object tagged Snake changes nothing.
        if (snake && snake->head() == other) {
            if (FoodManager* food = FoodManager::Instance()) {
                food->Taken(*self, self->CompareTag(tags::Food) ? foodAmount : 0);
            }
            // Parked after this step's contacts, so the head's own rule for this contact still runs.
            takenByHead_ = true;
        }
        return;
    }
    FoodManager* food = FoodManager::Instance();
    // An item lost on an obstacle gives back its count and its interval step, undoing what
    // SpawnItemWave added, so it does not use up the stage's limit.
    if (food && self->CompareTag(tags::Fire)) {
        food->fireItemCount -= 1;
        food->fireTimeBetweenFoodSpawn -= food->fireItemIncreaseTime;
    } else if (food && self->CompareTag(tags::GodMode)) {
        food->godItemCount -= 1;
        food->godTimeBetweenFoodSpawn -= food->godItemIncreaseTime;
    }
    if (self->CompareTag(tags::Food) && other->CompareTag(tags::Bar)) {
        self->scene().Destroy(other);
        return;
    }
    ReturnToPool();
}

} // namespace tv
