// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/Filter.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

/// A colour table from a person's file, in the form "CIColorCube" takes.
struct LookTable {
    int dimension = 0;
    /// dimension³ entries ("inputCubeData"): floats for a text table, bytes for
    /// an 8-bit image (which loses nothing that way).
    Data data;
    /// The file's own title, cleaned for display; empty when it has none. Never
    /// a file name.
    std::string title;

    /// A "CIColorCube" filter holding this table, or nothing for an empty table.
    std::shared_ptr<Filter> cubeFilter() const;
};

/// Reads the text of a `.cube` file: a 3D table (LUT_3D_SIZE 2 to 128, red
/// fastest) or a 1D table (LUT_1D_SIZE 2 to 65536, applied to each channel),
/// optional TITLE, DOMAIN_MIN / DOMAIN_MAX and '#' comments. Errors read
/// "<name>: line <n>: <reason>". Memory is only claimed once the size line is
/// known to be in range.
///
/// A 3D table over the unit domain is used at its own size: resampling it onto
/// another lattice would change the colours between its points. A 1D table
/// becomes a cube of its own size (exact: trilinear lookup of a per-channel
/// table is linear interpolation of each curve), resampled to 128 points when
/// longer. Any other domain is resampled onto the unit cube at twice the
/// density (up to 128), since "CIColorCube" reads its input over [0, 1].
Result<LookTable> parseCubeText(std::string_view text, const std::string& name);

/// A Hald image: level L from 2 to 16, square, side L³, pixel (x, y) holding
/// entry y · L³ + x of an L² cube, red fastest. Levels above 11 (cubes beyond
/// 128) are resampled to 128³.
Result<LookTable> cubeFromHald(const Bitmap& image, const std::string& name);
/// The level of a square image as a Hald image, or 0 when its side is no cube of 2 to 16.
int haldLevel(const Bitmap& image);

}  // namespace brimlux::imaging
