/*
 * A plain value of four doubles with named factory colours; components are stored as given, never
 * clamped, and equality compares all four exactly.
 */
#pragma once
// Colours (UIColor): red, green, blue and alpha components from 0 to 1.
#include <memory>

namespace platform {

class Color {
public:
    // Every component starts at 0, alpha included, so a default colour equals clearColor and
    // isClear holds for it.
    Color() = default;
    Color(double r, double g, double b, double a = 1.0) : r_(r), g_(g), b_(b), a_(a) {}

    static Color colorWithRed(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static Color colorWithWhite(double w, double a = 1.0) { return {w, w, w, a}; }
    // Hue, saturation and brightness from 0 to 1.
    static Color colorWithHue(double h, double s, double v, double a = 1.0);

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0}; }
    static Color whiteColor() { return {1, 1, 1}; }
    static Color redColor() { return {1, 0, 0}; }
    static Color greenColor() { return {0, 1, 0}; }
    static Color blueColor() { return {0, 0, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3}; }

    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    double alpha() const { return a_; }
    // Keeps red, green and blue and replaces only alpha.
    Color withAlpha(double a) const { return {r_, g_, b_, a}; }
    // Any alpha at or below zero counts as clear, whatever the other components are.
    bool isClear() const { return a_ <= 0; }
    bool operator==(const Color&) const = default;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

}  // namespace platform
