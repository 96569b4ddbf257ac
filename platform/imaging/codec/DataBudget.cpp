// SPDX-License-Identifier: MIT
#include "DataBudget.h"

#include <string_view>

namespace brimlux::imaging::codec {
namespace {

uint32_t bigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint16_t bigEndian16(std::span<const uint8_t> bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }

std::string sizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

/// Samples per pixel of a PNG colour type; 0 for an invalid type.
uint64_t pngChannels(uint8_t colourType) {
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// Deflate codes a run of 258 bytes in two bits at best.
constexpr uint64_t maxDeflateRatio = 1032;

bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isArithmeticFrame(uint8_t marker) { return marker >= 0xc9; }

bool isStandaloneMarker(uint8_t marker) {
    return marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7);
}

}  // namespace

Status checkPngChunks(std::span<const uint8_t> bytes, const std::string& name) {
    uint64_t pixelData = 0;
    bool ended = false;
    for (size_t at = 8; !ended;) {
        if (bytes.size() - at < 8) return Status::failure(name + ": truncated PNG (no end chunk)");
        const uint32_t length = bigEndian32(bytes, at);
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const size_t left = bytes.size() - at - 8;
        if (uint64_t(length) + 4 > left)
            return Status::failure(name + ": truncated PNG (its " + std::string(type) + " chunk claims " +
                                   std::to_string(length) + " bytes, " + std::to_string(left) + " are left)");
        if (type == "IDAT") pixelData += length;
        ended = type == "IEND";
        at += 12 + size_t(length);
    }
    const uint64_t width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
    const uint64_t bitsPerPixel = pngChannels(bytes[25]) * bytes[24];
    const uint64_t rawBytes = height * ((width * bitsPerPixel + 7) / 8);
    if (rawBytes > (pixelData + 1) * maxDeflateRatio)
        return Status::failure(name + ": damaged PNG (" + std::to_string(pixelData) +
                               " bytes of pixel data cannot hold " + sizeText(width, height) + ")");
    return {};
}

Status checkJpegData(std::span<const uint8_t> bytes, const std::string& name, int width, int height) {
    bool arithmetic = false;
    size_t at = 2;
    for (;;) {
        while (at < bytes.size() && bytes[at] != 0xff) ++at;
        while (at < bytes.size() && bytes[at] == 0xff) ++at;
        if (at >= bytes.size()) return Status::failure(name + ": truncated JPEG (no image data)");
        const uint8_t marker = bytes[at++];
        if (isStandaloneMarker(marker)) continue;
        if (marker == 0xd9) return Status::failure(name + ": damaged JPEG (no image data)");
        if (bytes.size() - at < 2) return Status::failure(name + ": truncated JPEG");
        const size_t length = bigEndian16(bytes, at);
        if (length < 2 || length > bytes.size() - at) return Status::failure(name + ": truncated JPEG");
        if (isStartOfFrame(marker)) arithmetic = isArithmeticFrame(marker);
        at += length;
        if (marker == 0xda) break;
    }
    // Arithmetic coding can spend far less than a bit on a flat block, so
    // only Huffman-coded files have a floor.
    if (arithmetic) return {};
    const uint64_t blocks = (uint64_t(width) + 7) / 8 * ((uint64_t(height) + 7) / 8);
    const uint64_t needed = blocks / 8;
    const uint64_t held = bytes.size() - at;
    if (held < needed)
        return Status::failure(name + ": truncated JPEG (" + sizeText(uint64_t(width), uint64_t(height)) +
                               " need at least " + std::to_string(needed) + " bytes of image data, it has " +
                               std::to_string(held) + ")");
    return {};
}

}  // namespace brimlux::imaging::codec
