#pragma once
// The picture and text that ask the user to join the device's own network.
#include "platform/ui/View.h"

class LHShowView : public platform::View {
public:
    explicit LHShowView(const platform::Rect& frame);
};
