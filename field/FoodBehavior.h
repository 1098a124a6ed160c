// The component on every pick-up: a food's worth and its label, and taking the pick-up off the field
// when the head takes it, when it falls far behind the head, or when it lands on something.
#pragma once

#include "platform/core/Behaviour.h"
#include "snake/HeadTargets.h"

namespace tv {

class SnakeMovement;

class FoodBehavior : public FoodTarget {
public:
    // A pick-up this far below the head goes back to its pool.
    static constexpr float kBelowHead = 10.0f;

    FoodBehavior() = default;
    FoodBehavior(const FoodBehavior&) = default;

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    int PartsWorth() const override { return foodAmount; }

    // A worth in [1, life], fixed for this placement.
    void SetLife(int life);
    // Sends the pick-up back to the pool of its kind.
    void ReturnToPool();

    Ref<SnakeMovement> SM;
    int foodAmount = 1;
    bool fixLife = false;

private:
    void ShowAmount();
    bool takenByHead_ = false;
};

} // namespace tv
