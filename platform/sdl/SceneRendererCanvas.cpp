// The UI pass of the scene renderer: the canvas's elements over the world.
#include "platform/sdl/SceneRenderer.h"

namespace tv::sdl {

void SceneRenderer::DrawCanvas(Scene& /*scene*/) {}

} // namespace tv::sdl
