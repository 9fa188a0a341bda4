#pragma once
// Images (UIImage): loaded by name from the main bundle or from a file, with a scale (name@2x.png
// images are 2x), stretchable caps and a rendering mode.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

enum class ImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

class Image {
public:
    // The image `name` in the main bundle: "name@2x.png", then "name.png", then `name` as given
    // when it carries its own extension. None when no such image exists.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // An image of no size, as a new image object is.
    static std::shared_ptr<Image> emptyImage();
    // A PNG or JPEG image from its bytes, at scale 1; none when the bytes are neither (or broken).
    static std::shared_ptr<Image> imageWithData(const std::vector<uint8_t>& data);
    // Takes one reference of `surface`.
    Image(cairo_surface_t* surface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // In points.
    Size size() const;
    double scale() const { return scale_; }
    cairo_surface_t* surface() const { return surface_; }

    // stretchableImageWithLeftCapWidth:topCapHeight: — the column after the left cap and the row
    // after the top cap are stretched; zero caps stretch the whole image.
    std::shared_ptr<Image> stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;
    long leftCapWidth() const { return leftCap_; }
    long topCapHeight() const { return topCap_; }

    std::shared_ptr<Image> imageWithRenderingMode(ImageRenderingMode mode) const;
    ImageRenderingMode renderingMode() const { return mode_; }

    // Draws the image into `rect` (stretching by its caps when it has any).
    void drawInRect(cairo_t* cr, const Rect& rect) const;

private:
    std::shared_ptr<Image> copy() const;
    cairo_surface_t* surface_;
    double scale_;
    long leftCap_ = 0, topCap_ = 0;
    ImageRenderingMode mode_ = ImageRenderingMode::Automatic;
};

}  // namespace platform
