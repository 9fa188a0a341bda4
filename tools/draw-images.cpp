// Draws the program's images into the bundle: every image as name.png and name@2x.png.
//   draw-images <bundle folder>
// Images go to <bundle>/Images, the overlay icons to <bundle>/MBProgressHUD.bundle.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CairoPath.h"

namespace {

using Draw = std::function<void(cairo_t*, double w, double h)>;

// One image to draw: width and height are in points, and draw gets them with the context already
// scaled, so the same code draws the 1x and the 2x file.
struct Picture {
    std::string folder;  // below the bundle
    std::string name;
    double width, height;
    Draw draw;
};

// Takes channels in 0..255, as the tables below give them, and converts them to cairo's 0..1.
void rgb(cairo_t* cr, int r, int g, int b, double a = 1.0) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

// Centres the ink box, not the advance: x_bearing and y_bearing run from the origin to the ink's
// top left, so text 40 wide with x_bearing 2, centred at x 100, starts at 100 - 20 - 2 = 78 and
// its ink spans 80 to 120.
void centredText(cairo_t* cr, const char* text, double cx, double cy, double size, bool bold) {
    cairo_select_font_face(cr, "Noto Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

// The point sits at 32% of the width and both arms end at 62%, at 20% and 80% of the height.
void chevronLeft(cairo_t* cr, double w, double h, double stroke) {
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, w * 0.62, h * 0.2);
    cairo_line_to(cr, w * 0.32, h * 0.5);
    cairo_line_to(cr, w * 0.62, h * 0.8);
    cairo_stroke(cr);
}

// With s 20 at (30, 30), the stroke runs from (20, 30) down to (27.6, 37.6), then up to (40.4,
// 22.8).
void check(cairo_t* cr, double cx, double cy, double s, double stroke) {
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - s * 0.5, cy);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.38);
    cairo_line_to(cr, cx + s * 0.52, cy - s * 0.36);
    cairo_stroke(cr);
}

// Two diagonals of an s-by-s square, as two subpaths stroked at once.
void cross(cairo_t* cr, double cx, double cy, double s, double stroke) {
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - s / 2, cy - s / 2);
    cairo_line_to(cr, cx + s / 2, cy + s / 2);
    cairo_move_to(cr, cx + s / 2, cy - s / 2);
    cairo_line_to(cr, cx - s / 2, cy + s / 2);
    cairo_stroke(cr);
}

// The outline is two Béziers meeting at 8% and 92% of the width; the stroke clears the path, so
// the pupil, 20% of the height in radius, is a fresh circle to fill.
void eye(cairo_t* cr, double w, double h, int r, int g, int b) {
    rgb(cr, r, g, b);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, w * 0.08, h / 2);
    cairo_curve_to(cr, w * 0.3, h * 0.05, w * 0.7, h * 0.05, w * 0.92, h / 2);
    cairo_curve_to(cr, w * 0.7, h * 0.95, w * 0.3, h * 0.95, w * 0.08, h / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, h * 0.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

// The air cleaner: a tall rounded body with a grille and a status light.
void airCleaner(cairo_t* cr, double x, double y, double w, double h, int r, int g, int b) {
    // Its four grille lines, at 42%, 54%, 66% and 78% of the height, are stroked together, and
    // each stroke width has a floor so small icons keep visible lines. The status light is always
    // the same green, whatever colour the body takes.
    rgb(cr, r, g, b);
    platform::addRoundedRect(cr, x, y, w, h, w * 0.18);
    cairo_set_line_width(cr, std::max(1.5, w * 0.06));
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        double ly = y + h * (0.42 + i * 0.12);
        cairo_move_to(cr, x + w * 0.22, ly);
        cairo_line_to(cr, x + w * 0.78, ly);
    }
    cairo_set_line_width(cr, std::max(1.0, w * 0.04));
    cairo_stroke(cr);
    rgb(cr, 60, 190, 150);
    cairo_arc(cr, x + w / 2, y + h * 0.2, w * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Three airflow curves, the program's mark.
void airMark(cairo_t* cr, double cx, double cy, double s) {
    // Draws in the caller's current colour: three curves starting at cx - 0.45s, one row a quarter
    // of s apart, each 0.15s shorter than the one above; s 48 gives lengths 38.4, 31.2 and 24.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.08);
    for (int i = 0; i < 3; ++i) {
        double y = cy - s * 0.25 + i * s * 0.25;
        double len = s * (0.8 - i * 0.15);
        cairo_move_to(cr, cx - s * 0.45, y);
        cairo_curve_to(cr, cx - s * 0.1, y - s * 0.12, cx + s * 0.1, y + s * 0.12, cx - s * 0.45 + len, y);
        cairo_stroke(cr);
    }
}

// The mirror of chevronLeft, pointing right, with its point at 70% of the width.
void chevronRight(cairo_t* cr, double w, double h, double stroke) {
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, w * 0.3, h * 0.2);
    cairo_line_to(cr, w * 0.7, h * 0.5);
    cairo_line_to(cr, w * 0.3, h * 0.8);
    cairo_stroke(cr);
}

// A device icon of the list: the air cleaner in a disc, coloured by its state.
void deviceIcon(cairo_t* cr, double w, double h, int r, int g, int b) {
    // The disc is the state colour at 15% opacity, its radius one unit short of the edge; the body
    // fills the middle third of the width.
    rgb(cr, r, g, b, 0.15);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    airCleaner(cr, w * 0.33, h * 0.16, w * 0.34, h * 0.68, r, g, b);
}

// A banner of the carousel: a sky of two colours, soft hills, leaves of clean air and the air
// cleaner; no words, so that it suits every language.
void banner(cairo_t* cr, double w, double h, int top[3], int bottom[3], double cleanerX, int seed) {
    // Each hill is filled down to the bottom edge, so where they overlap at 18% opacity the ground
    // lightens toward the bottom.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, top[0] / 255.0, top[1] / 255.0, top[2] / 255.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom[0] / 255.0, bottom[1] / 255.0, bottom[2] / 255.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    rgb(cr, 255, 255, 255, 0.18);
    for (int i = 0; i < 3; ++i) {
        double y = h * (0.62 + i * 0.12);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y - h * 0.12, w * 0.6, y + h * 0.1, w, y - h * 0.05);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    rgb(cr, 255, 255, 255, 0.85);
    for (int i = 0; i < 5; ++i) {
        // The column index (3i + seed) mod 5 takes each of the five columns once, since 3 and 5
        // share no factor, while the row index (i + seed) mod 4 repeats one row. With seed 0 the
        // columns are 0, 3, 1, 4, 2 (x at 12%, 63%, 29%, 80%, 46%) and the rows 0, 1, 2, 3, 0.
        double x = w * (0.12 + 0.17 * ((i * 3 + seed) % 5)), y = h * (0.18 + 0.09 * ((i + seed) % 4));
        airMark(cr, x, y, h * 0.12);
    }
    rgb(cr, 255, 255, 255);
    // A white plate 0.34h wide, centred on cleanerX, sits behind a dark cleaner 0.28h wide, so
    // 0.03h of plate shows on each side.
    platform::addRoundedRect(cr, cleanerX - h * 0.17, h * 0.22, h * 0.34, h * 0.66, h * 0.06);
    cairo_fill(cr);
    airCleaner(cr, cleanerX - h * 0.14, h * 0.26, h * 0.28, h * 0.58, 24, 31, 33);
}

// Each entry names the folder below the bundle, the file name without extension, the size in
// points and the drawer.
std::vector<Picture> pictures() {
    return {
        {"Images", "APP-3-1", 22, 22,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             chevronLeft(cr, w, h, 2.4);
         }},
        {"Images", "APP-01_02", 50, 50,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 24, 31, 33);
             // A rounded outline, a third of the width by about half the height, stroked, with a
             // filled dot near its bottom.
             platform::addRoundedRect(cr, w * 0.34, h * 0.22, w * 0.32, h * 0.56, 4);
             cairo_set_line_width(cr, 2);
             cairo_stroke(cr);
             cairo_arc(cr, w / 2, h * 0.7, 1.6, 0, 2 * M_PI);
             cairo_fill(cr);
         }},
        {"Images", "APP-01_03", 50, 50,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 24, 31, 33);
             cairo_set_line_width(cr, 2);
             // In cairo's y-down space, angles from pi to 2 pi sweep over the top, so this is an
             // upper half circle, continued down on its right; the left leg is a separate subpath,
             // and the rounded box under them is filled.
             cairo_arc(cr, w / 2, h * 0.42, w * 0.1, M_PI, 2 * M_PI);
             cairo_line_to(cr, w * 0.6, h * 0.48);
             cairo_move_to(cr, w * 0.4, h * 0.48);
             cairo_line_to(cr, w * 0.4, h * 0.42);
             cairo_stroke(cr);
             platform::addRoundedRect(cr, w * 0.32, h * 0.48, w * 0.36, h * 0.3, 3);
             cairo_fill(cr);
         }},
        {"Images", "APP-01_05", 100, 50,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             // On half-unit coordinates a 1-unit stroke covers exactly one pixel row at 1x;
             // fill_preserve keeps the path so the same outline can be stroked grey.
             platform::addRoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 8);
             cairo_fill_preserve(cr);
             rgb(cr, 205, 208, 212);
             cairo_set_line_width(cr, 1);
             cairo_stroke(cr);
         }},
        {"Images", "APP-01_01", 160, 60,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 40, 160, 140);
             // The mark fills a square of 0.8h at the left, and the text is centred at 62% of the
             // width.
             airMark(cr, h * 0.5, h * 0.5, h * 0.8);
             rgb(cr, 24, 31, 33);
             centredText(cr, "Tolvane", w * 0.62, h * 0.5, h * 0.42, true);
         }},
        // The launch screen (Info key UILaunchImageFile): the sign-in screen's ground with the
        // program's mark, shown while the program starts.
        {"Images", "LaunchImage", 375, 667,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 237, 238, 239);
             cairo_paint(cr);
             // Lays out the block of APP-01_01 again at 64% of the screen's width, keeping its
             // 160:60 ratio: with w 375 the block is 240 by 90 at (67.5, 235.14), the mark is 72
             // across and centred at (112.5, 280.14), and the text is centred at x 216.3 with size
             // 37.8.
             double mw = w * 0.64, mh = mw * 60 / 160, x = (w - mw) / 2, y = h * 0.42 - mh / 2;
             rgb(cr, 40, 160, 140);
             airMark(cr, x + mh * 0.5, y + mh * 0.5, mh * 0.8);
             rgb(cr, 24, 31, 33);
             centredText(cr, "Tolvane", x + mw * 0.62, y + mh * 0.5, mh * 0.42, true);
         }},
        {"Images", "LOGO-1", 196, 43.55555555555556,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 24, 31, 33);
             // The text's size is 70% of the height; with a fractional height, render rounds the
             // files up to 44 pixels tall at 1x and 88 at 2x.
             centredText(cr, "FENLOW", w / 2, h / 2, h * 0.7, true);
         }},
        {"Images", "APP-3-4", 100, 35,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 40, 160, 140);
             platform::addRoundedRect(cr, 0, 0, w, h, 6);
             cairo_fill(cr);
         }},
        {"Images", "APP-3-5", 100, 35,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 28, 120, 105);
             platform::addRoundedRect(cr, 0, 0, w, h, 6);
             cairo_fill(cr);
         }},
        {"Images", "眼睛", 30, 20, [](cairo_t* cr, double w, double h) { eye(cr, w, h, 150, 150, 150); }},
        {"Images", "绿眼睛", 30, 20, [](cairo_t* cr, double w, double h) { eye(cr, w, h, 40, 160, 140); }},
        {"Images", "背景-1", 375, 667,
         [](cairo_t* cr, double w, double h) {
             cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
             // The gradient alone fills the picture, so the width is not needed.
             cairo_pattern_add_color_stop_rgb(p, 0, 24 / 255.0, 31 / 255.0, 33 / 255.0);
             cairo_pattern_add_color_stop_rgb(p, 1, 40 / 255.0, 110 / 255.0, 105 / 255.0);
             cairo_set_source(cr, p);
             cairo_paint(cr);
             cairo_pattern_destroy(p);
             (void)w;
         }},
        {"Images", "成功-1", 60, 60,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 60, 190, 150);
             // The radius leaves one unit between the disc's edge and the image's edge.
             cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
             cairo_fill(cr);
             rgb(cr, 255, 255, 255);
             check(cr, w / 2, h / 2, w * 0.45, 4);
         }},
        {"Images", "功能返回", 35, 35,
         [](cairo_t* cr, double w, double h) {
             // A dark disc at 80% opacity under a white cross 35% of the width across.
             rgb(cr, 24, 31, 33, 0.8);
             cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
             cairo_fill(cr);
             rgb(cr, 255, 255, 255);
             cross(cr, w / 2, h / 2, w * 0.35, 2.2);
         }},
        {"Images", "添加", 22, 22,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             // Two strokes crossing at the centre, each reaching from 15% to 85% of the size.
             cairo_set_line_width(cr, 2.4);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, w / 2, h * 0.15);
             cairo_line_to(cr, w / 2, h * 0.85);
             cairo_move_to(cr, w * 0.15, h / 2);
             cairo_line_to(cr, w * 0.85, h / 2);
             cairo_stroke(cr);
         }},
        {"Images", "返回", 22, 22,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             chevronLeft(cr, w, h, 2.4);
         }},
        {"Images", "线条01", 10, 20,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 180, 180, 185);
             chevronRight(cr, w, h, 1.6);
         }},
        {"Images", "设备2", 60, 60, [](cairo_t* cr, double w, double h) { deviceIcon(cr, w, h, 0, 160, 90); }},
        {"Images", "设备4", 60, 60, [](cairo_t* cr, double w, double h) { deviceIcon(cr, w, h, 150, 150, 155); }},
        {"Images", "C03", 375, 200,
         [](cairo_t* cr, double w, double h) {
             // The five banners differ only in sky colours, where the cleaner stands and the seed
             // that shifts the marks.
             int top[3] = {40, 160, 140}, bottom[3] = {24, 90, 110};
             banner(cr, w, h, top, bottom, w * 0.78, 0);
         }},
        {"Images", "C04", 375, 200,
         [](cairo_t* cr, double w, double h) {
             int top[3] = {70, 150, 210}, bottom[3] = {30, 80, 140};
             banner(cr, w, h, top, bottom, w * 0.22, 1);
         }},
        {"Images", "H03", 375, 200,
         [](cairo_t* cr, double w, double h) {
             int top[3] = {120, 190, 120}, bottom[3] = {40, 120, 80};
             banner(cr, w, h, top, bottom, w * 0.5, 2);
         }},
        {"Images", "H05", 375, 200,
         [](cairo_t* cr, double w, double h) {
             int top[3] = {240, 170, 90}, bottom[3] = {200, 90, 70};
             banner(cr, w, h, top, bottom, w * 0.75, 3);
         }},
        {"Images", "H06", 375, 200,
         [](cairo_t* cr, double w, double h) {
             int top[3] = {150, 120, 200}, bottom[3] = {60, 50, 120};
             banner(cr, w, h, top, bottom, w * 0.3, 4);
         }},
        {"Images", "find_heater", 60, 60,
         [](cairo_t* cr, double w, double h) { airCleaner(cr, w * 0.28, h * 0.06, w * 0.44, h * 0.88, 24, 31, 33); }},
        {"Images", "checkbox", 22, 22,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 150, 150, 150);
             // Inset by 2 so the 1.5-wide stroke stays within the 22-unit image.
             platform::addRoundedRect(cr, 2, 2, w - 4, h - 4, 3);
             cairo_set_line_width(cr, 1.5);
             cairo_stroke(cr);
         }},
        {"Images", "checkbox_selected", 22, 22,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 40, 160, 140);
             platform::addRoundedRect(cr, 2, 2, w - 4, h - 4, 3);
             cairo_fill(cr);
             rgb(cr, 255, 255, 255);
             check(cr, w / 2, h / 2, w * 0.5, 2);
         }},
        {"MBProgressHUD.bundle", "error", 37, 37,
         [](cairo_t* cr, double w, double h) {
             // The overlay icons are white lines only. At w 37 the ring has radius 16.5, so its
             // 2-wide stroke ends at 17.5, inside the half-width of 18.5.
             rgb(cr, 255, 255, 255);
             cairo_set_line_width(cr, 2);
             cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
             cairo_stroke(cr);
             cross(cr, w / 2, h / 2, w * 0.36, 2.5);
         }},
        // Information that is neither good news nor a failure (an empty device list).
        {"MBProgressHUD.bundle", "info", 37, 37,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             cairo_set_line_width(cr, 2);
             cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
             cairo_stroke(cr);
             // A dot at 30% of the height over a bar from 46% to 72%: an upright mark.
             cairo_arc(cr, w / 2, h * 0.3, w * 0.055, 0, 2 * M_PI);
             cairo_fill(cr);
             cairo_set_line_width(cr, 2.5);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_move_to(cr, w / 2, h * 0.46);
             cairo_line_to(cr, w / 2, h * 0.72);
             cairo_stroke(cr);
         }},
        {"MBProgressHUD.bundle", "success", 37, 37,
         [](cairo_t* cr, double w, double h) {
             rgb(cr, 255, 255, 255);
             cairo_set_line_width(cr, 2);
             cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
             cairo_stroke(cr);
             check(cr, w / 2, h / 2, w * 0.42, 2.5);
         }},
    };
}

// ---- The control screens' pictures -------------------------------------------------------------

// The five control icons, drawn in one colour: features, timer, fan, smart, power.
void featuresIcon(cairo_t* cr, double w, double h) {
    // A 2x2 block of rounded squares, centred: at w 30, s is 8.4, the gap 2.4 and x0 = 15 - 8.4 -
    // 1.2 = 5.4, so the squares start at 5.4 and 16.2 and the last ends at 24.6, 5.4 from the
    // edge. One fill covers all four.
    double s = w * 0.28, gap = w * 0.08, x0 = w / 2 - s - gap / 2, y0 = h / 2 - s - gap / 2;
    for (int i = 0; i < 4; ++i) {
        platform::addRoundedRect(cr, x0 + (i % 2) * (s + gap), y0 + (i / 2) * (s + gap), s, s, s * 0.25);
    }
    cairo_fill(cr);
}

void timerIcon(cairo_t* cr, double w, double h) {
    // The stroke clears the ring's path, so the hands and the bar on top start new subpaths and
    // are stroked together at the same width.
    cairo_set_line_width(cr, w * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, w / 2, h * 0.54, w * 0.34, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.54);
    cairo_line_to(cr, w / 2, h * 0.34);
    cairo_move_to(cr, w / 2, h * 0.54);
    cairo_line_to(cr, w * 0.64, h * 0.62);
    cairo_move_to(cr, w * 0.4, h * 0.1);
    cairo_line_to(cr, w * 0.6, h * 0.1);
    cairo_stroke(cr);
}

// Each blade is drawn in a frame turned a further 120 degrees about the centre; save and restore
// undo the turn before the next blade, and each fill clears its path.
void fanIcon(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 3; ++i) {
        double a = i * 2 * M_PI / 3;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, r * 0.2, -r * 0.9, r * 0.9, -r * 0.8, r * 0.55, -r * 0.15);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, cx, cy, r * 0.14, 0, 2 * M_PI);
    cairo_fill(cr);
}

void smartIcon(cairo_t* cr, double w, double h) {
    cairo_set_line_width(cr, w * 0.07);
    // A ring at 36% of the width with a bold letter centred in it.
    cairo_arc(cr, w / 2, h / 2, w * 0.36, 0, 2 * M_PI);
    cairo_stroke(cr);
    centredText(cr, "A", w / 2, h / 2, h * 0.42, true);
}

void powerSymbol(cairo_t* cr, double cx, double cy, double r, double stroke) {
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arc runs clockwise from 0.6 radians right of the top round to 0.6 left of it, leaving a
    // 1.2-radian gap at the top; the line then comes down through that gap from 1.15r above the
    // centre to 0.25r above it.
    cairo_arc(cr, cx, cy, r, -M_PI / 2 + 0.6, -M_PI / 2 - 0.6 + 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - r * 1.15);
    cairo_line_to(cr, cx, cy - r * 0.25);
    cairo_stroke(cr);
}

using Icon = void (*)(cairo_t*, double, double);
// Adapts the centre-and-radius drawers to the Icon signature, taking the size of a 30-unit tab.
void fanTabIcon(cairo_t* cr, double w, double h) { fanIcon(cr, w / 2, h / 2, w * 0.62); }
void powerTabIcon(cairo_t* cr, double w, double h) { powerSymbol(cr, w / 2, h * 0.55, w * 0.32, w * 0.08); }

// A fan picture of the wind screen: the fan in a ring, with `level` bars under it (0: the moon).
void fanLevel(cairo_t* cr, double w, double h, int level) {
    // A white disc with a 6-wide green ring whose outer edge is 3 units inside the image. Level 0
    // draws a moon, a white disc laid over a dark one, and returns before the fan and bars.
    rgb(cr, 255, 255, 255);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 40, 160, 140);
    cairo_set_line_width(cr, 6);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 6, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (level == 0) {
        rgb(cr, 70, 90, 140);
        cairo_arc(cr, w / 2, h * 0.45, w * 0.22, 0, 2 * M_PI);
        cairo_fill(cr);
        rgb(cr, 255, 255, 255);
        cairo_arc(cr, w * 0.58, h * 0.38, w * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        return;
    }
    fanIcon(cr, w / 2, h * 0.42, w * 0.24);
    // The bars are centred as a group: with w 220 and level 3, each bar is 13.2 wide with 6.6
    // between them, total 52.8, so the first starts at 110 - 26.4 = 83.6; their heights, 8.8, 13.2
    // and 17.6, all end at 80% of the height.
    double bar = w * 0.06, gap = w * 0.03, total = level * bar + (level - 1) * gap;
    for (int i = 0; i < level; ++i) {
        double bh = h * (0.04 + 0.02 * i);
        platform::addRoundedRect(cr, w / 2 - total / 2 + i * (bar + gap), h * 0.8 - bh, bar, bh, 2);
    }
    cairo_fill(cr);
}

// A grade's panel of the smart screen: a sky from `top` to `bottom` with soft hills.
void gradePanel(cairo_t* cr, double w, double h, int top[3], int bottom[3]) {
    // The same sky as banner's, with two hills and no marks.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, top[0] / 255.0, top[1] / 255.0, top[2] / 255.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom[0] / 255.0, bottom[1] / 255.0, bottom[2] / 255.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    rgb(cr, 255, 255, 255, 0.15);
    for (int i = 0; i < 2; ++i) {
        double y = h * (0.75 + i * 0.1);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.35, y - h * 0.1, w * 0.65, y + h * 0.08, w, y - h * 0.04);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// A function card: white with a grey edge (off) or green (on), the function's mark on the left.
// Its corners are rounded little enough to leave the bottom right corner to the card's name, which
// the functions tab sets there.
void functionCard(cairo_t* cr, double w, double h, bool on,
                  const std::function<void(cairo_t*, double, double, double)>& mark) {
    // Inset by 2 so the 2-wide edge stays inside. Each branch leaves the mark's colour as the
    // current source, white on the green card and grey on the white one, and the mark gets a
    // square at the left: on 188 by 128, centre (64, 64) and size 33.28.
    platform::addRoundedRect(cr, 2, 2, w - 4, h - 4, 8);
    if (on) {
        rgb(cr, 40, 160, 140);
        cairo_fill(cr);
        rgb(cr, 255, 255, 255);
    } else {
        rgb(cr, 255, 255, 255);
        cairo_fill_preserve(cr);
        rgb(cr, 205, 208, 212);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        rgb(cr, 150, 150, 155);
    }
    mark(cr, h * 0.5, h * 0.5, h * 0.26);
}

void uvMark(cairo_t* cr, double cx, double cy, double r) {
    // A disc of 0.45r and eight rays, one every 45 degrees, from 0.7r out to r, stroked together.
    cairo_arc(cr, cx, cy, r * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, r * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.7, cy + std::sin(a) * r * 0.7);
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_stroke(cr);
}

void anionMark(cairo_t* cr, double cx, double cy, double r) {
    // A ring of 0.8r with a horizontal bar through its centre.
    cairo_set_line_width(cr, r * 0.14);
    cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - r * 0.4, cy);
    cairo_line_to(cr, cx + r * 0.4, cy);
    cairo_stroke(cr);
}

void ozoneMark(cairo_t* cr, double cx, double cy, double r) {
    // A large letter moved left, with a smaller digit low at its right.
    centredText(cr, "O", cx - r * 0.15, cy, r * 1.5, true);
    centredText(cr, "3", cx + r * 0.7, cy + r * 0.45, r * 0.8, true);
}

void dropMark(cairo_t* cr, double cx, double cy, double r) {
    // From the tip the right side curves down to (cx + 0.7r, cy + 0.35r), exactly where the arc
    // starts, so the arc adds no joining line; the arc from 0 to pi sweeps the bottom, and the
    // left curve returns to the tip.
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.2, cy - r * 0.4, cx + r * 0.75, cy, cx + r * 0.7, cy + r * 0.35);
    cairo_arc(cr, cx, cy + r * 0.35, r * 0.7, 0, M_PI);
    cairo_curve_to(cr, cx - r * 0.75, cy, cx - r * 0.2, cy - r * 0.4, cx, cy - r);
    cairo_fill(cr);
}

void boltMark(cairo_t* cr, double cx, double cy, double r) {
    // Six points, each mirrored through the centre by another, filled as one polygon.
    cairo_move_to(cr, cx + r * 0.2, cy - r);
    cairo_line_to(cr, cx - r * 0.5, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.02, cy + r * 0.1);
    cairo_line_to(cr, cx - r * 0.2, cy + r);
    cairo_line_to(cr, cx + r * 0.5, cy - r * 0.1);
    cairo_line_to(cr, cx + r * 0.02, cy - r * 0.1);
    cairo_close_path(cr);
    cairo_fill(cr);
}

std::vector<Picture> controlPictures() {
    std::vector<Picture> out;
    // Tab icons: grey for a tab not chosen ("...h"), green for the chosen one.
    struct Tab {
        // The grey image's name, drawn for a tab not chosen.
        const char* off;
        // The green image's name, drawn for the chosen tab.
        const char* on;
        Icon icon;
    };
    const Tab tabs[] = {{"APP-11-05h", "APP-11-5", featuresIcon},
                        {"APP-11-06h", "APP-11-6", timerIcon},
                        {"APP-11-07h", "APP-11-7", fanTabIcon},
                        {"智能-1", "智能-2", smartIcon},
                        {"APP-11-09h", "APP-11-9", powerTabIcon}};
    for (const auto& tab : tabs) {
        // The pointer is captured by value because the lambdas run in main, after controlPictures
        // and its tabs array are gone.
        Icon icon = tab.icon;
        out.push_back({"Images", tab.off, 30, 30, [icon](cairo_t* cr, double w, double h) {
                           rgb(cr, 150, 150, 155);
                           icon(cr, w, h);
                       }});
        out.push_back({"Images", tab.on, 30, 30, [icon](cairo_t* cr, double w, double h) {
                           // The chosen tabs take this green, not the (40, 160, 140) the other
                           // pictures use.
                           rgb(cr, 54, 119, 46);
                           icon(cr, w, h);
                       }});
    }
    out.push_back({"Images", "main_badge", 18, 18, [](cairo_t* cr, double w, double h) {
                       rgb(cr, 230, 60, 50);
                       cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
                       cairo_fill(cr);
                   }});
    out.push_back({"Images", "主界面背景", 375, 667, [](cairo_t* cr, double w, double h) {
                       cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
                       cairo_pattern_add_color_stop_rgb(p, 0, 24 / 255.0, 60 / 255.0, 70 / 255.0);
                       cairo_pattern_add_color_stop_rgb(p, 0.55, 40 / 255.0, 130 / 255.0, 120 / 255.0);
                       cairo_pattern_add_color_stop_rgb(p, 1, 60 / 255.0, 170 / 255.0, 140 / 255.0);
                       cairo_set_source(cr, p);
                       cairo_paint(cr);
                       cairo_pattern_destroy(p);
                       (void)w;
                   }});
    // Power: the symbol on a green disc (on) or a grey one (off).
    for (bool on : {true, false}) {
        // Power: the symbol on a green disc (on) or a grey one (off), centred slightly below the
        // middle of the disc.
        out.push_back({"Images", on ? "电源开" : "电源关", 200, 200, [on](cairo_t* cr, double w, double h) {
                           if (on)
                               rgb(cr, 40, 160, 140);
                           else
                               rgb(cr, 190, 192, 196);
                           cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
                           cairo_fill(cr);
                           rgb(cr, 255, 255, 255);
                           powerSymbol(cr, w / 2, h * 0.53, w * 0.24, w * 0.06);
                       }});
    }
    // Wind: sleep and levels 1 to 5.
    const std::pair<const char*, int> levels[] = {{"睡眠", 0}, {"1级", 1},      {"2级", 2},
                                                  {"三级", 3}, {"四档切图", 4}, {"五档切图", 5}};
    for (auto [name, level] : levels) {
        // C++17 lambdas cannot capture a structured binding, so the level is copied into a plain
        // variable first.
        int l = level;
        out.push_back({"Images", name, 220, 220, [l](cairo_t* cr, double w, double h) { fanLevel(cr, w, h, l); }});
    }
    // Smart: the grades' panels, clean air to heavy pollution, and a grey one for no reading.
    struct Grade {
        const char* name;
        int top[3], bottom[3];
    };
    const Grade grades[] = {{"背景-3", {60, 170, 220}, {60, 190, 150}},
                            {"好", {90, 180, 120}, {160, 200, 90}},
                            {"中", {230, 170, 70}, {220, 120, 60}},
                            {"差", {170, 80, 80}, {110, 60, 90}},
                            {"无读数", {150, 160, 170}, {120, 128, 138}}};
    for (const auto& g : grades) {
        // The copy puts the arrays in each lambda; mutable is needed because gradePanel takes
        // non-const int pointers and a plain lambda's captures are const.
        Grade grade = g;
        out.push_back({"Images", grade.name, 375, 300, [grade](cairo_t* cr, double w, double h) mutable {
                           gradePanel(cr, w, h, grade.top, grade.bottom);
                       }});
    }
    // Timer: the lit and the dimmed button, and the countdown's panel.
    for (bool lit : {true, false}) {
        out.push_back({"Images", lit ? "启动" : "暂停", 130, 46, [lit](cairo_t* cr, double w, double h) {
                           if (lit)
                               rgb(cr, 40, 160, 140);
                           else
                               rgb(cr, 190, 192, 196);
                           // A radius of half the height rounds the ends into semicircles.
                           platform::addRoundedRect(cr, 0, 0, w, h, h / 2);
                           cairo_fill(cr);
                       }});
    }
    out.push_back({"Images", "倒计时底", 300, 80, [](cairo_t* cr, double w, double h) {
                       rgb(cr, 255, 255, 255);
                       platform::addRoundedRect(cr, 1, 1, w - 2, h - 2, 14);
                       cairo_fill_preserve(cr);
                       rgb(cr, 205, 208, 212);
                       cairo_set_line_width(cr, 1.5);
                       cairo_stroke(cr);
                   }});
    // Functions: each card off and on.
    struct Function {
        const char* name;
        void (*mark)(cairo_t*, double, double, double);
    };
    const Function functions[] = {
        {"紫外线", uvMark}, {"负离子", anionMark}, {"臭氧", ozoneMark}, {"加湿", dropMark}, {"静电", boltMark}};
    for (const auto& f : functions) {
        auto mark = f.mark;
        for (bool on : {false, true}) {
            // Each function gives two cards, off and then on, named with the suffix -关 or -开; the
            // five give ten.
            out.push_back({"Images", std::string(f.name) + (on ? "-开" : "-关"), 188, 128,
                           [mark, on](cairo_t* cr, double w, double h) { functionCard(cr, w, h, on, mark); }});
        }
    }
    // The gauge: its dial and the frame of its button.
    out.push_back({"Images", "检测圈2", 300, 300, [](cairo_t* cr, double w, double h) {
                       cairo_set_line_width(cr, 14);
                       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                       // Subtracting 90 degrees turns cairo's zero (pointing right) to point up,
                       // so the arc spans 268 degrees over the top, from -224 to 44 degrees,
                       // leaving a 92-degree gap at the bottom; its centre sits 20 below the
                       // middle.
                       double start = (-134 - 90) * M_PI / 180, end = (134 - 90) * M_PI / 180;
                       rgb(cr, 40, 160, 140);
                       cairo_arc(cr, w / 2, h / 2 + 20, w * 0.4, start, end);
                       cairo_stroke(cr);
                   }});
    out.push_back({"Images", "线框", 100, 40, [](cairo_t* cr, double w, double h) {
                       rgb(cr, 40, 160, 140);
                       platform::addRoundedRect(cr, 1, 1, w - 2, h - 2, 8);
                       cairo_set_line_width(cr, 1.5);
                       cairo_stroke(cr);
                   }});
    return out;
}

// ---- End of the control screens' pictures --------------------------------------------------------

bool render(const Picture& p, const std::string& path, double scale) {
    // The pixel size is rounded up: APP-01_01 at 2x is 320 by 120, and LOGO-1 is 44 pixels tall at
    // 1x. The new surface starts transparent, and cairo_scale lets each drawer work in points; the
    // result is false when the PNG cannot be written.
    int pw = static_cast<int>(std::ceil(p.width * scale)), ph = static_cast<int>(std::ceil(p.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    p.draw(cr, p.width, p.height);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Needs exactly the bundle folder, else exit code 2. Every picture of both tables is written at 1x
// and 2x into its folder, created as needed; the first file that cannot be written stops the run
// with code 1, leaving the files written before it in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-images <bundle folder>\n");
        return 2;
    }
    std::string bundle = argv[1];
    auto all = pictures();
    // The pictures are moved out of the temporary vector rather than copied.
    for (auto& p : controlPictures()) all.push_back(std::move(p));
    for (const auto& p : all) {
        std::string folder = bundle + "/" + p.folder;
        std::filesystem::create_directories(folder);
        if (!render(p, folder + "/" + p.name + ".png", 1.0) || !render(p, folder + "/" + p.name + "@2x.png", 2.0)) {
            std::fprintf(stderr, "draw-images: cannot write %s\n", p.name.c_str());
            return 1;
        }
    }
    return 0;
}
