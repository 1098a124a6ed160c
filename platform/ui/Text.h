// A UI label.
#pragma once

#include "platform/render/TextLabel.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace tv {

// Text laid out in the node's rectangle at fontSize canvas units per line, placed by alignment. An
// outline of width 0 is not drawn. Labels take no presses unless raycastTarget is set, so captions
// over the play field never block it.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Color outlineColor = Color::Black();
    float outlineWidth = 0.0f;

    Text() { raycastTarget = false; }
    Text(const Text& other)
        : Graphic(other), text(other.text), fontSize(other.fontSize), alignment(other.alignment),
          outlineColor(other.outlineColor), outlineWidth(other.outlineWidth) {}
};

} // namespace tv
