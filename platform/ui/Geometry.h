#pragma once
// Points, sizes and rectangles in points (CGPoint, CGSize, CGRect, UIEdgeInsets), and the
// transform views use.
#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open, as the platform tests a point against a rectangle.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect unionWith(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// The affine transforms the screens use: a scale, then a rotation (radians, clockwise on the
// screen, as y grows downwards), both about the view's anchor point.
struct ScaleTransform {
    double sx = 1, sy = 1;
    double angle = 0;
    bool isIdentity() const { return sx == 1 && sy == 1 && angle == 0; }
    static ScaleTransform identity() { return {}; }
    static ScaleTransform scale(double x, double y) { return {x, y}; }
    static ScaleTransform rotation(double radians) { return {1, 1, radians}; }
    // This transform followed by a rotation.
    ScaleTransform rotated(double radians) const { return {sx, sy, angle + radians}; }
    // Where a point relative to the anchor goes, and back (a flat scale gives the origin).
    Point apply(Point p) const {
        double x = p.x * sx, y = p.y * sy;
        if (angle == 0) return {x, y};
        double c = std::cos(angle), s = std::sin(angle);
        return {x * c - y * s, x * s + y * c};
    }
    Point invert(Point p) const {
        double x = p.x, y = p.y;
        if (angle != 0) {
            double c = std::cos(angle), s = std::sin(angle);
            x = p.x * c + p.y * s;
            y = -p.x * s + p.y * c;
        }
        return {sx != 0 ? x / sx : 0, sy != 0 ? y / sy : 0};
    }
    bool operator==(const ScaleTransform&) const = default;
};

}  // namespace platform
