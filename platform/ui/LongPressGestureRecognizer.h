#pragma once
// Long-press recogniser (UILongPressGestureRecognizer): begins when a finger stays down for the
// minimum duration (measured on the process clock), ends when it lifts.
#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace platform {

class Timer;

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    void touchesBegan(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    void stopTimer();
    double minimumPressDuration_ = 0.5;
    std::shared_ptr<Timer> timer_;
};

}  // namespace platform
