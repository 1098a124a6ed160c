/*
 * Limits requests with one token bucket per key, guarded by a single mutex. No timer fills the
 * buckets: Allow works out what a bucket has earned since its last use, then tries to take one
 * token.
 */
#include "gameserver/RateLimit.h"

#include <algorithm>

namespace gameserver {

namespace {
// Past this many addresses, buckets that have refilled are forgotten; a forgotten bucket is full.
constexpr std::size_t PruneAbove = 65536;
} // namespace

void RateLimiter::Configure(double rate, double burst) {
    std::lock_guard lock(mutex_);
    rate_ = rate;
    // Allow needs a whole token, so a capacity below 1 would refuse every request.
    burst_ = std::max(burst, 1.0);
    buckets_.clear();
}

bool RateLimiter::Allow(const std::string& key, TimePoint now) {
    std::lock_guard lock(mutex_);
    if (rate_ <= 0) {
        return true;
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        // At rate 50 and burst 100, half a second adds 25 tokens, capped at 100. A negative
        // elapsed time adds nothing.
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
        b.at = now;
    }
    const bool ok = b.tokens >= 1.0;
    if (ok) {
        b.tokens -= 1.0;
    }
    if (fresh && buckets_.size() > PruneAbove) {
        Prune(now);
    }
    return ok;
}

// The caller holds mutex_ and has checked that rate_ is positive.
void RateLimiter::Prune(TimePoint now) {
    const auto refill = std::chrono::duration<double>(burst_ / rate_);
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (now - it->second.at >= refill) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t RateLimiter::Tracked() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

} // namespace gameserver
