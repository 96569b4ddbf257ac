// SPDX-License-Identifier: MIT
#include "tools/assetgen/MonotoneCurve.h"

#include <algorithm>
#include <cmath>

namespace brimlux::assetgen {

// Builds and evaluates a smooth curve through given points that stays monotone between neighbours.
// The factory checks the points, derives one tangent per point and limits the tangents, so
// evaluation only has to find the interval and blend its two ends. Evaluation relies on the points
// being sorted by x and on one slope per point.
MonotoneCurve::MonotoneCurve() : points_{{0, 0}, {1, 1}}, slopes_{1, 1} {}

Result<MonotoneCurve> MonotoneCurve::make(std::vector<Point> points, const std::string& nameForErrors) {
    if (points.size() < 2) return Result<MonotoneCurve>::failure(nameForErrors + ": a curve needs at least two points");
    // The negated test also refuses a NaN x; strictly rising x keeps the divisions by interval
    // width below finite.
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x > points[i - 1].x))
            return Result<MonotoneCurve>::failure(nameForErrors + ": curve points must have increasing x (point " +
                                                  std::to_string(i + 1) + ")");
    const size_t n = points.size();
    std::vector<double> secant(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) secant[i] = (points[i + 1].y - points[i].y) / (points[i + 1].x - points[i].x);

    std::vector<double> m(n);
    m[0] = secant[0];
    m[n - 1] = secant[n - 2];
    // At a peak, dip or flat neighbour the tangent is zero, so the curve cannot overshoot the
    // point.
    for (size_t i = 1; i + 1 < n; ++i) m[i] = (secant[i - 1] * secant[i] <= 0) ? 0.0 : 0.5 * (secant[i - 1] + secant[i]);
    // Fritsch–Carlson: keep each interval's tangents inside the circle of
    // radius 3 so the cubic stays monotone.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0.0) {
            m[i] = m[i + 1] = 0.0;
            continue;
        }
        const double alpha = m[i] / secant[i];
        const double beta = m[i + 1] / secant[i];
        const double s = alpha * alpha + beta * beta;
        // Points (0,0), (0.5,0.1), (1,1) have secants 0.2 and 1.8, so the middle tangent starts at
        // 1.0. In the first interval alpha is 1, beta 5 and s 26, which cuts the tangents to about
        // 0.118 and 0.588.
        if (s > 9.0) {
            const double tau = 3.0 / std::sqrt(s);
            m[i] = tau * alpha * secant[i];
            m[i + 1] = tau * beta * secant[i];
        }
    }
    MonotoneCurve curve;
    // Must run before the points are moved away. An identity curve returns its input unclamped,
    // even outside 0..1.
    curve.identity_ = std::all_of(points.begin(), points.end(), [](const Point& p) { return p.x == p.y; }) &&
                      points.front().x == 0.0 && points.back().x == 1.0;
    curve.points_ = std::move(points);
    curve.slopes_ = std::move(m);
    return curve;
}

double MonotoneCurve::operator()(double x) const {
    if (identity_) return x;
    if (x <= points_.front().x) return points_.front().y;
    if (x >= points_.back().x) return points_.back().y;
    // The end checks above guarantee a point on both sides of x.
    const auto upper = std::upper_bound(points_.begin(), points_.end(), x, [](double v, const Point& p) { return v < p.x; });
    const size_t i = size_t(upper - points_.begin()) - 1;
    const Point& p0 = points_[i];
    const Point& p1 = points_[i + 1];
    const double h = p1.x - p0.x;
    const double t = (x - p0.x) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Slopes are per unit of x while t spans 0..1, hence the factor h.
    return (2 * t3 - 3 * t2 + 1) * p0.y + (t3 - 2 * t2 + t) * h * slopes_[i] + (-2 * t3 + 3 * t2) * p1.y +
           (t3 - t2) * h * slopes_[i + 1];
}

}  // namespace brimlux::assetgen
