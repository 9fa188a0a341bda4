#pragma once
// Image views (UIImageView): show one image scaled by the content mode. Not interactive unless
// told so, as on the phone.
#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }

    Size sizeThatFits(Size size) const override { return image_ ? image_->size() : size; }
    void drawContent(cairo_t* cr) const override;

    // Where `image` lands in `bounds` under `mode`.
    static Rect imageRect(const Image& image, const Rect& bounds, ContentMode mode);

private:
    std::shared_ptr<Image> image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
};

}  // namespace platform
