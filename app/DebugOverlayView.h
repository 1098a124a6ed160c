// Draws the debug overlay with the scene renderer, over a finished frame.
#pragma once

#include "app/DebugOverlay.h"
#include "platform/sdl/SceneRenderer.h"

namespace tv {

// Draws the text panel and the frame-time graph at the top left of the output; nothing while hidden.
void DrawDebugOverlay(const DebugOverlay& overlay, sdl::SceneRenderer& draw);

} // namespace tv
