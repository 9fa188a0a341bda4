#pragma once
// Pictures compared pixel by pixel: a screenshot of a window against the picture the headless
// path draws of the same screen.
#include <memory>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace windowtest {

class Picture {
public:
    // Takes over an ARGB32 image surface.
    explicit Picture(cairo_surface_t* surface);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    static std::shared_ptr<Picture> fromPNG(const std::string& path);
    int width() const;
    int height() const;
    // 0xRRGGBB of the pixel at (x, y); the picture's alpha is ignored.
    unsigned rgb(int x, int y) const;
    // The pixel's alpha (0..255).
    unsigned alpha(int x, int y) const;
    // A copy of the rectangle at (x, y), clipped to the picture.
    std::shared_ptr<Picture> crop(int x, int y, int width, int height) const;
    bool writePNG(const std::string& path) const;

private:
    cairo_surface_t* surface_;
};

// Where a picture named `name` goes for a person to look at: <build>/snapshots/<name>.png.
std::string snapshotPath(const std::string& name);

struct Offset {
    int x = 0, y = 0;
};

// Where `part` sits inside `whole` (its top-left corner), searched over offsets up to `maxX`,
// `maxY`; none when no offset lets it fit.
std::optional<Offset> locate(const Picture& whole, const Picture& part, int maxX, int maxY);
// The share of the pixels of `part` that differ from `whole` at `at` by more than `tolerance` in
// some channel (0..255).
double differingShare(const Picture& whole, const Picture& part, Offset at, int tolerance);

// Which of two icons of the same size (drawn light on a dark overlay, as the program's message icons
// are) `shot` shows, at the place within x in [minX, maxX] (the icon's left edge) where their common
// pixels agree best: the share of the pixels in which the two icons differ that look as `first`
// draws them (1: `first` exactly, 0: `second` exactly). None when no place shows either icon's
// common pixels (no icon there).
std::optional<double> iconLikeness(const Picture& shot, const Picture& first, const Picture& second, int minX,
                                   int maxX);

}  // namespace windowtest
