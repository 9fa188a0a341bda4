/*
 * Image view drawing: drawContent asks imageRect where the image lands for the content mode, and
 * Image::drawInRect scales it into that rectangle.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace platform {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{{0, 0}, image ? image->size() : Size{}}) {
    image_ = std::move(image);
}

Rect ImageView::imageRect(const Image& image, const Rect& bounds, ContentMode mode) {
    Size s = image.size();
    if (mode == ContentMode::ScaleToFill || s.width <= 0 || s.height <= 0) return bounds;
    double k = 1;
    // Fit takes the smaller ratio so the whole image shows, and Fill takes the larger so the
    // bounds are covered; Center keeps k = 1. For example, a 100x50 image in 50x50 bounds fits as
    // 50x25 at y 12.5.
    if (mode == ContentMode::ScaleAspectFit) k = std::min(bounds.width() / s.width, bounds.height() / s.height);
    if (mode == ContentMode::ScaleAspectFill) k = std::max(bounds.width() / s.width, bounds.height() / s.height);
    double w = s.width * k, h = s.height * k;
    return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
}

void ImageView::drawContent(cairo_t* cr) const {
    if (image_) image_->drawInRect(cr, imageRect(*image_, bounds(), contentMode_));
}

}  // namespace platform
