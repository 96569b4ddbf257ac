// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging {

/// EXIF orientation values 1 to 8: how the stored pixels must be turned to be upright.
enum class Orientation : int {
    up = 1,             // as stored
    upMirrored = 2,     // flipped left-right
    down = 3,           // turned 180°
    downMirrored = 4,   // flipped top-bottom
    leftMirrored = 5,   // transposed
    right = 6,          // turn 90° clockwise to view
    rightMirrored = 7,  // transverse
    left = 8,           // turn 90° counter-clockwise to view
};

/// A valid orientation from an EXIF value; anything else counts as up.
Orientation orientationFromExif(int value);

/// True when showing the pixels upright swaps width and height.
bool swapsDimensions(Orientation o);

/// The upright pixels of a bitmap stored in orientation `o`.
Bitmap applyOrientation(const Bitmap& stored, Orientation o);

}  // namespace brimlux::imaging
