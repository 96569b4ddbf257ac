// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Animation.h"

namespace brimlux::ui {
namespace {

// Below this a spring would ring for minutes.
constexpr double kMinimumDampingRatio = 0.02;
constexpr double kSettledDistance = 0.001;
constexpr double kLongestSettling = 10.0;

double naturalFrequency(double duration) { return 2.0 * std::numbers::pi / std::max(duration, 0.01); }

}  // namespace

double springValue(double t, double dampingRatio, double initialVelocity, double duration) {
    if (t <= 0.0) return 0.0;
    const double w0 = naturalFrequency(duration);
    const double zeta = std::max(dampingRatio, kMinimumDampingRatio);
    const double v0 = initialVelocity;
    // The displacement from rest, 1 - x, solves x'' + 2 zeta w0 x' + w0^2 x = w0^2
    // with x(0) = 0 and x'(0) = v0.
    if (std::abs(zeta - 1.0) < 1e-6) return 1.0 - std::exp(-w0 * t) * (1.0 + (w0 - v0) * t);
    if (zeta < 1.0) {
        const double decay = zeta * w0;
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        const double sine = (decay - v0) / wd;
        return 1.0 - std::exp(-decay * t) * (std::cos(wd * t) + sine * std::sin(wd * t));
    }
    const double spread = w0 * std::sqrt(zeta * zeta - 1.0);
    const double r1 = -zeta * w0 + spread;
    const double r2 = -zeta * w0 - spread;
    const double a = (-v0 - r2) / (r1 - r2);
    return 1.0 - (a * std::exp(r1 * t) + (1.0 - a) * std::exp(r2 * t));
}

double springSettlingTime(double dampingRatio, double initialVelocity, double duration) {
    // Scanned rather than solved: with a starting velocity the first crossings
    // of the envelope are not where the closed forms put them.
    constexpr double step = 1.0 / 600.0;
    double lastOutside = 0.0;
    for (double t = step; t <= kLongestSettling; t += step) {
        if (std::abs(1.0 - springValue(t, dampingRatio, initialVelocity, duration)) > kSettledDistance) lastOutside = t;
    }
    return std::min(lastOutside + step, kLongestSettling);
}

double springDurationSettlingIn(double seconds, double dampingRatio, double initialVelocity) {
    // Settling grows with the period: bisect between a stiff spring and one
    // as slow as the time itself.
    double low = 0.01, high = std::max(seconds, 0.02);
    for (int i = 0; i < 40; ++i) {
        const double middle = (low + high) / 2;
        (springSettlingTime(dampingRatio, initialVelocity, middle) > seconds ? high : low) = middle;
    }
    return low;
}

}  // namespace brimlux::ui
