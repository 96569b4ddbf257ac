// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "ImageFile.h"
#include "RawSniffing.h"

namespace brimlux::imaging {
namespace {

// HEIF brands whose pictures are HEVC-coded (or generic HEIF, which libheif
// sorts out itself). Other ISO-media files (MP4, QuickTime, AVIF) also start
// with 'ftyp' and are not ours.
constexpr std::array<std::string_view, 8> heicBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};

bool isHeicBrand(const uint8_t* brand) {
    const std::string_view text(reinterpret_cast<const char*>(brand), 4);
    for (auto known : heicBrands)
        if (text == known) return true;
    return false;
}

bool isHeic(std::span<const uint8_t> head) {
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    if (isHeicBrand(head.data() + 8)) return true;
    // Compatible brands follow the major brand and its minor version.
    const uint32_t boxSize = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    const size_t end = std::min<size_t>(boxSize, head.size());
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (isHeicBrand(head.data() + at)) return true;
    return false;
}

}  // namespace

ImageFormat sniffFormat(std::span<const uint8_t> head) {
    static constexpr uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // Before any TIFF or ISO-media check: most raws are one of those inside.
    if (codec::isCameraRaw(head)) return ImageFormat::raw;
    if (head.size() >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return ImageFormat::jpeg;
    if (head.size() >= 8 && std::memcmp(head.data(), pngSignature, 8) == 0) return ImageFormat::png;
    if (isHeic(head)) return ImageFormat::heic;
    return ImageFormat::unknown;
}

}  // namespace brimlux::imaging
