/*
 * Gives an ad kind's enumerator name as text. The results are string literals, so callers may keep
 * the pointer and must not free it.
 */
#include "services/AdType.h"

namespace tv {

const char* ToString(AD_TYPE type) {
    switch (type) {
    case AD_TYPE::NONE:
        return "NONE";
    case AD_TYPE::CANCEL:
        return "CANCEL";
    case AD_TYPE::REVIVE:
        return "REVIVE";
    case AD_TYPE::DOUBLEGOLD:
        return "DOUBLEGOLD";
    case AD_TYPE::MY_SIMCITY:
        return "MY_SIMCITY";
    case AD_TYPE::REWARD_SHARE:
        return "REWARD_SHARE";
    case AD_TYPE::LUCKYWHEEL:
        return "LUCKYWHEEL";
    case AD_TYPE::DAILY_REWARD:
        return "DAILY_REWARD";
    case AD_TYPE::TAIL:
        return "TAIL";
    case AD_TYPE::FIRE:
        return "FIRE";
    case AD_TYPE::GOD:
        return "GOD";
    case AD_TYPE::TICKET:
        return "TICKET";
    case AD_TYPE::JUMP:
        return "JUMP";
    }
    // Reached by a value outside the listed kinds, such as a cast integer, so the result is never
    // null.
    return "?";
}

} // namespace tv
