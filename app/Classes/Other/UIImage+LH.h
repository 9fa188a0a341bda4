#pragma once
// Images by name, preferring the "_os7" drawing, and stretchable images.
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace LH {

std::shared_ptr<platform::Image> imageWithName(const std::string& name);
std::shared_ptr<platform::Image> resizedImageWithName(const std::string& name);
std::shared_ptr<platform::Image> resizedImageWithName(const std::string& name, double widthRation, double heightRation);

}  // namespace LH
