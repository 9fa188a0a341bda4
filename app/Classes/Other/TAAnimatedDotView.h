#pragma once
// The page control's default dot: a ring in its colour that grows to 1.4 times its size and fills
// when its page is current. The platform's transitions end at once: the spring's end state shows.
#include "app/Classes/Other/TAAbstractDotView.h"

class TAAnimatedDotView : public TAAbstractDotView {
public:
    static constexpr double kActiveScale = 1.4;
    // The spring of both transitions (duration, damping; the initial velocity is -20 growing, 0
    // shrinking), kept for a platform that animates.
    static constexpr double kAnimationDuration = 1.0;
    static constexpr double kSpringDamping = 0.5;

    explicit TAAnimatedDotView(const platform::Rect& frame = {});
    void initialization() override;
    void changeActivityState(bool active) override;

    const platform::Color& dotColor() const { return dotColor_; }
    // Also the ring's colour.
    void setDotColor(const platform::Color& color);

    void animateToActiveState();
    void animateToDeactiveState();

private:
    platform::Color dotColor_ = platform::Color::whiteColor();
};
