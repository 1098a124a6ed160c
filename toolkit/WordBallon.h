// A speech bubble that hides itself after a while, on real time when the game clock is slowed.
#pragma once

#include "platform/core/Behaviour.h"

#include <string>

namespace tv {

class Text;

class WordBallon : public Behaviour {
public:
    WordBallon() = default;
    WordBallon(const WordBallon&) = default;

    // Fills the label from wordLocal when both are set; logs a missing label.
    void Start() override;
    void Update() override;

    // Shows the bubble for seconds.
    void View(float seconds);

    Ref<Text> WordText;
    std::string wordLocal;
    float viewTime = 2.0f;
    float deltaTime = 0.0f;
    // The unscaled clock at the last frame that ran off the game clock's scale.
    float timeAtLastFrame = 0.0f;
    float timedeltaTime = 0.0f;
};

} // namespace tv
