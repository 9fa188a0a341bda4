#pragma once
// Pan recogniser (UIPanGestureRecognizer): begins once the finger has moved far enough (and the
// should-begin test, when set, agrees), changes with every move, ends when the finger lifts. The
// translation is the finger's way since the touch began, in window points.
#include <functional>

#include "platform/ui/GestureRecognizer.h"

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
public:
    // How far the finger moves before a pan begins.
    static constexpr double kHysteresis = 10;

    Point translation() const { return translation_; }
    // Where the touch began, in window points.
    Point startLocation() const { return start_; }
    // Asked once, when the finger has moved far enough, with the translation then; false makes
    // the recogniser fail for the rest of the touch.
    void setShouldBegin(std::function<bool(Point translation)> test) { shouldBegin_ = std::move(test); }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    Point start_, translation_;
    bool failed_ = false;
    std::function<bool(Point)> shouldBegin_;
};

}  // namespace platform
