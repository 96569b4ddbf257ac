// SPDX-License-Identifier: MIT
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/codec/ImageFile.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/imaging/codec/PngFixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using testing::gradientBitmap;

std::vector<uint8_t> firstHalf(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)};
}

std::vector<uint8_t> scrambledMiddle(std::vector<uint8_t> bytes) {
    const size_t middle = bytes.size() / 2;
    for (size_t i = 0; i < 32; ++i) bytes[middle + i] = uint8_t(i * 97 + 13);
    return bytes;
}

/// The bytes of a literal, zeros inside it included.
template <size_t n>
std::vector<uint8_t> textBytes(const char (&text)[n]) {
    return {text, text + n - 1};
}

/// An ISO-media header of a kind that is not HEIC, then junk.
std::vector<uint8_t> isoMediaBlob(const char* brand) {
    std::vector<uint8_t> bytes(216);
    const char box[] =
        "\0\0\0\x10"
        "ftyp";
    std::copy(box, box + 8, bytes.begin());
    std::copy(brand, brand + 4, bytes.begin() + 8);
    for (size_t i = 16; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    return bytes;
}

/// A PNG header followed by one chunk that claims `length` bytes and holds a few.
std::vector<uint8_t> pngWithOverlongChunk(const char* type, uint32_t length) {
    auto bytes = testing::pngHeaderOnly(16, 16);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(length >> shift));
    bytes.insert(bytes.end(), type, type + 4);
    bytes.resize(bytes.size() + 360, 'x');
    return bytes;
}

/// A PNG claiming `side` x `side` RGBA pixels whose pixel data is an empty
/// zlib stream.
std::vector<uint8_t> pngWithTinyPixelData(uint32_t side) {
    auto bytes = testing::pngHeaderOnly(side, side);
    testing::appendPngChunk(bytes, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    testing::appendPngChunk(bytes, "IEND", {});
    return bytes;
}

/// A good small JPEG whose frame header is rewritten to claim `side` x `side`
/// pixels, its scan padded with `padding` bytes before the end marker.
std::vector<uint8_t> jpegClaimingSize(uint16_t side, bool progressive = false, size_t padding = 0, bool arithmetic = false) {
    const Bitmap small = gradientBitmap(16, 16);
    auto bytes = progressive ? testing::compressRaw(small.data(), 16, 16, TJPF_RGBA, TJSAMP_420, TJFLAG_PROGRESSIVE)
                             : encodeJpeg(small).value();
    bytes.insert(bytes.end() - 2, padding, 0x55);
    for (size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] != 0xff || bytes[at + 1] != (progressive ? 0xc2 : 0xc0)) continue;
        if (arithmetic) bytes[at + 1] = 0xc9;  // the frame's marker is all that tells the coding
        for (size_t field : {at + 5, at + 7}) {
            bytes[field] = uint8_t(side >> 8);
            bytes[field + 1] = uint8_t(side);
        }
        break;
    }
    return bytes;
}

TEST(ImageFileErrors, EveryBrokenInputIsAnErrorNamingTheFile) {
    const auto jpeg = encodeJpeg(gradientBitmap(200, 150)).value();
    const auto png = encodePng(gradientBitmap(200, 150)).value();
    struct Case {
        std::string fileName;
        std::optional<std::vector<uint8_t>> content;  // none: the file does not exist
        std::string why;
        DecodeOptions options;
    };
    DecodeOptions smallCap;
    smallCap.maxPixels = 200 * 150 - 1;
    DecodeOptions oddScale;
    oddScale.scaleDenominator = 3;
    const Case cases[] = {
        {"missing.jpg", std::nullopt, "No such file", {}},
        {"empty.jpg", std::vector<uint8_t>{}, "empty", {}},
        {"notes.jpg", textBytes("these are holiday notes, not a photo\n"), "not an image", {}},
        {"half.jpg", firstHalf(jpeg), "truncated", {}},
        {"scrambled.jpg", scrambledMiddle(jpeg), "damaged", {}},
        {"header-only.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20), "JPEG", {}},
        {"capped.jpg", jpeg, "too large: 200 x 150 pixels", smallCap},
        {"huge.png", testing::pngHeaderOnly(100000, 100000), "too large: 100000 x 100000 pixels", {}},
        {"half.png", firstHalf(png), "truncated", {}},
        {"scrambled.png", scrambledMiddle(png), "PNG", {}},
        {"capped.png", png, "too large: 200 x 150 pixels", smallCap},
        // Claims a decoder could believe and allocate for before finding
        // the file too short.
        {"text-bomb.png", pngWithOverlongChunk("tEXt", 1'750'000'000), "tEXt chunk claims 1750000000 bytes", {}},
        {"profile-bomb.png", pngWithOverlongChunk("iCCP", 900'000'000), "iCCP chunk claims 900000000 bytes", {}},
        {"flat-bomb.png", pngWithTinyPixelData(14000), "cannot hold 14000 x 14000 pixels", {}},
        {"frame-bomb.jpg", jpegClaimingSize(14000), "14000 x 14000 pixels need at least", {}},
        // Enough scan data for a bit a block, far too little for the
        // coefficient buffer libjpeg would zero up front.
        {"arithmetic-bomb.jpg", jpegClaimingSize(14000, false, 0, true), "14000 x 14000 pixels need at least 5981 bytes", {}},
        {"progressive-bomb.jpg",
         jpegClaimingSize(14000, true, 500'000),
         "progressive JPEG of 14000 x 14000 pixels would need 560 MB",
         {}},
        {"movie.heic", isoMediaBlob("isom"), "not an image", {}},
        {"junk.heic", isoMediaBlob("heic"), "HEIC", {}},
        {"odd-scale.jpg", jpeg, "scale", oddScale},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = folder.file(c.fileName);
        if (c.content) testing::writeFile(folder.file(c.fileName), *c.content);
        const auto decoded = decodeImageFile(path, c.options);
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.error().find(path), std::string::npos) << decoded.error();
        EXPECT_NE(decoded.error().find(c.why), std::string::npos) << decoded.error();
    }
}

// Every cut-off copy of a good file is refused (the JPEG end marker and the PNG
// end chunk are required), and none crashes the decoder.
TEST(ImageFileErrors, EveryTruncationOfAGoodFileIsRefused) {
    DecodeOptions half;
    half.scaleDenominator = 2;
    const std::vector<uint8_t> files[] = {encodeJpeg(gradientBitmap(40, 24)).value(), encodePng(gradientBitmap(40, 24)).value()};
    for (const auto& file : files) {
        for (size_t length = 0; length < file.size(); length += 1 + length / 16) {
            SCOPED_TRACE(length);
            const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(length));
            EXPECT_FALSE(decodeImageData(cut, "cut", half).ok());
        }
        EXPECT_TRUE(decodeImageData(file, "whole", half).ok());
    }
}

TEST(ImageFileErrors, InfoFailsOnlyWhenTheHeaderIsUnusable) {
    const auto jpeg = encodeJpeg(gradientBitmap(200, 150)).value();
    struct Case {
        std::string fileName;
        std::optional<std::vector<uint8_t>> content;
        bool readable;
    };
    const Case cases[] = {
        {"missing.jpg", std::nullopt, false},
        {"empty.png", std::vector<uint8_t>{}, false},
        {"notes.jpg", textBytes("plain text"), false},
        {"movie.heic", isoMediaBlob("isom"), false},
        // The size is in the header, so a huge or cut-off file still has one.
        {"huge.png", testing::pngHeaderOnly(100000, 100000), true},
        {"half.jpg", firstHalf(jpeg), true},
        {"text-bomb.png", pngWithOverlongChunk("zTXt", 1'750'000'000), true},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = folder.file(c.fileName);
        if (c.content) testing::writeFile(folder.file(c.fileName), *c.content);
        const auto info = readImageInfo(path);
        EXPECT_EQ(info.ok(), c.readable) << info.error();
        if (!info.ok()) {
            EXPECT_NE(info.error().find(path), std::string::npos) << info.error();
        }
    }
}

TEST(ImageFileErrors, SniffingLooksAtContentNotNames) {
    struct Case {
        std::vector<uint8_t> head;
        ImageFormat format;
    };
    const Case cases[] = {
        {{0xff, 0xd8, 0xff, 0xe0}, ImageFormat::jpeg},
        {{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}, ImageFormat::png},
        {isoMediaBlob("heic"), ImageFormat::heic},
        {isoMediaBlob("mif1"), ImageFormat::heic},
        {isoMediaBlob("isom"), ImageFormat::unknown},
        {isoMediaBlob("avif"), ImageFormat::avif},
        {isoMediaBlob("avis"), ImageFormat::avif},
        {textBytes("RIFF\x10\0\0\0WEBPVP8 "), ImageFormat::webp},
        {textBytes("RIFF\x10\0\0\0WAVEfmt "), ImageFormat::unknown},
        {{0xff, 0x0a, 0xfa}, ImageFormat::jxl},
        {{0, 0, 0, 12, 'J', 'X', 'L', ' ', 13, 10, 0x87, 10}, ImageFormat::jxl},
        {textBytes("II*\0\x08\0\0\0"), ImageFormat::tiff},
        {textBytes("MM\0*\0\0\0\x08"), ImageFormat::tiff},
        {textBytes("II+\0\x08\0\0\0"), ImageFormat::tiff},
        {textBytes("II*"), ImageFormat::unknown},
        {{0xff, 0xd8}, ImageFormat::unknown},
        {{}, ImageFormat::unknown},
        {textBytes("GIF89a"), ImageFormat::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(sniffFormat(c.head), c.format) << c.head.size();
}

}  // namespace
}  // namespace brimlux::imaging
