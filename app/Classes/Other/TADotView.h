#pragma once
// A plain ring that fills white when its page is current.
#include "app/Classes/Other/TAAbstractDotView.h"

class TADotView : public TAAbstractDotView {
public:
    explicit TADotView(const platform::Rect& frame = {});
    void initialization() override;
    void changeActivityState(bool active) override;
};
