// The settings record of the ad wrapper, read from the packaged settings resource "SettingData".
#pragma once

#include <string>
#include <string_view>

namespace tv {

// Ad unit ids, the ad test switch and the interstitial pacing. The values are account settings, kept in
// the resource rather than in the program; a missing resource gives a record of defaults (no unit ids,
// so every request fails to load) and logs "Create SettingData".
struct Config {
    // Every rewarded request uses CONST_TEST_VIDEO_ID and the interstitial CONST_TEST_INTERSTITIAL_ID.
    bool IsGoogleAdTest = false;

    std::string CONST_TEST_BANNER_ID;
    std::string CONST_TEST_INTERSTITIAL_ID;
    std::string CONST_TEST_VIDEO_ID;
    // A rewarded test unit that never loads.
    std::string CONST_TEST_AD_FAIL_VIDEO_ID;
    std::string CONST_BANNER_ID;
    std::string CONST_INTERSTITIAL_ID;
    std::string CONST_DOUBLE_GOLD_ID;
    std::string CONST_TICKET_ID;
    std::string CONST_REVIVE_ID;
    std::string CONST_SKILL_ITEM_ID;
    std::string CONST_SIMCITY_AD_ID;
    std::string CONST_LUCKEY_WHEEL_ID;
    std::string CONST_DAILY_REWARD_ID;
    // The shop's free jump, which would otherwise have no unit and fail every time.
    std::string CONST_JUMP_ITEM_ID;

    // Seconds of play after which the game-over count toward an interstitial starts again.
    int checkTimer = 1;
    // Game overs after which an interstitial is shown; 0 shows none.
    int gameoverToShowAd = 0;
    // How long the desktop's simulated video plays before it pays.
    float SimulatedAdSeconds = 5.0f;

    // The record, loaded on first use from the resource text given to SetResource.
    static const Config& a();
    // The text of the "SettingData" resource (JSON); read again at the next a(). Empty means missing.
    static void SetResource(std::string text);
    // Reads a record from resource text; false, with the reason, when the text is not a settings object.
    // Keys it does not know are ignored, and a key of the wrong type keeps its default.
    static bool Parse(std::string_view text, Config& out, std::string& error);
};

} // namespace tv
