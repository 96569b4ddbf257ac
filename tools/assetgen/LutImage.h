// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CubeData.h"
#include "platform/imaging/Result.h"
#include "tools/assetgen/LookTransform.h"

namespace brimlux::assetgen {

/// Lattice points per axis of a look's cube.
inline constexpr int kCubeSize = 64;
/// Side of a lookup image: 8 × 8 tiles of 64 × 64, one tile per blue index.
inline constexpr int kLutImageSize = 512;

/// The lattice colour that lookup image pixel (x, y) answers for.
Rgb lutLatticeColour(int x, int y);

/// The look sampled on the lattice, as an opaque 512 × 512 lookup image.
imaging::Bitmap renderLutImage(const LookTransform& look);

/// The cube a lookup image describes, as the engine reads it (bytes ÷ 255,
/// entry r + 64·g + 64²·b). Refuses any other size.
Result<imaging::CubeDataPtr> cubeFromLutImage(const imaging::Bitmap& image, const std::string& nameForErrors);

}  // namespace brimlux::assetgen
