// SPDX-License-Identifier: MIT
// Which input pixels the aberration kernel reads for a rectangle of output.
// Its samples lie on a line from the pixel towards the centre, at most
// 3 · blur · min(1, 2·|n|) pixels away along each axis, n being the pixel's
// offset from the centre in units of the size (the normalised direction times
// the strength never exceeds that). So a band near the middle of a photo needs
// few rows around it, and only on the side facing the centre: rendering in
// bands that only read what they must keeps the halo, and its memory, small.
#include <cmath>

#include "platform/imaging/kernels/KernelRegistry.h"

namespace brimlux::imaging {
namespace {

struct Span {
    int first, last;  // inclusive
};

/// The source positions read along one axis for output positions first..last.
Span readsAlong(int first, int last, float size, float reach) {
    const auto offset = [size](int i) { return (float(i) + 0.5f) / size - 0.5f; };
    const auto pull = [&](int i) { return reach * std::min(1.f, 2.f * std::fabs(offset(i))); };
    const float o0 = offset(first), o1 = offset(last);
    float low, high;
    if (2.f * reach <= size) {
        // The pull shrinks towards the centre by at most a pixel a pixel, so
        // p - pull(p) beyond the centre and p + pull(p) before it never fall
        // as p grows: the ends of the range bound every read, and a range
        // across the centre reads at most a pixel past it.
        low = o0 > 0.f ? pull(first) : 1.f;
        high = o1 < 0.f ? pull(last) : 1.f;
    } else {
        const float furthest = std::max(pull(first), pull(last));
        low = o1 > 0.f ? furthest : 0.f;
        high = o0 < 0.f ? furthest : 0.f;
    }
    // Bilinear taps at floor(p - 0.5) and the next one; one more on each side
    // for rounding in the kernel's float arithmetic.
    return {int(std::floor(float(first) - low)) - 1, int(std::floor(float(last) + high)) + 2};
}

}  // namespace

IRect chromaticAberrationReads(const std::vector<Vector>& vectors, const std::vector<float>& numbers, const IRect& rect) {
    if (vectors.empty() || numbers.size() < 3 || rect.empty()) return IRect::infinite();
    const float sizeX = float(vectors[0].x), sizeY = float(vectors[0].y);
    const float start = numbers[1], blur = numbers[2];
    // The bound needs a strength that starts at or after the centre and grows
    // to 1 at most; other settings read as far as the filter's own ROI says.
    if (!(sizeX >= 1.f) || !(sizeY >= 1.f) || !(start >= 0.f && start < 1.f) || !std::isfinite(blur) || blur < 0.f)
        return IRect::infinite();
    // Samples sit 1 to at most 3 smear units from the pixel.
    const float reach = 3.f * blur;
    const Span xs = readsAlong(rect.x, rect.right() - 1, sizeX, reach);
    const Span ys = readsAlong(rect.y, rect.top() - 1, sizeY, reach);
    return IRect{xs.first, ys.first, xs.last - xs.first + 1, ys.last - ys.first + 1};
}

}  // namespace brimlux::imaging
