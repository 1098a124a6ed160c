/*
 * Answers the dependency check with a preset status, logged at the call and handed to the caller
 * later through CallbackQueue.
 */
#include "platform/services/AnalyticsService.h"

#include "platform/core/Log.h"

#include <string>

namespace tv {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "UnavailableOther";
}

void HeadlessAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // The status is copied at the call, so a SetStatus made before the callback runs affects only
    // later checks.
    const DependencyStatus status = status_;
    Log::Info(std::string("Analytics: dependency check reports ") + DependencyStatusName(status));
    CallbackQueue::Post(token_, [status, done = std::move(done)] {
        if (done) {
            done(status);
        }
    });
}

} // namespace tv
