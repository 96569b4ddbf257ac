// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/imaging/Result.h"

namespace brimlux::assetgen {

/// A tone curve through control points, monotone cubic (Fritsch–Carlson), so
/// a curve drawn through rising points never overshoots or reverses: no
/// posterised bands or tone inversions however steep a recipe makes it.
/// Flat beyond the first and last points.
class MonotoneCurve {
public:
    struct Point {
        double x = 0, y = 0;
    };

    /// The identity.
    MonotoneCurve();
    /// Needs at least two points with strictly increasing x; y may fall only
    /// if the caller wants an inverted tone (no recipe does).
    static Result<MonotoneCurve> make(std::vector<Point> points, const std::string& nameForErrors);

    double operator()(double x) const;
    bool isIdentity() const { return identity_; }

private:
    std::vector<Point> points_;
    std::vector<double> slopes_;
    bool identity_ = true;
};

}  // namespace brimlux::assetgen
