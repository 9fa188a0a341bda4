#pragma once
// The text a screen's field holds, empty when the field or its text is gone.
#include <memory>
#include <string>

#include "platform/ui/TextField.h"

namespace LH {

std::string text(const std::weak_ptr<platform::TextField>& field);

}  // namespace LH
