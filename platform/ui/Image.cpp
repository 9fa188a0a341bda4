/*
 * Loads images into Image objects, each owning one cairo surface reference, and draws them. PNG
 * files and PNG bytes are read by cairo. JPEG bytes are decoded by TurboJPEG straight into a new
 * RGB24 surface, and imageWithData chooses between the two by the leading signature bytes.
 * imageNamed resolves names in the main bundle and caches every result, including a missing one,
 * behind a mutex. Derived images share the surface through an extra reference, and drawInRect
 * paints one slice or up to nine.
 */
#include "platform/ui/Image.h"

#include <map>
#include <mutex>

#include <cairo.h>
#include <turbojpeg.h>

#include <cstring>

#include "platform/Bundle.h"

namespace platform {
namespace {

// True only when the last path component has a dot. For example, "icons/a.png" gives true and
// "a.b/icon" gives false.
bool hasExtension(const std::string& name) {
    auto slash = name.find_last_of('/');
    auto dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

Image::Image(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    // On failure cairo returns an error surface rather than null, so its status is checked and it
    // is still destroyed.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    double scale = path.find("@2x.") != std::string::npos ? 2.0 : path.find("@3x.") != std::string::npos ? 3.0 : 1.0;
    return std::make_shared<Image>(s, scale);
}

namespace {

// The cursor cairo's stream callback advances. It points at the caller's vector, which must
// outlive the read.
struct ByteReader {
    const std::vector<uint8_t>* data;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // A request for more bytes than remain fails the read, so truncated PNG data yields an error
    // surface. The subtraction cannot wrap, because at never passes size.
    if (reader->data->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<Image> pngImage(const std::vector<uint8_t>& data) {
    ByteReader reader{&data};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::make_shared<Image>(s, 1.0);
}

std::shared_ptr<Image> jpegImage(const std::vector<uint8_t>& data) {
    // The handle is destroyed at the end on every path past this check.
    tjhandle handle = tjInitDecompress();
    if (!handle) return nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::shared_ptr<Image> image;
    // The header is read first to size the surface. Dimensions outside 1 to 16384 are refused
    // before anything is allocated.
    if (tjDecompressHeader3(handle, data.data(), static_cast<unsigned long>(data.size()), &width, &height, &subsampling,
                            &colorspace) == 0 &&
        width > 0 && height > 0 && width <= 16384 && height <= 16384) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            // Writing into the surface's memory from outside cairo needs a flush before and
            // mark_dirty after.
            cairo_surface_flush(s);
            // Cairo's RGB24 is a native-endian 32-bit word per pixel: BGRX in memory here.
            int rc = tjDecompress2(handle, data.data(), static_cast<unsigned long>(data.size()),
                                   cairo_image_surface_get_data(s), width, cairo_image_surface_get_stride(s), height,
                                   TJPF_BGRX, 0);
            cairo_surface_mark_dirty(s);
            if (rc == 0) {
                image = std::make_shared<Image>(s, 1.0);
                // The Image now owns the reference. Clearing s keeps the cleanup below from
                // releasing it.
                s = nullptr;
            }
        }
        // Reached when the surface could not be created or the decode failed.
        if (s) cairo_surface_destroy(s);
    }
    tjDestroy(handle);
    return image;
}

}  // namespace

std::shared_ptr<Image> Image::emptyImage() {
    // A 0x0 surface, so size() is zero and drawInRect returns at once.
    return std::make_shared<Image>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0), 1.0);
}

std::shared_ptr<Image> Image::imageWithData(const std::vector<uint8_t>& data) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    if (data.size() >= 4 && std::memcmp(data.data(), png, 4) == 0) return pngImage(data);
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return jpegImage(data);
    return nullptr;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto bundle = Bundle::main();
    if (!bundle) return nullptr;
    // Screens ask for the same few images over and over; a missing image is remembered too.
    static std::mutex mutex;
    // Never freed, so it stays valid during static destruction.
    static auto* cache = new std::map<std::string, std::shared_ptr<Image>>();
    // The bundle path is part of the key, so the same name in another main bundle gets its own
    // entry.
    std::string key = bundle->bundlePath() + "\n" + name;
    // The lock is held while loading, so concurrent requests for one key load it once.
    std::lock_guard lock(mutex);
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    std::shared_ptr<Image> image;
    // For "icon.png", this tries resource "icon@2x" with extension "png", then "icon".
    if (hasExtension(name)) {
        auto dot = name.find_last_of('.');
        std::string base = name.substr(0, dot), ext = name.substr(dot + 1);
        for (const auto& candidate : {base + "@2x", base}) {
            if (auto path = bundle->pathForResource(candidate, ext)) {
                if ((image = imageWithContentsOfFile(*path))) break;
            }
        }
    }
    if (!image) {
        for (const auto& candidate : {name + "@2x", name}) {
            if (auto path = bundle->pathForResource(candidate, "png")) {
                if ((image = imageWithContentsOfFile(*path))) break;
            }
        }
    }
    // A null result is stored too, so a missing image is searched for once per bundle path and
    // name.
    cache->emplace(key, image);
    return image;
}

Size Image::size() const {
    // Pixels divided by scale: a 60x40 pixel image at scale 2 is 30x20 points.
    return {cairo_image_surface_get_width(surface_) / scale_, cairo_image_surface_get_height(surface_) / scale_};
}

std::shared_ptr<Image> Image::copy() const {
    // Shares the pixels by taking a new reference. Each Image releases its own in the destructor.
    auto out = std::make_shared<Image>(cairo_surface_reference(surface_), scale_);
    out->leftCap_ = leftCap_;
    out->topCap_ = topCap_;
    out->mode_ = mode_;
    return out;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const {
    auto out = copy();
    // Negative caps are clamped to 0, which draws the image as one slice.
    out->leftCap_ = std::max(0L, leftCapWidth);
    out->topCap_ = std::max(0L, topCapHeight);
    return out;
}

std::shared_ptr<Image> Image::imageWithRenderingMode(ImageRenderingMode mode) const {
    auto out = copy();
    out->mode_ = mode;
    return out;
}

void Image::drawInRect(cairo_t* cr, const Rect& rect) const {
    if (rect.isEmpty()) return;
    Size sz = size();
    if (sz.width <= 0 || sz.height <= 0) return;
    // Source rectangles (points of the image) and destination rectangles of the nine slices; an
    // image without caps is one slice.
    // Along one axis: one slice without a cap, else cap, the stretched line after it, and the rest.
    auto slices = [](double cap, double extent, double dmin, double dmax, double* src, double* dst) {
        if (cap > 0 && cap + 1 <= extent) {
            double rest = extent - cap - 1;
            double s[] = {0, cap, cap + 1, extent}, d[] = {dmin, dmin + cap, dmax - rest, dmax};
            std::copy(s, s + 4, src), std::copy(d, d + 4, dst);
            return 3;
        }
        src[0] = 0, src[1] = extent, dst[0] = dmin, dst[1] = dmax;
        return 1;
    };
    double sxs[4], dxs[4], sys[4], dys[4];
    int cols = slices(static_cast<double>(leftCap_), sz.width, rect.minX(), rect.maxX(), sxs, dxs);
    int rows = slices(static_cast<double>(topCap_), sz.height, rect.minY(), rect.maxY(), sys, dys);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double sw = sxs[c + 1] - sxs[c], sh = sys[r + 1] - sys[r];
            double dw = dxs[c + 1] - dxs[c], dh = dys[r + 1] - dys[r];
            // Empty slices are skipped. A destination narrower than both caps together makes the
            // middle one negative.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            cairo_save(cr);
            // Slices meet on whole pixels: soft clip edges at a fractional place would leave a
            // faint seam between two slices.
            if (rows * cols > 1) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(cr, dxs[c], dys[r], dw, dh);
            cairo_clip(cr);
            // Antialiasing is restored once the clip is set, so only the clip edge is hard and the
            // image itself is still filtered.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            cairo_translate(cr, dxs[c], dys[r]);
            // Maps the slice's source pixels onto its destination. For example, a 1-point middle
            // column at scale 2 stretched to 81 points scales x by 40.5.
            cairo_scale(cr, dw / sw / scale_, dh / sh / scale_);
            cairo_set_source_surface(cr, surface_, -sxs[c] * scale_, -sys[r] * scale_);
            // PAD repeats the edge pixels beyond the surface, so filtering at a slice's border
            // does not fade to transparent.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

}  // namespace platform
