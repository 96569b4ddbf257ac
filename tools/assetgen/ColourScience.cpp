// SPDX-License-Identifier: MIT
#include "tools/assetgen/ColourScience.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brimlux::assetgen {
namespace {

// Converts device colours to and from L*a*b*, and builds gamut fitting, hue arithmetic and the
// CIEDE2000 difference on top. labFromRgb goes from encoded to linear values, through the XYZ
// matrix, then through labF; rgbFromLab runs those steps backwards with the matrix inverse worked
// out at compile time. rgbFromLabInGamut calls rgbFromLab again and again while it searches for a
// scale that fits. The functions share only constants, so they can be called in any order. Hues
// are in degrees at the interface and turn into radians only around the trigonometric calls.
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kRadians = std::numbers::pi / 180.0;

// sRGB primaries, D65 white. The white point is the matrix applied to (1,1,1)
// so that device white lands exactly on a* = b* = 0.
constexpr double kToXyz[3][3] = {
    {0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}};
struct Matrix3 {
    double m[3][3];
};

// The exact inverse rather than a published rounded one, so device colours
// survive the trip through Lab to well below one 8-bit level.
constexpr Matrix3 inverse(const double (&a)[3][3]) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices give each cofactor its sign without an alternating factor, and
            // taking rows from j and columns from i does the transpose. For i = 0, j = 1 the entry
            // is (a[2][1]·a[0][2] - a[2][2]·a[0][1]) / det.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            r.m[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
        }
    return r;
}
constexpr Matrix3 kFromXyzMatrix = inverse(kToXyz);
constexpr const double (&kFromXyz)[3][3] = kFromXyzMatrix.m;
// Each entry is a row sum, about 0.95047, 1.0 and 1.08883. Edit the matrix and the white follows,
// so greys stay neutral.
constexpr double kWhite[3] = {kToXyz[0][0] + kToXyz[0][1] + kToXyz[0][2], kToXyz[1][0] + kToXyz[1][1] + kToXyz[1][2],
                              kToXyz[2][0] + kToXyz[2][1] + kToXyz[2][2]};

// The two constants multiply to 8, which makes the branches of labF meet: at t = 216/24389 the
// cube root is 6/29, and (8 + 16) / 116 is 6/29 as well.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
// Tests the cube, not f, against the same threshold, so it switches branch where labF does.
// Negative f takes the straight line.
double labFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

bool inGamut(const Rgb& c, double slack) {
    return c.r >= -slack && c.r <= 1 + slack && c.g >= -slack && c.g <= 1 + slack && c.b >= -slack && c.b <= 1 + slack;
}

}  // namespace

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The edges may be given in falling order, which turns the ramp round; DustCanvas::speck relies on
// that. With edges 4 and 2, x = 3.5 gives t = 0.25 and the result 0.156. Equal edges would divide
// by zero.
double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// The curve is mirrored for negative input, because std::pow of a negative base with a fractional
// exponent is NaN.
double srgbToLinear(double v) {
    const double a = std::abs(v);
    const double lin = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return std::copysign(lin, v);
}

// Keeps the sign and does not clamp, so inGamut can still see from the result that a colour lies
// outside.
double linearToSrgb(double v) {
    const double a = std::abs(v);
    const double enc = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
    return std::copysign(enc, v);
}

Lab labFromRgb(const Rgb& device) {
    const double lin[3] = {srgbToLinear(device.r), srgbToLinear(device.g), srgbToLinear(device.b)};
    double f[3];
    // Dividing by the white point makes all three f equal to 1 for device white, hence L* = 100
    // and a* = b* = 0.
    for (int i = 0; i < 3; ++i) f[i] = labF((kToXyz[i][0] * lin[0] + kToXyz[i][1] * lin[1] + kToXyz[i][2] * lin[2]) / kWhite[i]);
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

Rgb rgbFromLab(const Lab& lab) {
    const double fy = (lab.L + 16.0) / 116.0;
    const double f[3] = {fy + lab.a / 500.0, fy, fy - lab.b / 200.0};
    double xyz[3];
    for (int i = 0; i < 3; ++i) xyz[i] = labFInverse(f[i]) * kWhite[i];
    double lin[3];
    for (int i = 0; i < 3; ++i) lin[i] = kFromXyz[i][0] * xyz[0] + kFromXyz[i][1] * xyz[1] + kFromXyz[i][2] * xyz[2];
    return {linearToSrgb(lin[0]), linearToSrgb(lin[1]), linearToSrgb(lin[2])};
}

Rgb rgbFromLabInGamut(const Lab& lab) {
    const double L = std::clamp(lab.L, 0.0, 100.0);
    // Colours beyond the gamut move towards a grey darker than themselves when
    // they are light: the light end of the surface folds sharply round the
    // yellow cusp, and holding L* there sends neighbouring yellows to far
    // apart points of it.
    const double anchor = L > 55 ? 55 + 0.4 * (L - 55) : L;
    // Scale 1 is the colour itself and scale 0 the grey at the anchor. For L* = 80 the anchor is
    // 65, so scale 0.5 gives L* 72.5 with half the chroma.
    auto at = [&](double scale) { return Lab{anchor + scale * (L - anchor), lab.a * scale, lab.b * scale}; };
    auto fits = [&](double scale) { return inGamut(rgbFromLab(at(scale)), 1e-9); };
    // The line does not always cross the surface once: near the yellow cusp
    // it can leave and come back. Colours are kept only up to the first
    // crossing, so that neighbours never land on different sheets.
    constexpr int kPathChecks = 16;
    // The bisection needs lo on the fitting side and hi on the failing side; the scans below only
    // narrow that bracket.
    double lo = 0.0, hi = 1.0;
    bool whole = fits(1.0);
    // Below this chroma the surface is crossed once.
    if (whole && std::hypot(lab.a, lab.b) > 30)
        for (int i = 1; i < kPathChecks; ++i)
            if (!fits(double(i) / kPathChecks)) {
                // If the first failing sample is i = 9, the crossing lies between 8/16 and 9/16.
                lo = double(i - 1) / kPathChecks;
                hi = double(i) / kPathChecks;
                whole = false;
                break;
            }
    if (whole) {
        const Rgb direct = rgbFromLab({L, lab.a, lab.b});
        return {clamp01(direct.r), clamp01(direct.g), clamp01(direct.b)};
    }
    // hi is still 1 only when the full colour did not fit, so the path has not been scanned yet.
    // If no sample fails here either, the bisection works on the whole range from 0 to 1.
    if (hi == 1.0)
        for (int i = 1; i < kPathChecks; ++i)
            if (!fits(double(i) / kPathChecks)) {
                lo = double(i - 1) / kPathChecks;
                hi = double(i) / kPathChecks;
                break;
            }
    // A bracket of 1/16 shrinks to about 4e-9 after 24 halvings, far finer than an 8-bit level.
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    // Takes lo, not the midpoint, because lo is the end that passed the test; the clamp then has
    // only rounding slack to remove.
    const Rgb fitted = rgbFromLab(at(lo));
    return {clamp01(fitted.r), clamp01(fitted.g), clamp01(fitted.b)};
}

Lch lchFromLab(const Lab& lab) {
    double h = std::atan2(lab.b, lab.a) * kDegrees;
    if (h < 0) h += 360.0;
    return {lab.L, std::hypot(lab.a, lab.b), h};
}

Lab labFromLch(const Lch& lch) { return {lch.L, lch.C * std::cos(lch.h * kRadians), lch.C * std::sin(lch.h * kRadians)}; }

double hueDifference(double from, double to) {
    // fmod keeps the sign of the dividend, so d starts within ±360 and one correction is enough.
    // From 350 to 10 it is -340, which becomes 20; an exact half turn comes out as +180.
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

double deltaE2000(const Lab& c1, const Lab& c2) {
    const double chroma1 = std::hypot(c1.a, c1.b);
    const double chroma2 = std::hypot(c2.a, c2.b);
    const double meanChroma = 0.5 * (chroma1 + chroma2);
    const double mc7 = std::pow(meanChroma, 7.0);
    // g is 0.5 for greys and falls towards 0 at high chroma, so a* is stretched mainly near
    // neutral.
    const double g = 0.5 * (1.0 - std::sqrt(mc7 / (mc7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * c1.a;
    const double a2 = (1.0 + g) * c2.a;
    const double cp1 = std::hypot(a1, c1.b);
    const double cp2 = std::hypot(a2, c2.b);
    auto hueOf = [](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        double h = std::atan2(b, a) * kDegrees;
        return h < 0 ? h + 360.0 : h;
    };
    const double hp1 = hueOf(c1.b, a1);
    const double hp2 = hueOf(c2.b, a2);

    const double dL = c2.L - c1.L;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    // A grey has no hue, so a pair with a grey in it counts no hue difference.
    if (cp1 * cp2 != 0.0) {
        dh = hp2 - hp1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(0.5 * dh * kRadians);

    const double meanL = 0.5 * (c1.L + c2.L);
    const double meanCp = 0.5 * (cp1 + cp2);
    // When one colour is grey its hue counts as 0, so the plain sum is already the other colour's
    // hue and must not be halved. Otherwise the mean is taken across the short arc: 350 and 20
    // give (370 - 360) / 2 = 5, not 185.
    double meanH = hp1 + hp2;
    if (cp1 * cp2 != 0.0) {
        if (std::abs(hp1 - hp2) <= 180.0)
            meanH *= 0.5;
        else if (meanH < 360.0)
            meanH = 0.5 * (meanH + 360.0);
        else
            meanH = 0.5 * (meanH - 360.0);
    }
    const double t = 1.0 - 0.17 * std::cos((meanH - 30.0) * kRadians) + 0.24 * std::cos(2.0 * meanH * kRadians) +
                     0.32 * std::cos((3.0 * meanH + 6.0) * kRadians) - 0.20 * std::cos((4.0 * meanH - 63.0) * kRadians);
    const double dTheta = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double mcp7 = std::pow(meanCp, 7.0);
    const double rc = 2.0 * std::sqrt(mcp7 / (mcp7 + std::pow(25.0, 7.0)));
    const double lOff = (meanL - 50.0) * (meanL - 50.0);
    const double sl = 1.0 + 0.015 * lOff / std::sqrt(20.0 + lOff);
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    // The rotation term matters only for blues, as dTheta fades quickly away from hue 275, and it
    // grows with chroma through rc.
    const double rt = -std::sin(2.0 * dTheta * kRadians) * rc;
    const double termL = dL / sl, termC = dC / sc, termH = dH / sh;
    return std::sqrt(termL * termL + termC * termC + termH * termH + rt * termC * termH);
}

Rgb rgbFromWheelHue(double degrees) {
    double h = std::fmod(degrees, 360.0);
    if (h < 0) h += 360.0;
    // Each channel is a trapezoid over the six sectors of the wheel, shifted by its offset. At 30
    // degrees k is 5.5, 3.5 and 1.5, which gives (1, 0.5, 0), an orange.
    auto channel = [h](double offset) {
        const double k = std::fmod(offset + h / 60.0, 6.0);
        return 1.0 - std::max(0.0, std::min({k, 4.0 - k, 1.0}));
    };
    return {channel(5.0), channel(3.0), channel(1.0)};
}

}  // namespace brimlux::assetgen
