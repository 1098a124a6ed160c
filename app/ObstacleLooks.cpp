/*
 * Supplies the pictures for side walls and the glow objects that lie over a wall segment.
 * WallUnits derives most sprite names from a table of types, while lava takes its names from the
 * Wall class. AddLavaEffects works on one segment at a time and leaves its glows inactive as
 * children of that segment.
 */
#include "app/ObstacleLooks.h"

#include "app/SceneValues.h"
#include "field/Obstacles.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

#include <array>
#include <string>

namespace tv {

std::vector<BlocksManager::WallUnit> WallUnits() {
    using Type = BlocksManager::WallType;
    struct Look {
        Type type;
        const char* name;
    };
    static constexpr std::array<Look, 6> kPlain{{{Type::Soil, "soil"},
                                                 {Type::Tree, "tree"},
                                                 {Type::Water, "water"},
                                                 {Type::Stone1, "stone1"},
                                                 {Type::stone2, "stone2"},
                                                 {Type::Desert, "desert"}}};
    std::vector<BlocksManager::WallUnit> units;
    for (const Look& look : kPlain) {
        BlocksManager::WallUnit unit{look.type, {}};
        for (size_t e = 0; e < unit.sprite.size(); ++e) {
            // The index runs from the bottom picture up: soil gives "wall_soil_0" for the bottom,
            // then "wall_soil_1" and so on.
            unit.sprite[e] = std::string("wall_") + look.name + "_" + std::to_string(e);
        }
        units.push_back(unit);
    }
    // Lava shares its names with Wall::kLavaSprites instead of following the pattern above. That
    // array needs an entry for each sprite slot of the unit.
    BlocksManager::WallUnit lava{Type::Lava, {}};
    for (size_t e = 0; e < lava.sprite.size(); ++e) {
        lava.sprite[e] = Wall::kLavaSprites[e];
    }
    units.push_back(lava);
    return units;
}

void AddLavaEffects(Scene& scene, GameObject& wall) {
    // Bottom, middle and top glows sit where each segment's picture shows its lava.
    static constexpr std::array<const char*, 3> kNames{"LavaBottom", "LavaMiddle", "LavaTop"};
    static constexpr std::array<float, 3> kHeights{-0.12f, 0.0f, 0.14f};
    for (size_t i = 0; i < kNames.size(); ++i) {
        GameObject* glow = scene.CreateGameObject(kNames[i], &wall.transform());
        // The position is local to the wall, so the glow moves with its segment. Names and heights
        // are paired by index.
        glow->transform().SetLocalPosition({0.0f, kHeights[i], 0.0f});
        auto* renderer = glow->AddComponent<SpriteRenderer>();
        renderer->sprite = "lava_glow";
        renderer->size = scene::kLavaGlowSize;
        // One order above the blocks, so the glow is drawn over the wall's picture.
        renderer->SetSortingOrder(scene::kBlockSortingOrder + 1);
        glow->SetActive(false);
    }
}

} // namespace tv
