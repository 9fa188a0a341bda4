#pragma once
// Colours as the program gives them: components from 0 to 255.
#include "platform/ui/Color.h"

namespace LH {

platform::Color colorWithR(double r, double g, double b);
platform::Color randomColor();

}  // namespace LH
