// The lobby controller: readouts, pop-ups and the shop side the game flow calls into.
#pragma once

#include "lobby/DetailShopType.h"
#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

namespace tv {

// One head skin of the skin shop.
struct SkinList {
    int index = 0;
    std::string sprite;
};

// A named colour of the lobby's colour table.
struct ColorName {
    std::string Name;
    Color color;
};

class UIManager : public Behaviour {
public:
    static inline UIManager* Instance = nullptr;

    UIManager() = default;
    UIManager(const UIManager&) = default;
    ~UIManager() override;

    void Awake() override;
    void OnDestroy() override;

    // The skin shop entry for a skin index, or nullptr.
    const tv::SkinList* FindSkin(int index) const;

    std::vector<tv::SkinList> SkinList;
    // 4: floating "+" score in the game; 5: score of zero or less; 6: "+" score elsewhere.
    std::vector<ColorName> Colors;
    DetailShop_TYPE DetailType = DetailShop_TYPE::FOOD_5;
};

} // namespace tv
