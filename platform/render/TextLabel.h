// Text drawn in the world, such as the numbers on blocks and floating scores.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

#include <string>

namespace tv {

// Where text sits relative to its anchor point or box; shared by world labels and UI text.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One or more lines of text at the object's position; fontSize is the line height in world units
// before the transform's scale. An outline of width 0 is not drawn.
class TextLabel : public Renderer {
public:
    std::string text;
    float fontSize = 0.5f;
    Color color = Color::White();
    Color outlineColor = Color::Black();
    float outlineWidth = 0.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

} // namespace tv
