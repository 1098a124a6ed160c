#include "field/Obstacles.h"

#include "platform/physics/BoxCollider2D.h"

namespace tv {

Rock::Rock() {
    RegisterInvokable("SetCollisionOff", &Rock::SetCollisionOff);
}

void Rock::OnEnable() {
    isCollision = false;
    if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) {
        box->SetEnabled(true);
    }
}

void Rock::SetCollisionOn() {
    isCollision = true;
    CancelInvoke("SetCollisionOff");
    Invoke("SetCollisionOff", 0.1f);
}

void Rock::SetCollisionOff() {
    isCollision = false;
}

void MoveObj::OnEnable() {
    if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) {
        box->SetEnabled(true);
    }
}

} // namespace tv
