// The coin-shower look: spinning coin frames, the glow where a shower starts and the gold readout's
// pill.
#pragma once

#include "platform/sdl/SpriteRecipe.h"

namespace tv::art {

// Names: coin_spin_0..3 (a coin turning on its edge), fx_coin_glow (a shower's start glow),
// ui_gold_pill (the back of a gold readout).
void AddCoinEffects(sdl::RecipeBook& book);

} // namespace tv::art
