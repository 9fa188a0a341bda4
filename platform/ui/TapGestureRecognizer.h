#pragma once
// Tap recogniser (UITapGestureRecognizer): recognises after the required number of taps, each
// following the one before within a short interval.
#include "platform/ui/GestureRecognizer.h"

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMaximumTapInterval = 0.35;
    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long n) { tapsRequired_ = n < 1 ? 1 : n; }

    // A finger that wanders further than this is no tap.
    static constexpr double kAllowableMovement = 10;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    Point start_;
    bool moved_ = false;
    long tapsRequired_ = 1;
    long taps_ = 0;
    double lastTapAt_ = 0;
};

}  // namespace platform
