// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

namespace brimlux::imaging {

/// A rectangle of whole pixels in working-space coordinates: origin at the
/// lower-left corner, y growing upwards; pixel (i, j) covers [i, i+1) × [j, j+1)
/// and has its centre at (i + 0.5, j + 0.5).
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;

    static IRect infinite() { return {INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2}; }
    bool isInfinite() const { return w >= INT_MAX / 2; }
    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int top() const { return y + h; }
    long long area() const { return empty() ? 0 : (long long)w * h; }

    bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < top(); }
    bool contains(const IRect& o) const {
        return o.empty() || (o.x >= x && o.y >= y && o.right() <= right() && o.top() <= top());
    }
    IRect intersected(const IRect& o) const {
        int nx = std::max(x, o.x), ny = std::max(y, o.y);
        int nr = std::min(right(), o.right()), nt = std::min(top(), o.top());
        if (nr <= nx || nt <= ny) return {nx, ny, 0, 0};
        return {nx, ny, nr - nx, nt - ny};
    }
    IRect united(const IRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        int nx = std::min(x, o.x), ny = std::min(y, o.y);
        int nr = std::max(right(), o.right()), nt = std::max(top(), o.top());
        return {nx, ny, nr - nx, nt - ny};
    }
    IRect outset(int d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
    bool operator==(const IRect&) const = default;
};

/// A rectangle in working-space coordinates as callers give it (fractional allowed).
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    /// The whole-pixel rectangle a render of this rectangle produces: the origin
    /// rounds to the nearest pixel and the size to the nearest whole number, so a
    /// request for W × H pixels always yields W × H pixels.
    IRect rounded() const {
        return {int(std::floor(x + 0.5)), int(std::floor(y + 0.5)), int(std::floor(w + 0.5)), int(std::floor(h + 0.5))};
    }
};

/// A vector of up to four components ("CIVector").
struct Vector {
    double x = 0, y = 0, z = 0, w = 0;
    int count = 4;
    static Vector of(double x, double y) { return {x, y, 0, 0, 2}; }
    static Vector of(double x, double y, double z, double w) { return {x, y, z, w, 4}; }
    bool operator==(const Vector&) const = default;
};

}  // namespace brimlux::imaging
