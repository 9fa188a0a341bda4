/*
 * Converts hue, saturation and brightness to red, green and blue by splitting the hue into six
 * sectors.
 */
#include "platform/ui/Color.h"

#include <cmath>

namespace platform {

Color Color::colorWithHue(double h, double s, double v, double a) {
    // Negative hues clamp to 0 and 1 wraps to 0; h 0.5 becomes 3.0, sector 3, f 0, giving {p, v,
    // v}.
    h = std::fmod(std::max(0.0, h), 1.0) * 6.0;
    int sector = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
    }
}

}  // namespace platform
