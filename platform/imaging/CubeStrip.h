// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// A colour cube kept as a strip image: n tiles of n × n pixels side by side in
/// one row (n² × n) or stacked in one column (n × n²). Within a tile the column
/// is the red index and the row from the top the green index; the tile number,
/// counted from the left (or the top), is the blue index.
struct CubeStrip {
    int dimension = 0;
    /// n³ entries of four bytes, red fastest, each standing for byte / 255 of the
    /// strip's premultiplied pixel: "inputCubeData" for "CIColorCube".
    Data data;
};

/// Reads a strip; anything of another shape, or a dimension "CIColorCube"
/// cannot take (2 to 64), is refused with an error naming `what`. Reading a
/// square image as a strip of one tile would make a cube of its whole side,
/// wrong and very large.
Result<CubeStrip> cubeFromStrip(const Bitmap& strip, const std::string& what);

}  // namespace brimlux::imaging
