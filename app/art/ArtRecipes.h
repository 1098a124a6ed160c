// The game's look as sprite recipes, registered by sprite name into a recipe book.
#pragma once

#include "platform/sdl/SpriteRecipe.h"

#include <string>

namespace tv::art {

// World sprites are drawn at this many recipe pixels per world unit.
inline constexpr float kPixelsPerUnit = 128.0f;

// Adds every recipe of the game to the book and records each natural size in the SpriteCatalog. Names:
//   head_<skin>_<frame>   skins 100-114, frames 0-3 (the head animation)
//   tail_<cc>             body part and food per chapter, cc = 00-19
//   block_<cc>            numbered block face per chapter (white body, tinted by the block colour)
//   barrier_<cc>          defence barrier per chapter
//   rock, bar, fireball, shield, booster_flame, goal_line, finish_flag
//   item_star, item_godmode, item_fire, item_booster, coin
//   wall_<type>_<e>       wall segment, type soil|tree|water|stone1|stone2|desert, e = 0 bottom 1 middle 2
//   top way_lava_01..03       the lava wall's bottom, middle and top lava_glow             the lava effect
//   bg_<cc>               background tile per chapter (6 x 10 units)
//   bg_deco_0..5          decorated-theme tile, wall and decoration (0-2 theme 10, 3-5 themes 14 and 18)
//   particle_dot, particle_star, particle_puff
//   ui_*                  screen art: panels, buttons, bars, marks, icons, lobby backgrounds, wheel
//   castle_<ll>           castle building per lot, ll = 00-20
//   coin_spin_<f>, fx_coin_glow, ui_gold_pill   the coin showers (EffectRecipes.h)
void RegisterSpriteRecipes(sdl::RecipeBook& book);

// Names in the scheme above.
std::string HeadSprite(int skin, int frame);
std::string TailSprite(int chapter);
std::string BlockSprite(int chapter);
std::string BarrierSprite(int chapter);
std::string BackgroundSprite(int chapter);

} // namespace tv::art
