// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/RawSniffing.h"

namespace brimlux::imaging {
namespace {

// HEIF brands whose pictures are HEVC-coded (or generic HEIF, which libheif
// sorts out itself). Other ISO-media files (MP4, QuickTime) also start with
// 'ftyp' and are not ours.
constexpr std::array<std::string_view, 8> heicBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
// AV1-coded HEIF; their files name 'mif1' among their brands too, so these
// are looked for first, after a major brand that says HEVC outright.
constexpr std::array<std::string_view, 2> avifBrands = {"avif", "avis"};

template <size_t n>
bool isBrandOf(const std::array<std::string_view, n>& brands, const uint8_t* brand) {
    const std::string_view text(reinterpret_cast<const char*>(brand), 4);
    return std::find(brands.begin(), brands.end(), text) != brands.end();
}

/// Whether the 'ftyp' box at the start names one of `brands`, as its major
/// brand or among the compatible brands that follow its minor version.
template <size_t n>
bool namesBrandOf(std::span<const uint8_t> head, const std::array<std::string_view, n>& brands) {
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    if (isBrandOf(brands, head.data() + 8)) return true;
    const uint32_t boxSize = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    const size_t end = std::min<size_t>(boxSize, head.size());
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (isBrandOf(brands, head.data() + at)) return true;
    return false;
}

bool startsWith(std::span<const uint8_t> head, std::string_view magic) {
    return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

bool isWebp(std::span<const uint8_t> head) {
    return head.size() >= 12 && startsWith(head, "RIFF") && std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

/// A bare codestream, or the ISO-media container with its signature box.
bool isJxl(std::span<const uint8_t> head) {
    using namespace std::string_view_literals;
    return startsWith(head, "\xff\x0a"sv) || startsWith(head, "\0\0\0\x0cJXL \r\n\x87\n"sv);
}

/// Classic TIFF (42) or BigTIFF (43), in either byte order.
bool isTiff(std::span<const uint8_t> head) {
    using namespace std::string_view_literals;
    for (auto magic : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
        if (startsWith(head, magic)) return true;
    return false;
}

}  // namespace

ImageFormat sniffFormat(std::span<const uint8_t> head) {
    static constexpr uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // Before any TIFF or ISO-media check: most raws are one of those inside.
    if (codec::isCameraRaw(head)) return ImageFormat::raw;
    if (head.size() >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return ImageFormat::jpeg;
    if (head.size() >= 8 && std::memcmp(head.data(), pngSignature, 8) == 0) return ImageFormat::png;
    const bool hevcMajorBrand = head.size() >= 12 && namesBrandOf(head.first(12), heicBrands) &&
                                !startsWith(head.subspan(8), "mif1") && !startsWith(head.subspan(8), "msf1");
    if (!hevcMajorBrand && namesBrandOf(head, avifBrands)) return ImageFormat::avif;
    if (namesBrandOf(head, heicBrands)) return ImageFormat::heic;
    if (isWebp(head)) return ImageFormat::webp;
    if (isJxl(head)) return ImageFormat::jxl;
    if (isTiff(head)) return ImageFormat::tiff;
    return ImageFormat::unknown;
}

}  // namespace brimlux::imaging
