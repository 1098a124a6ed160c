// Presses a named UI button the way a tap on it would, for headless runs.
#pragma once

#include "platform/core/Scene.h"

#include <string_view>

namespace tv {

// The named button is shown, its groups let presses through and it can be pressed.
bool IsButtonPressable(const Scene& scene, std::string_view name);
// Clicks the named button when it is pressable; false, with the reason logged, when it is not.
bool PressNamedButton(Scene& scene, std::string_view name);

} // namespace tv
