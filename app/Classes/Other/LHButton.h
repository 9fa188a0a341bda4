#pragma once
// A button with its image above its title; `imageRation` is the image's share of the height.
#include "platform/ui/Button.h"

class LHButton : public platform::Button {
public:
    explicit LHButton(const platform::Rect& frame = {});

    double imageRation = 0;

    platform::Rect imageRectForContentRect(const platform::Rect& contentRect) const override;
    platform::Rect titleRectForContentRect(const platform::Rect& contentRect) const override;
};
