// The scene's ads: the ad wrapper, the revive and double-reward buttons, and the simulated ad panel.
#pragma once

#include "app/GameScene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tv {

class AdsService;

// Adds the AdManager under root and wires the game-over pop-up's revive buttons and the clear pop-up's
// double button to the game flow; when the device's ads service is the simulated network, its panel is
// built into this scene.
void BuildRewardedAds(Scene& scene, GameScene& out, Transform* root);

// How a run's ads behave: "reward", "cancel" or "fail" (headless outcomes of every rewarded request), or
// "panel" (the simulated ad panel, which the window always uses).
bool IsAdsMode(const std::string& mode);

// Reads the settings resource <assetsDir>/SettingData.json into the ad settings. A missing file leaves
// the defaults (no unit ids: every ad fails to load); a damaged one is an error.
bool LoadAdSettings(const std::filesystem::path& assetsDir, std::string& error);

// The run's ads service for the mode, set up from the ad settings.
std::shared_ptr<AdsService> MakeAdsService(const std::string& mode, std::string& error);

} // namespace tv
