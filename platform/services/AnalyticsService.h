// The analytics SDK's start-up dependency check.
#pragma once

#include "platform/services/CallbackQueue.h"

#include <functional>

namespace tv {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

// "Available", "UnavailableDisabled", ...
const char* DependencyStatusName(DependencyStatus status);

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Checks the SDK's dependencies; the status arrives through done after the current frame.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
};

// Reports a fixed status, Available unless told otherwise.
class HeadlessAnalytics final : public AnalyticsService {
public:
    explicit HeadlessAnalytics(DependencyStatus status = DependencyStatus::Available) : status_(status) {}
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void SetStatus(DependencyStatus status) { status_ = status; }

private:
    DependencyStatus status_;
    LifeToken token_;
};

} // namespace tv
