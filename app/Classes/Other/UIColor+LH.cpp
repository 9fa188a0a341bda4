/*
 * Turns 0 to 255 components into the platform's 0 to 1 colours, and makes random opaque colours.
 */
#include "app/Classes/Other/UIColor+LH.h"

#include <random>

namespace LH {

platform::Color colorWithR(double r, double g, double b) {
    // Each component is divided by 255, so 226 becomes about 0.886; alpha is always 1.
    return platform::Color::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1.0);
}

platform::Color randomColor() {
    static std::mt19937 engine{std::random_device{}()};
    double hue = (engine() % 256) / 256.0;
    // Saturation and brightness fall between 0.5 and just under 1.0, so no random colour is grey
    // or dark.
    double saturation = (engine() % 128) / 256.0 + 0.5;
    double brightness = (engine() % 128) / 256.0 + 0.5;
    return platform::Color::colorWithHue(hue, saturation, brightness, 1.0);
}

}  // namespace LH
