// The item-count slots of the shop and the player's item table.
#pragma once

namespace tv {

// Keys of GameData::DicSkillItemList and the item the lobby's detail shop deals with.
enum class DetailShop_TYPE : int { FOOD_5 = 0, FIRE = 1, GOD_MODE = 2, TICKET = 3, LUCKYWHEEL = 4, JUMP = 5 };

const char* ToString(DetailShop_TYPE type);

} // namespace tv
