// Rewarded-ad kinds and the two outcomes that are not kinds; the values are also the keys of the ad tables.
#pragma once

namespace tv {

// Rewarded-ad kinds and outcomes; the item kinds reuse the items' "use" ids.
enum class AD_TYPE : int {
    NONE = 0,
    CANCEL = 1,
    REVIVE = 80,
    DOUBLEGOLD = 81,
    MY_SIMCITY = 82,
    REWARD_SHARE = 83,
    LUCKYWHEEL = 84,
    DAILY_REWARD = 85,
    TAIL = 200,
    FIRE = 300,
    GOD = 400,
    TICKET = 500,
    JUMP = 600,
};

const char* ToString(AD_TYPE type);

} // namespace tv
