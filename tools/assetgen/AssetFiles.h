// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"

namespace brimlux::assetgen {

/// The PNG bytes an asset ships as; the one encoding path, so the generator
/// and the drift test compare like with like.
Result<std::vector<uint8_t>> assetPngBytes(const imaging::Bitmap& image);

/// Encodes and writes whole-or-nothing, replacing an older asset.
Status writeAssetPng(const imaging::Bitmap& image, const std::string& path);

/// Decodes an asset into its stored pixels.
Result<imaging::BitmapPtr> readAssetImage(const std::string& path);

}  // namespace brimlux::assetgen
