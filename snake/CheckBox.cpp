/*
 * Switches off the BoxCollider2D of objects the check box touches while the snake's isPowerUpSpeed
 * is set, sparing those tagged DeleteObj or Wall.
 */
#include "snake/CheckBox.h"

#include "platform/physics/BoxCollider2D.h"
#include "services/Tags.h"
#include "snake/SnakeMovement.h"

namespace tv {

void CheckBox::Start() {
    SM = gameObject()->GetComponentInParent<SnakeMovement>();
}

void CheckBox::OnTriggerEnter2D(Collider2D* other) {
    OpenWay(other);
}

// Staying counts too, so an obstacle already inside when the power starts is also opened.
void CheckBox::OnTriggerStay2D(Collider2D* other) {
    OpenWay(other);
}

void CheckBox::OpenWay(Collider2D* other) {
    const SnakeMovement* snake = SM.Get();
    if (!snake || !snake->isPowerUpSpeed || !other) {
        return;
    }
    GameObject* o = other->gameObject();
    if (o->CompareTag(tags::DeleteObj) || o->CompareTag(tags::Wall)) {
        return;
    }
    if (auto* box = o->GetComponent<BoxCollider2D>()) {
        box->SetEnabled(false);
    }
}

} // namespace tv
