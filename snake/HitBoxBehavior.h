// The body part's contact rules. Only the head's shapes are on, and every rule first checks that it
// sits on the head: blocks, barriers, walls and rocks cost the head, food grows the snake, pick-ups
// start powers, the goal line clears the stage.
#pragma once

#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

namespace tv {

class SnakeMovement;

class HitBoxBehavior : public Behaviour {
public:
    HitBoxBehavior();
    HitBoxBehavior(const HitBoxBehavior&) = default;

    void Start() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionStay2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D* other) override;
    void OnTriggerExit2D(Collider2D* other) override;

    void SetToCollision(const Collision2D& collision);
    void SetDamageWithBarrierAndWall(const Collision2D& collision);
    void OffIsCollision();
    void CheckLandWall();

    Ref<SnakeMovement> SM;
    std::vector<Ref<GameObject>> WallList;

private:
    bool IsHead() const;
    // Removes the head: label, hit effect at point, sound, pool, floating -1, next head.
    void LoseHead(Vector2 point, const char* sound, const std::string& tag, int life, bool labelScale);
    void TriggerRules(GameObject& other);
};

} // namespace tv
