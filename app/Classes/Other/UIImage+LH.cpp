#include "app/Classes/Other/UIImage+LH.h"

namespace LH {

std::shared_ptr<platform::Image> imageWithName(const std::string& name) {
    // The platform stands in for a system newer than 7.0, so the "_os7" drawing is asked first.
    if (auto image = platform::Image::imageNamed(name + "_os7")) return image;
    return platform::Image::imageNamed(name);
}

std::shared_ptr<platform::Image> resizedImageWithName(const std::string& name) {
    return resizedImageWithName(name, 0.5, 0.5);
}

std::shared_ptr<platform::Image> resizedImageWithName(const std::string& name, double widthRation,
                                                      double heightRation) {
    auto image = imageWithName(name);
    if (!image) return nullptr;
    auto size = image->size();
    return image->stretchableImageWithLeftCapWidth(static_cast<long>(size.width * widthRation),
                                                   static_cast<long>(size.height * heightRation));
}

}  // namespace LH
