// SPDX-License-Identifier: MIT
#pragma once

namespace brimlux::assetgen {

/// Device RGB: the stored sRGB-encoded values scaled to [0, 1].
struct Rgb {
    double r = 0, g = 0, b = 0;
};

/// CIE L*a*b* relative to D65.
struct Lab {
    double L = 0, a = 0, b = 0;
};

/// L*, C*, h (degrees in [0, 360)).
struct Lch {
    double L = 0, C = 0, h = 0;
};

double srgbToLinear(double encoded);
double linearToSrgb(double linear);

Lab labFromRgb(const Rgb& device);
/// May leave [0, 1] when the colour is outside the sRGB gamut.
Rgb rgbFromLab(const Lab& lab);
/// Keeps hue and lowers chroma until the colour fits the sRGB gamut, so a push
/// in saturation never turns into a hue shift by clipping. Dark and mid
/// colours keep their L*; light ones go towards a grey a little darker than
/// themselves, which lands neighbouring light yellows close together.
Rgb rgbFromLabInGamut(const Lab& lab);

Lch lchFromLab(const Lab& lab);
Lab labFromLch(const Lch& lch);

/// Signed shortest turn from `from` to `to`, in (-180, 180].
double hueDifference(double fromDegrees, double toDegrees);

/// CIEDE2000 colour difference (kL = kC = kH = 1).
double deltaE2000(const Lab& first, const Lab& second);

/// Rec. 709 weights on device values: the cheap "how bright" of the look maths.
inline double luma(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

/// Hue in degrees of the HSV colour wheel (0 red, 120 green, 240 blue) as a
/// fully saturated device colour; recipes name tints this way.
Rgb rgbFromWheelHue(double degrees);

double clamp01(double v);
double smoothstep(double edge0, double edge1, double x);

}  // namespace brimlux::assetgen
