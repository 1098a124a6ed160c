// The head's look-ahead box: in god mode it takes the solid shape off obstacles just before the head
// reaches them.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

class SnakeMovement;

class CheckBox : public Behaviour {
public:
    CheckBox() = default;
    CheckBox(const CheckBox&) = default;

    void Start() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    void OnTriggerStay2D(Collider2D* other) override;

    Ref<SnakeMovement> SM;

private:
    void OpenWay(Collider2D* other);
};

} // namespace tv
