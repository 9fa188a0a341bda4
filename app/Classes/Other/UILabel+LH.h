#pragma once
// The size a label's text takes.
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

namespace LH {

// The size of the label's text in its font within `size`, on as many lines as needed, the last
// visible one cut.
platform::Size boundingRectWithSize(const platform::Label& label, platform::Size size);

}  // namespace LH
