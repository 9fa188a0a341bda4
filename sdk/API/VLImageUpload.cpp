#include "sdk/API/VLImageUpload.h"

#include <cairo.h>
#include <turbojpeg.h>

namespace VLImageUpload {

namespace {
// Cairo keeps ARGB in native-endian 32-bit words.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr int kCairoPixelFormat = TJPF_BGRA;
#else
constexpr int kCairoPixelFormat = TJPF_ARGB;
#endif
}  // namespace

std::optional<std::string> squareJPEG(const platform::Image& image, int side, double quality) {
    // An image without pixels would come out as a blank square that no one chose to send.
    if (!image.surface() || cairo_surface_status(image.surface()) != CAIRO_STATUS_SUCCESS || side <= 0) {
        return std::nullopt;
    }
    auto size = image.size();
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    // A bitmap context of scale 1, as the phone's image context of a size in points.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    image.drawInRect(cr, platform::Rect(0, 0, side, side));
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    std::optional<std::string> jpeg;
    tjhandle encoder = tjInitCompress();
    if (encoder) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        int q = static_cast<int>(quality * 100 + 0.5);
        if (tjCompress2(encoder, cairo_image_surface_get_data(surface), side, cairo_image_surface_get_stride(surface),
                        side, kCairoPixelFormat, &out, &size, TJSAMP_420, q, 0) == 0) {
            jpeg.emplace(reinterpret_cast<const char*>(out), size);
        }
        tjFree(out);
        tjDestroy(encoder);
    }
    cairo_surface_destroy(surface);
    return jpeg;
}

std::shared_ptr<VLFormData> formData(const platform::Image& image, const std::string& name, int side) {
    auto jpeg = squareJPEG(image, side, 0.5);
    if (!jpeg) return nullptr;
    return std::make_shared<VLFormData>(VLFormData{std::move(*jpeg), name, "", "image/jpeg"});
}

}  // namespace VLImageUpload
