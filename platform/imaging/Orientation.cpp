// SPDX-License-Identifier: MIT
#include "platform/imaging/Orientation.h"

#include <cstring>

namespace brimlux::imaging {

// Turns stored pixels upright by walking the destination and fetching one stored pixel for each
// position, so no destination pixel is left unfilled. Out-of-range EXIF values such as 0 or 9 fall
// back to up, which copies the bitmap without the loop.
Orientation orientationFromExif(int value) {
    if (value < 1 || value > 8) return Orientation::up;
    return static_cast<Orientation>(value);
}

// Relies on the enum's numbering: 5 to 8 are exactly the cases that exchange rows and columns.
bool swapsDimensions(Orientation o) { return static_cast<int>(o) >= 5; }

Bitmap applyOrientation(const Bitmap& src, Orientation o) {
    const int w = src.width(), h = src.height();
    if (o == Orientation::up) return src;
    const bool swap = swapsDimensions(o);
    Bitmap dst(swap ? h : w, swap ? w : h);
    const int dw = dst.width(), dh = dst.height();
    // For every destination pixel (x, y) find its stored pixel; EXIF defines the
    // transforms in terms of where the stored row 0 / column 0 end up.
    for (int y = 0; y < dh; ++y) {
        uint8_t* out = dst.row(y);
        for (int x = 0; x < dw; ++x) {
            // In the swapped cases y runs below w and x below h, so sx comes from y and sy from x
            // without leaving the source.
            int sx = 0, sy = 0;
            switch (o) {
                case Orientation::up:
                    sx = x;
                    sy = y;
                    break;
                case Orientation::upMirrored:
                    sx = w - 1 - x;
                    sy = y;
                    break;
                case Orientation::down:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case Orientation::downMirrored:
                    sx = x;
                    sy = h - 1 - y;
                    break;
                case Orientation::leftMirrored:
                    sx = y;
                    sy = x;
                    break;
                case Orientation::right:
                    // With a stored 4×3 bitmap the result is 3×4, and its (0, 0) reads stored (0,
                    // 2), the bottom-left pixel.
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case Orientation::rightMirrored:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case Orientation::left:
                    sx = w - 1 - y;
                    sy = x;
                    break;
            }
            std::memcpy(out + size_t(x) * 4, src.pixel(sx, sy), 4);
        }
    }
    return dst;
}

}  // namespace brimlux::imaging
