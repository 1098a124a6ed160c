// The side walls' looks: the sprites of each wall type and the lava glows a wall segment carries.
#pragma once

#include "field/BlocksManager.h"

#include <vector>

namespace tv {

class Scene;
class GameObject;

// The bottom, middle and top sprites of every wall type, in the order of the type's values.
std::vector<BlocksManager::WallUnit> WallUnits();

// The segment's three lava glows (bottom, middle, top), switched off until a lava wall lights one.
void AddLavaEffects(Scene& scene, GameObject& wall);

} // namespace tv
