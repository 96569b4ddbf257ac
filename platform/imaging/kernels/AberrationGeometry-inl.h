// SPDX-License-Identifier: MIT
// Where the aberration's sample lines lie, written once for every evaluation
// of the kernel: the literal one (a pixel at a time, in floats) and the SIMD
// ones (a vector of neighbouring pixels). The arithmetic is the literal
// kernel's, operation for operation and without fused multiply-adds, so every
// evaluation finds the same strength and direction for a pixel.
//
// Compiled once per SIMD target, as Highway's own per-target headers are:
// include it after <hwy/highway.h> (in a file compiled per target, after
// <hwy/foreach_target.h> too), outside any namespace.
#if defined(BRIMLUX_IMAGING_ABERRATION_GEOMETRY_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef BRIMLUX_IMAGING_ABERRATION_GEOMETRY_INL_H_
#undef BRIMLUX_IMAGING_ABERRATION_GEOMETRY_INL_H_
#else
#define BRIMLUX_IMAGING_ABERRATION_GEOMETRY_INL_H_
#endif

#include <algorithm>
#include <cmath>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace brimlux::imaging::HWY_NAMESPACE::aberration {

/// The operations below for one pixel at a time: a float stands for a vector.
/// Vectors find Highway's operations of the same names by their type.
struct Scalar {};
inline float Set(Scalar, float v) { return v; }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Min(float a, float b) { return std::min(a, b); }
inline float Max(float a, float b) { return std::max(a, b); }
inline float IfThenElseZero(bool keep, float v) { return keep ? v : 0.f; }

/// A pixel centre's coordinate along an axis of `size` pixels, normalised so
/// that the photo's centre is 0 and its edges are -1 and 1.
template <class D, class V>
inline V normalised(D d, V centre, float size) {
    return (centre / Set(d, size) - Set(d, 0.5f)) * Set(d, 2.f);
}

template <class V>
struct LineGeometry {
    V strength;    // 0 up to the normalised radius `start`, rising to 1 at radius 1
    V dirX, dirY;  // unit length, from the photo's centre towards the pixel
};

/// The strength and direction of the aberration at pixel centre (dx, dy) of a
/// photo of sizeX x sizeY: a channel's samples lie along -dir, as many smear
/// units (strength x blur pixels) from the pixel as its offset says.
template <class D, class V>
inline LineGeometry<V> lineGeometry(D d, V dx, V dy, float sizeX, float sizeY, float start) {
    const V nx = normalised(d, dx, sizeX), ny = normalised(d, dy, sizeY);
    const V radius = Sqrt(nx * nx + ny * ny);
    const V strength = Min(Max((radius - Set(d, start)) * Set(d, 1.f / (1.f - start)), Set(d, 0.f)), Set(d, 1.f));
    const V vx = (dx - Set(d, sizeX / 2.f)) / Set(d, sizeX), vy = (dy - Set(d, sizeY / 2.f)) / Set(d, sizeY);
    const V len = Sqrt(vx * vx + vy * vy);
    // The exact centre has no direction; its strength is 0, so any one serves.
    const auto hasDirection = len > Set(d, 0.f);
    return {strength, IfThenElseZero(hasDirection, vx / len), IfThenElseZero(hasDirection, vy / len)};
}

}  // namespace brimlux::imaging::HWY_NAMESPACE::aberration
HWY_AFTER_NAMESPACE();

#endif
