#pragma once
// The dot of a page of TAPageControl: a class derived from it shows whether its page is current.
#include "platform/ui/View.h"

class TAAbstractDotView : public platform::View {
public:
    explicit TAAbstractDotView(const platform::Rect& frame = {}) : platform::View(frame) {}
    // Each dot class must give its own: the base throws std::logic_error with the reason
    // "You must override <operation> in <class>", a fault of the program, not of its input.
    virtual void initialization();
    virtual void changeActivityState(bool active);
};
