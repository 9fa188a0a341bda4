/*
 * Produces encoded test images in memory: a PNG of one flat colour drawn with cairo, and a JPEG of
 * flat mid-grey pixels compressed with libjpeg-turbo.
 */
#include "tests/support/TestImages.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <cstddef>

namespace testsupport {

std::vector<uint8_t> pngBytes(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.4);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* out, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<uint8_t>*>(out);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

std::vector<uint8_t> jpegBytes(int width, int height) {
    // Three bytes per RGB pixel, all 128; for example, 4 by 2 gives 24 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3), 128);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Pitch 0 means rows are packed width*3 bytes apart; the library allocates `out`, which is
    // copied and then freed with tjFree. Subsampling is 4:4:4 at quality 80.
    tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_444, 80, 0);
    std::vector<uint8_t> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

}  // namespace testsupport
