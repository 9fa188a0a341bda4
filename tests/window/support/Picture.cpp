/*
 * Wraps a cairo image surface as a Picture whose pixels are read straight from the surface's
 * memory, and compares such pictures with free functions. locate slides a smaller picture over a
 * larger one and keeps the offset with the least summed channel distance; differingShare then
 * counts, at that one offset, every pixel beyond a tolerance; iconLikeness first finds where the
 * pixels two icons share best match the light pixels of a screenshot, then scores the pixels in
 * which the icons differ. Pixel reads do no bounds checks, so each caller bounds its own loops to
 * the pictures' sizes.
 */
#include "tests/window/support/Picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "tests/support/TestSupport.h"

namespace windowtest {

// create_directories does nothing when the folder already exists, so this can run before every
// write.
std::string snapshotPath(const std::string& name) {
    std::string dir = testsupport::binaryDir() + "/snapshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

// The flush makes any pending cairo drawing reach the surface's memory, which rgb and alpha read
// without going through cairo. The Picture owns the surface from here on: the destructor destroys
// it.
Picture::Picture(cairo_surface_t* surface) : surface_(surface) { cairo_surface_flush(surface_); }

Picture::~Picture() { cairo_surface_destroy(surface_); }

// cairo reports a failed load as a surface in an error state rather than as null, so the status is
// checked and that surface is released before returning null.
std::shared_ptr<Picture> Picture::fromPNG(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    return std::make_shared<Picture>(png);
}

int Picture::width() const { return cairo_image_surface_get_width(surface_); }
int Picture::height() const { return cairo_image_surface_get_height(surface_); }

unsigned Picture::rgb(int x, int y) const {
    // Rows are `stride` bytes apart, which can exceed width * 4, so a row's start comes from the
    // stride. Read as a native 32-bit word, the pixel is 0xAARRGGBB; the mask drops the alpha
    // byte. Colours of ARGB32 pixels are premultiplied by alpha, so a half-transparent pixel reads
    // darker.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffffu;
}

unsigned Picture::alpha(int x, int y) const {
    // Only ARGB32 carries alpha; RGB24 pictures, such as a PNG without alpha, count as fully
    // opaque.
    if (cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) return 255;
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x] >> 24;
}

// Clamping keeps the copied rectangle inside the picture: on a 100x50 picture, crop(90, 40, 30,
// 30) keeps x 90 and y 40 and cuts the size to 10x10, and a start past the right edge gives a
// zero-wide picture. SOURCE copies pixels and alpha unchanged instead of blending them over the
// new surface, and the source offset (-x, -y) puts the rectangle's corner at its origin.
std::shared_ptr<Picture> Picture::crop(int x, int y, int width, int height) const {
    x = std::clamp(x, 0, this->width());
    y = std::clamp(y, 0, this->height());
    width = std::clamp(width, 0, this->width() - x);
    height = std::clamp(height, 0, this->height() - y);
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(part);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Picture>(part);
}

bool Picture::writePNG(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {

// The largest absolute difference among the blue, green and red bytes; 0x102030 against 0x182028
// differs by 8 in red, 0 in green and 8 in blue, so it gives 8.
int channelDistance(unsigned a, unsigned b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    }
    return most;
}

}  // namespace

// Every offset from (0, 0) to (maxX, maxY) that keeps `part` inside `whole` is tried, and its cost
// is summed over every 7th row and column of `part` (a 20-wide part samples columns 0, 7 and 14).
// An offset stops adding rows once its cost reaches the best so far, as it can no longer win, and
// strict < keeps the first of equal costs, the top-most, then left-most.
std::optional<Offset> locate(const Picture& whole, const Picture& part, int maxX, int maxY) {
    std::optional<Offset> best;
    long bestCost = std::numeric_limits<long>::max();
    // A sparse grid is enough to tell the right offset from its neighbours: the screens have edges.
    const int step = 7;
    for (int oy = 0; oy <= maxY && oy + part.height() <= whole.height(); ++oy) {
        for (int ox = 0; ox <= maxX && ox + part.width() <= whole.width(); ++ox) {
            long cost = 0;
            for (int y = 0; y < part.height() && cost < bestCost; y += step) {
                for (int x = 0; x < part.width(); x += step) {
                    cost += channelDistance(whole.rgb(ox + x, oy + y), part.rgb(x, y));
                }
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = Offset{ox, oy};
            }
        }
    }
    return best;
}

// A part reaching past the right or bottom edge counts as wholly different (1.0).
double differingShare(const Picture& whole, const Picture& part, Offset at, int tolerance) {
    if (at.x + part.width() > whole.width() || at.y + part.height() > whole.height()) return 1.0;
    long differing = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (channelDistance(whole.rgb(at.x + x, at.y + y), part.rgb(x, y)) > tolerance) ++differing;
        }
    }
    // Every pixel is checked here, not a sparse grid: 80 differing pixels of a 40x20 part give 80
    // / 800 = 0.1.
    return static_cast<double>(differing) / (static_cast<double>(part.width()) * part.height());
}

namespace {

// Light means every channel is at least 128: white and pale greys pass, while (40, 160, 140) fails
// on red.
bool light(unsigned rgb) {
    for (int shift : {0, 8, 16}) {
        if (((rgb >> shift) & 0xff) < 128) return false;
    }
    return true;
}

}  // namespace

std::optional<double> iconLikeness(const Picture& shot, const Picture& first, const Picture& second, int minX,
                                   int maxX) {
    int w = first.width(), h = first.height();
    if (second.width() != w || second.height() != h) return std::nullopt;
    auto drawn = [](const Picture& icon, int x, int y) { return icon.alpha(x, y) >= 128; };
    // -1 lets the first place, even one with no matching pixel, replace it; it stays -1 only when
    // no place fits, which the check before the return turns into none.
    long bestCommon = -1;
    Offset best;
    for (int oy = 0; oy + h <= shot.height(); ++oy) {
        for (int ox = std::max(0, minX); ox <= maxX && ox + w <= shot.width(); ++ox) {
            long common = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    bool mark = drawn(first, x, y);
                    // A pixel counts when both icons agree on it, drawn or blank, and the
                    // screenshot is light exactly where they draw.
                    if (mark == drawn(second, x, y) && mark == light(shot.rgb(ox + x, oy + y))) ++common;
                }
            }
            if (common > bestCommon) bestCommon = common, best = {ox, oy};
        }
    }
    long differing = 0, likeFirst = 0, litCommon = 0, marked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool a = drawn(first, x, y), b = drawn(second, x, y);
            bool lit = light(shot.rgb(best.x + x, best.y + y));
            if (a == b) {
                // Shared drawn pixels are counted with how many of them are lit, for the 80% test
                // below: 50 shared pixels need at least 40 lit.
                if (a) ++marked, litCommon += lit;
                continue;
            }
            ++differing;
            // The icons differ here, so looking like `first` (lit where it draws, dark where it
            // does not) is looking unlike `second`.
            likeFirst += lit == a;
        }
    }
    // The ring both icons share must be there, lit, for the place to hold an icon at all.
    if (bestCommon < 0 || differing == 0 || marked == 0 || litCommon * 10 < marked * 8) return std::nullopt;
    // With 30 differing pixels of which 24 look as `first` draws them, the result is 0.8.
    return static_cast<double>(likeFirst) / static_cast<double>(differing);
}

}  // namespace windowtest
