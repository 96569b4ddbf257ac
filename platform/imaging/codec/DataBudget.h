// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/Result.h"

namespace brimlux::imaging::codec {

// A few hundred crafted bytes can claim gigabytes (a chunk length, a frame
// size); libpng and libjpeg believe them and allocate before they meet the end
// of the file. These checks walk the file's structure first, so that nothing
// is allocated for more than the file can hold.

/// Every PNG chunk fits in the bytes after it, the file reaches its end chunk,
/// and the pixel data is at least what deflate's best ratio needs for the size.
/// `bytes` must hold a signature and IHDR (as readPngSize checks).
Status checkPngChunks(std::span<const uint8_t> bytes, const std::string& name);

/// Encoders write a progressive JPEG in about ten scans, and even scripts that
/// split every coefficient band stay well under this; each scan costs a pass
/// over the whole frame, so a file of thousands is a way to stall a decoder.
constexpr size_t maxJpegScans = 200;

/// The JPEG's segments fit in the file, it has image data, and enough of it
/// for `width` x `height` pixels (a bit a block for Huffman coding, a bit for
/// 64 blocks for arithmetic coding), a progressive frame's coefficient buffer
/// is in proportion to the file, and it has at most maxJpegScans scans.
Status checkJpegData(std::span<const uint8_t> bytes, const std::string& name, int width, int height);

}  // namespace brimlux::imaging::codec
