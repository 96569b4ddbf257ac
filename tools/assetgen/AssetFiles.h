// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::assetgen {

/// The PNG bytes an asset ships as; the one encoding path, so the generator
/// and the drift test compare like with like.
Result<std::vector<uint8_t>> assetPngBytes(const imaging::Bitmap& image);

/// Encodes and writes whole-or-nothing, replacing an older asset.
Status writeAssetPng(const imaging::Bitmap& image, const std::string& path);

/// The same for an asset stored as 8-bit grey (the dust textures).
Result<std::vector<uint8_t>> greyAssetPngBytes(const imaging::codec::GreyPlane& plane);
Status writeGreyAssetPng(const imaging::codec::GreyPlane& plane, const std::string& path);

/// Decodes an asset into its stored pixels.
Result<imaging::BitmapPtr> readAssetImage(const std::string& path);

}  // namespace brimlux::assetgen
