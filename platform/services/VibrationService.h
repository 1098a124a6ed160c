// The device's vibration motor.
#pragma once

namespace tv {

class VibrationService {
public:
    virtual ~VibrationService() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

// Counts and logs each request instead of buzzing.
class HeadlessVibration final : public VibrationService {
public:
    void Vibrate(int milliseconds) override;
    int count() const { return count_; }
    long long totalMilliseconds() const { return total_; }
    int lastMilliseconds() const { return last_; }

private:
    int count_ = 0;
    long long total_ = 0;
    int last_ = 0;
};

} // namespace tv
