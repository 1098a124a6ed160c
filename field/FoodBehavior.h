// A food pick-up: how many body parts it gives when the head takes it.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

class FoodBehavior : public Behaviour {
public:
    FoodBehavior() = default;
    FoodBehavior(const FoodBehavior&) = default;

    int foodAmount = 1;
};

} // namespace tv
