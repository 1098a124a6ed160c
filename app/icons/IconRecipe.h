// The program's icon as a sprite recipe, composed from the game's own art: the snake's head and body on
// a rounded tile, drawn at any size the desktop asks for.
#pragma once

#include "platform/sdl/SpriteRecipe.h"

namespace tv::art {

// The recipe's side in recipe pixels; rasterise at size / kIconSide for a size x size image.
inline constexpr int kIconSide = 256;

// The icon, built from recipes already in the book (RegisterSpriteRecipes); shapes of a missing
// recipe are left out.
sdl::SpriteRecipe IconRecipe(const sdl::RecipeBook& book);

} // namespace tv::art
