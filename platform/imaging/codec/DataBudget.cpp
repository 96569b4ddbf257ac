// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/DataBudget.h"

#include <algorithm>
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

bool isProgressiveFrame(uint8_t marker) { return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce; }

// A progressive JPEG is decoded through a buffer of every 8 x 8 block's
// coefficients (128 bytes a block), which libjpeg zeroes before the first scan
// is read: a short file claiming a large frame would commit all of it. Real
// photos need far fewer coefficient bytes than this per byte of file; beyond a
// floor that covers any photo up to about 20 megapixels, the buffer is held to it.
constexpr uint64_t progressiveFloorBytes = 64ull << 20;
constexpr uint64_t progressiveBytesPerFileByte = 100;

/// The coefficient buffer of a frame header's components, as libjpeg sizes it;
/// 0 when the header is malformed (libjpeg then refuses the file itself).
uint64_t coefficientBytes(std::span<const uint8_t> frame, int width, int height) {
    // length (2), precision, height (2), width (2), count, then per component: id, sampling, table
    if (frame.size() < 8) return 0;
    const size_t components = frame[7];
    if (components == 0 || frame.size() < 8 + 3 * components) return 0;
    uint64_t hMax = 1, vMax = 1;
    for (size_t c = 0; c < components; ++c) {
        hMax = std::max<uint64_t>(hMax, frame[9 + 3 * c] >> 4);
        vMax = std::max<uint64_t>(vMax, frame[9 + 3 * c] & 15);
    }
    uint64_t total = 0;
    for (size_t c = 0; c < components; ++c) {
        const uint64_t h = std::max(1, frame[9 + 3 * c] >> 4), v = std::max(1, frame[9 + 3 * c] & 15);
        const uint64_t columns = (uint64_t(width) * h + 8 * hMax - 1) / (8 * hMax);
        const uint64_t rows = (uint64_t(height) * v + 8 * vMax - 1) / (8 * vMax);
        total += (columns + h - 1) / h * h * ((rows + v - 1) / v * v) * 128;
    }
    return total;
}

bool isStandaloneMarker(uint8_t marker) { return marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7); }

/// The scans after the first, found by walking the entropy-coded data (where a
/// 0xFF is always followed by a stuffed zero or a restart) and skipping every
/// marker segment whole, so bytes inside tables never count. Stops counting
/// past `limit`.
size_t laterScans(std::span<const uint8_t> bytes, size_t at, size_t limit) {
    size_t scans = 0;
    while (at + 1 < bytes.size() && scans <= limit) {
        if (bytes[at] != 0xff) {
            ++at;
            continue;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0x00 || isStandaloneMarker(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || bytes.size() - at < 4) break;
        if (marker == 0xda) ++scans;
        at += 2 + bigEndian16(bytes, at + 2);
    }
    return scans;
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
        return Status::failure(name + ": damaged PNG (" + std::to_string(pixelData) + " bytes of pixel data cannot hold " +
                               sizeText(width, height) + ")");
    return {};
}

Status checkJpegData(std::span<const uint8_t> bytes, const std::string& name, int width, int height) {
    bool arithmetic = false;
    uint64_t progressiveBuffer = 0;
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
        if (isStartOfFrame(marker)) {
            arithmetic = isArithmeticFrame(marker);
            if (isProgressiveFrame(marker)) progressiveBuffer = coefficientBytes(bytes.subspan(at, length), width, height);
        }
        at += length;
        if (marker == 0xda) break;
    }
    const size_t scans = 1 + laterScans(bytes, at, maxJpegScans);
    if (scans > maxJpegScans)
        return Status::failure(name + ": refused: a JPEG of more than " + std::to_string(maxJpegScans) +
                               " scans (each one is a pass over the whole picture)");
    const uint64_t allowed = std::max(progressiveFloorBytes, uint64_t(bytes.size()) * progressiveBytesPerFileByte);
    if (progressiveBuffer > allowed)
        return Status::failure(name + ": refused: this progressive JPEG of " + sizeText(uint64_t(width), uint64_t(height)) +
                               " would need " + std::to_string(progressiveBuffer >> 20) + " MB to decode, more than its " +
                               std::to_string(bytes.size()) + " bytes can describe");
    // Huffman coding spends at least a bit on every 8 x 8 block. Arithmetic
    // coding can spend far less on a flat one, but libjpeg decodes it past the
    // end of its data as if zeros followed, without a warning: a few hundred
    // bytes would fill a whole frame. Its floor is a bit for every 64 blocks,
    // which real (and rare) arithmetic-coded photos are far above.
    const uint64_t blocks = (uint64_t(width) + 7) / 8 * ((uint64_t(height) + 7) / 8);
    const uint64_t needed = arithmetic ? blocks / 512 : blocks / 8;
    const uint64_t held = bytes.size() - at;
    if (held < needed)
        return Status::failure(name + ": truncated JPEG (" + sizeText(uint64_t(width), uint64_t(height)) + " need at least " +
                               std::to_string(needed) + " bytes of image data, it has " + std::to_string(held) + ")");
    return {};
}

}  // namespace brimlux::imaging::codec
