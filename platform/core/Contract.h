// Contracts. TV_ASSERT states an invariant the code itself keeps: a broken one is a bug, so debug
// and sanitizer builds log it and abort; release builds compile it away. TV_FAIL_NULL and
// TV_FAIL_NULL_V are for a reference the scene may lack (a manager or template not built): they
// log the short message and return from the function, as the game does for every missing reference.
#pragma once

#include "platform/core/Log.h"

namespace tv::detail {
[[noreturn]] void ContractFailed(const char* condition, const char* file, int line);
} // namespace tv::detail

#if !defined(NDEBUG) || defined(TURREVANE_CHECKED)
#define TV_ASSERT(condition)                                                                                 \
    ((condition) ? static_cast<void>(0) : ::tv::detail::ContractFailed(#condition, __FILE__, __LINE__))
#else
#define TV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

#define TV_FAIL_NULL(pointer, message)                                                                       \
    do {                                                                                                     \
        if (!(pointer)) {                                                                                    \
            ::tv::Log::Error(message);                                                                       \
            return;                                                                                          \
        }                                                                                                    \
    } while (0)

#define TV_FAIL_NULL_V(pointer, value, message)                                                              \
    do {                                                                                                     \
        if (!(pointer)) {                                                                                    \
            ::tv::Log::Error(message);                                                                       \
            return value;                                                                                    \
        }                                                                                                    \
    } while (0)
