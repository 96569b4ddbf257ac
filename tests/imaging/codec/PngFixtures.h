// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/Bitmap.h"

namespace brimlux::imaging::testing {

struct RawPng {
    int width = 0;
    int height = 0;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;                // packed samples, rows back to back, 16-bit big-endian
    std::vector<uint8_t> palette;             // RGB triples
    std::vector<uint8_t> paletteAlpha;        // tRNS for palette images
    std::vector<uint16_t> transparentColour;  // tRNS key for grey (1 value) or RGB (3 values)
};

/// Writes exactly the given samples with libpng, so decoding can be checked
/// against every colour type and bit depth.
std::vector<uint8_t> writeRawPng(const RawPng& png);

/// A PNG signature and IHDR (with a valid CRC) claiming any size, and no pixels.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height);

/// Appends a chunk with its length and a valid CRC.
void appendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data);

/// The bitmap as our encoder writes it, with `profile` embedded (iCCP) when not empty.
std::vector<uint8_t> pngTagged(const Bitmap& bitmap, const std::vector<uint8_t>& profile);

}  // namespace brimlux::imaging::testing
