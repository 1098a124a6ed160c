/*
 * Logs a broken TV_ASSERT with its condition and place, then aborts, so control never returns to
 * the caller.
 */
#include "platform/core/Contract.h"

#include <cstdlib>
#include <string>

namespace tv::detail {

void ContractFailed(const char* condition, const char* file, int line) {
    Log::Error(std::string("contract broken: ") + condition + " at " + file + ":" + std::to_string(line));
    std::abort();
}

} // namespace tv::detail
