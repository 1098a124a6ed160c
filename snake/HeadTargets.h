// What the head asks of the course objects it runs into. The course (field/) implements these on its
// blocks, rocks and food, so the snake acts on them without knowing the course's classes.
#pragma once

#include "platform/core/Behaviour.h"

namespace tv {

// A numbered block: the head's hit takes one off its number.
class NumberedTarget : public Behaviour {
public:
    // Counts one hit of the head and returns the number the block shows after it.
    virtual int TakeHeadHit() = 0;
};

// A rock: it stands still while the head pushes against it.
class PushedTarget : public Behaviour {
public:
    virtual void OnHeadPush() = 0;
};

// A food piece: the parts the snake grows by when the head takes it.
class FoodTarget : public Behaviour {
public:
    virtual int PartsWorth() const = 0;
};

} // namespace tv
