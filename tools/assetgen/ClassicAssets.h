// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imaging/Bitmap.h"
#include "tools/assetgen/DustTexture.h"
#include "tools/assetgen/LookTransform.h"

namespace brimlux::assetgen {

/// The classic screens render in linear light, so the classic cubes are
/// indexed by linear values: the lattice value u is the device colour
/// encode(u), and the entry stores the look's answer decoded again.
Rgb linearLatticeAnswer(const LookTransform& look, const Rgb& linear);

/// The look as a strip of 64 tiles of 64 × 64 in one row (4096 × 64), linear-indexed.
imaging::Bitmap renderClassicStrip(const LookTransform& look);
/// The same cube as a 512 × 512 lookup image (8 × 8 tiles), linear-indexed.
imaging::Bitmap renderClassicLutImage(const LookTransform& look);

}  // namespace brimlux::assetgen
