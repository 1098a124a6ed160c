// Token buckets per client address: each address may spend `rate` tokens a second, with a burst.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace gameserver {

class RateLimiter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // `rate` tokens a second up to `burst`; a rate of 0 or less allows everything.
    RateLimiter(double rate = 0, double burst = 0) { Configure(rate, burst); }

    void Configure(double rate, double burst);
    bool Enabled() const { return rate_ > 0; }

    // Takes one token for `key`; false when its bucket is empty.
    bool Allow(const std::string& key) { return Allow(key, std::chrono::steady_clock::now()); }
    bool Allow(const std::string& key, TimePoint now);

    // Addresses tracked now; full buckets are dropped once the table grows large.
    std::size_t Tracked() const;

private:
    struct Bucket {
        double tokens = 0;
        TimePoint at;
    };
    void Prune(TimePoint now);

    mutable std::mutex mutex_;
    double rate_ = 0;
    double burst_ = 0;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace gameserver
