// SPDX-License-Identifier: MIT
// Scans and editors' TIFF files of every common layout, and hostile ones.
#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/imaging/Render16.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"
#include "tests/imaging/codec/CodecTestSupport.h"
#include "tests/imaging/codec/ColourFixtures.h"
#include "tests/imaging/codec/FileContents.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TempDir.h"

namespace brimlux::imaging {
namespace {

using test::TiffFixture;
using testing::meanAbsoluteError;

/// What each layout must come out as: the RGB of the picture written, and
/// grey layouts the grey of its red channel.
Bitmap expectedOf(const TiffFixture& f) {
    // Works on straight alpha and premultiplies last, because the decoder returns premultiplied
    // pixels.
    Bitmap out = f.straight;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            uint8_t* p = out.pixel(x, y);
            if (f.samples <= 2) p[1] = p[2] = p[0];
            // Layouts that store no alpha must come out opaque; four samples count as such only
            // when they are inks. This has to precede the premultiplying, which would otherwise
            // darken the colours by an alpha the file never held.
            if (f.samples == 1 || f.samples == 3 || f.cmyk) p[3] = 255;
        }
    return testing::premultipliedCopy(out);
}

// Alpha climbs from 64 in the left column to 255 in the right one: at width 40, column 20 gets 64
// + 20 * 191 / 39 = 161. It never reaches zero, so a colour can be recovered by dividing by it.
// The result is straight, not premultiplied, and std::max keeps a width of 1 from dividing by
// zero.
Bitmap translucentGradient(int w, int h) {
    Bitmap b = testing::gradientBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.pixel(x, y)[3] = uint8_t(64 + (x * 191) / std::max(1, w - 1));
    return b;
}

/// How a table row of TIFF layouts is stored.
struct StoredLayout {
    // Counts alpha as a sample: 1 is grey, 2 grey and alpha, 3 RGB, and 4 either RGBA or, with
    // `cmyk` set, four inks.
    int samples;
    int bits;
    bool tiled;
    uint16_t compression;
    bool cmyk = false;
};

/// A w x h gradient stored as `layout` says: translucent when it has alpha.
TiffFixture fixtureOf(const StoredLayout& layout, int w, int h) {
    TiffFixture f;
    // The picture is translucent only where the layout has a sample to keep alpha in.
    f.straight =
        layout.samples == 2 || (layout.samples == 4 && !layout.cmyk) ? translucentGradient(w, h) : testing::gradientBitmap(w, h);
    f.samples = layout.samples;
    f.bits = layout.bits;
    f.tiled = layout.tiled;
    f.compression = layout.compression;
    f.cmyk = layout.cmyk;
    return f;
}

TEST(TiffCodec, EveryCommonLayoutDecodesToThePictureWritten) {
    struct Case {
        const char* name;
        StoredLayout layout;
    };
    const Case cases[] = {
        {"grey 8-bit strips", {1, 8, false, COMPRESSION_NONE}},
        {"grey 16-bit deflate", {1, 16, false, COMPRESSION_ADOBE_DEFLATE}},
        {"grey and alpha", {2, 8, false, COMPRESSION_LZW}},
        {"RGB 8-bit LZW strips", {3, 8, false, COMPRESSION_LZW}},
        {"RGB 16-bit tiles", {3, 16, true, COMPRESSION_ADOBE_DEFLATE}},
        {"RGB 8-bit PackBits tiles", {3, 8, true, COMPRESSION_PACKBITS}},
        {"RGBA 8-bit", {4, 8, false, COMPRESSION_ADOBE_DEFLATE}},
        {"RGBA 16-bit tiles", {4, 16, true, COMPRESSION_NONE}},
        {"CMYK without a profile", {4, 8, false, COMPRESSION_LZW, true}},
        {"CMYK 16-bit tiles", {4, 16, true, COMPRESSION_NONE, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 40 x 28: tiles of 16 leave partial ones on the right and bottom.
        TiffFixture f = fixtureOf(c.layout, 40, 28);
        const auto file = test::writeTiff(f);
        ASSERT_EQ(sniffFormat(file), ImageFormat::tiff);
        const auto decoded = decodeImageData(file, "scan.tif");
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->format, ImageFormat::tiff);
        // A mean below 0.6 of a level leaves room for rounding in the premultiplying and the
        // 16-bit samples, but not for swapped channels or misplaced tiles.
        EXPECT_LT(meanAbsoluteError(*decoded->bitmap, expectedOf(f)), 0.6);
    }
}

TEST(TiffCodec, CmykInksGoThroughTheirProfile) {
    // A print profile as Ghostscript ships it; LittleCMS cannot make one.
    const std::string inks = testing::readFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    if (inks.empty()) GTEST_SKIP() << "Ghostscript's CMYK profile is not installed";
    TiffFixture f;
    f.straight = testing::gradientBitmap(40, 28);
    f.samples = 4;
    f.cmyk = true;
    f.iccProfile.assign(inks.begin(), inks.end());
    const auto decoded = decodeImageData(test::writeTiff(f), "print.tif");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // What LittleCMS makes of the same inks written by the fixture (255 - RGB, no black).
    cmsHPROFILE from = cmsOpenProfileFromMem(inks.data(), cmsUInt32Number(inks.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    // TYPE_CMYK_8 takes 0 as no ink and 255 as full ink, which is why the inks below are 255 minus
    // the RGB value.
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_CMYK_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    double worst = 0;
    // Every third pixel in both directions is enough to cover the gradient; the worst single
    // channel is kept, since a mean could hide one bad colour.
    for (int y = 0; y < 28; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const uint8_t* p = f.straight.pixel(x, y);
            const uint8_t cmyk[4] = {uint8_t(255 - p[0]), uint8_t(255 - p[1]), uint8_t(255 - p[2]), 0};
            uint8_t rgb[3];
            cmsDoTransform(transform, cmyk, rgb, 1);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(double(rgb[c]) - decoded->bitmap->pixel(x, y)[c]));
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    // One level is allowed for rounding between this 8-bit transform and the decoder's own
    // conversion.
    EXPECT_LE(worst, 1.0);
    // Not the plain formula, which would give back the RGB written.
    EXPECT_GT(meanAbsoluteError(*decoded->bitmap, f.straight), 2.0);
}

/// Layouts only ImageMagick writes here (palette, bilevel, JPEG-coded YCbCr,
/// planes stored apart), read through libtiff's own conversion.
TEST(TiffCodec, LayoutsOfOtherToolsDecodeToo) {
    if (!test::haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    test::TempDir dir;
    const Bitmap source = test::quadrants(48, 32);
    testing::writeFile(dir.file("in.png"), encodePng(source).value());
    struct Case {
        const char* options;
        // The largest mean error allowed. JPEG coding is lossy and gets 6 levels, while planes
        // stored apart lose nothing and must match exactly.
        double error;
    };
    const Case cases[] = {
        {"-type Palette", 1.0},
        {"-compress jpeg -quality 95", 6.0},
        {"-interlace plane", 0.0},
        {"-depth 16 -compress zip", 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = dir.file("out.tif");
        // The TIFF: prefix fixes the output format, and a non-zero exit from the shell ends the
        // test before a file left by the previous case could be decoded.
        ASSERT_EQ(std::system(("convert '" + dir.file("in.png") + "' " + c.options + " 'TIFF:" + out + "' 2>/dev/null").c_str()),
                  0);
        const auto decoded = decodeImageFile(out);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        // Less than or equal, because the limit of 0.0 could never be met by a strict comparison.
        EXPECT_LE(meanAbsoluteError(*decoded->bitmap, source), c.error);
    }
    ASSERT_EQ(std::system(("convert '" + dir.file("in.png") + "' -monochrome 'TIFF:" + dir.file("bilevel.tif") + "'").c_str()),
              0);
    const auto bilevel = decodeImageFile(dir.file("bilevel.tif"));
    ASSERT_TRUE(bilevel.ok()) << bilevel.error();
    // Reducing the picture to black and white changes its pixels too much to compare them with the
    // source, so only a successful decode and the width are checked.
    EXPECT_EQ(bilevel->bitmap->width(), 48);
}

TEST(TiffCodec, OnlyTheFirstOfThousandsOfPagesIsRead) {
    TiffFixture f;
    f.straight = test::quadrants(32, 16);
    f.pages = 3000;
    f.orientation = 8;
    f.dateTime = "2021:02:03 04:05:06";
    const auto file = test::writeTiff(f);
    const auto decoded = decodeImageData(file, "pages.tif");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->storedWidth, 32);
    // The pixels are compared unturned: the decoder leaves them as stored and reports the
    // orientation in the metadata, where the tag's 8 becomes Orientation::left.
    EXPECT_LT(meanAbsoluteError(*decoded->bitmap, f.straight), 0.6);
    EXPECT_EQ(decoded->metadata.orientation, Orientation::left);
    // 2021-02-03 04:05:06 in seconds since 1970, with the tag's time read as UTC because TIFF's
    // DateTime names no zone.
    EXPECT_EQ(decoded->metadata.captureTime, 1612325106);
    // Reading only the information must work on the same bytes and agree on the stored size,
    // without a decode.
    const auto info = readImageInfoData(file, "pages.tif");
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->storedHeight, 16);
}

TEST(TiffCodec, AnExportKeepsTheScansDateButNotHowItsPixelsWereStored) {
    TiffFixture f;
    f.straight = testing::gradientBitmap(40, 30);
    f.compression = COMPRESSION_LZW;
    f.dateTime = "2020:05:06 07:08:09";
    f.iccProfile = testing::rgbProfile(testing::displayP3);
    const auto decoded = decodeImageData(test::writeTiff(f), "scan.tif");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    JpegEncodeOptions options;
    // The options hold only a pointer, so `decoded` has to outlive the encodeJpeg call.
    options.metadata = &decoded->metadata;
    const auto jpeg = encodeJpeg(*decoded->bitmap, options).value();
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    // Proves that metadata was carried over at all; without it the absence checks below would also
    // pass on a JPEG with no Exif.
    EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.DateTime")), exif.end());
    // The TIFF's strips, compression and profile would describe the JPEG wrongly
    // (its pixels are sRGB now).
    for (const char* key : {"Exif.Image.StripOffsets", "Exif.Image.Compression", "Exif.Image.BitsPerSample",
                            "Exif.Image.ImageWidth", "Exif.Image.InterColorProfile", "Exif.Image.PlanarConfiguration"})
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey(key)), exif.end()) << key;
}

// ---- hostile files: a good small file, its directory rewritten

/// The place of a tag's value in the first directory of a little-endian file
/// (classic or BigTIFF), and the value's width there.
struct TagPlace {
    size_t at = 0;
    // Zero means the tag was not found; a tag that is found has a width of 2, 4 or 8 bytes.
    size_t width = 0;
};

// Walks the entries of the first directory until the tag matches. It expects a well-formed
// little-endian file and a tag with a single value: for a longer array the place returned holds
// the offset of the values, not the values.
TagPlace findTag(const std::vector<uint8_t>& file, uint16_t tag) {
    // The version number after the byte order mark is 42 in a classic TIFF and 43 in a BigTIFF,
    // which has wider offsets and counts throughout.
    const bool big = file[2] == 43;
    const auto read = [&](size_t at, size_t width) {
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) v |= uint64_t(file[at + i]) << (8 * i);
        return v;
    };
    // A classic header keeps the directory's offset in 4 bytes at byte 4; BigTIFF keeps it in 8
    // bytes at byte 8.
    size_t ifd = big ? read(8, 8) : read(4, 4);
    const size_t count = big ? read(ifd, 8) : read(ifd, 2);
    size_t entry = ifd + (big ? 8 : 2);
    // An entry takes 12 bytes, or 20 in BigTIFF, where its count and its value field are 8 bytes
    // each instead of 4.
    for (size_t i = 0; i < count; ++i, entry += big ? 20 : 12) {
        if (read(entry, 2) != tag) continue;
        const uint16_t type = uint16_t(read(entry + 2, 2));
        // libtiff may store the same tag as a short or a long depending on its value, so the width
        // has to come from the entry's type.
        const size_t width = type == TIFF_SHORT ? 2 : type == TIFF_LONG8 ? 8 : 4;
        // The value follows the tag (2 bytes), the type (2) and the count (4, or 8 in BigTIFF),
        // hence 8 or 12 bytes into the entry.
        return {entry + (big ? 12 : 8), width};
    }
    return {};
}

// Takes the file by value, so the caller's good copy stays intact and can be the base for several
// damaged ones.
std::vector<uint8_t> withTag(std::vector<uint8_t> file, uint16_t tag, uint64_t value) {
    const TagPlace place = findTag(file, tag);
    EXPECT_NE(place.width, 0u) << "tag " << tag;
    // Writes the value low byte first and only as wide as the field: 14000 is 0x36B0, which goes
    // into a two-byte field as B0 36. Bits above the field's width are dropped. If the tag was not
    // found the width is 0 and the file comes back unchanged.
    for (size_t i = 0; i < place.width; ++i) file[place.at + i] = uint8_t(value >> (8 * i));
    return file;
}

/// A one-strip grey TIFF whose directory claims `side` x `side` pixels over a
/// strip made for 64 x 64, written with `compression`.
std::vector<uint8_t> claimingSide(uint32_t side, uint16_t compression, bool big = false) {
    test::TempDir dir;
    // The "8" in the mode makes libtiff write a BigTIFF.
    TIFF* tiff = TIFFOpen(dir.file("t.tif").c_str(), big ? "w8" : "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 64);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // As many rows per strip as the image has, so the whole picture is one strip and its offset
    // and byte count are single values that withTag can rewrite.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> row(64, 0);
    for (uint32_t y = 0; y < 64; ++y) TIFFWriteScanline(tiff, row.data(), y, 0);
    // Closing writes the directory out, so the file is complete only after this call.
    TIFFClose(tiff);
    auto file = testing::readFile(dir.file("t.tif"));
    std::vector<uint8_t> bytes(file.begin(), file.end());
    if (side == 64) return bytes;
    // All three tags change together to keep the claim consistent with one strip. With 64 rows per
    // strip left in place, 14000 rows would need 219 strips while the directory lists one.
    bytes = withTag(bytes, TIFFTAG_IMAGEWIDTH, side);
    bytes = withTag(bytes, TIFFTAG_IMAGELENGTH, side);
    return withTag(bytes, TIFFTAG_ROWSPERSTRIP, side);
}

/// A grey deflate TIFF of `side` x `side` pixels whose `side` one-row strips
/// all point at the same few bytes: one row of zeros.
std::vector<uint8_t> overlappingStrips(uint32_t side) {
    std::vector<uint8_t> zeros(side, 0);
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites packedSize
    // with the real one, and the vector is trimmed to it.
    uLongf packedSize = compressBound(side);
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, zeros.data(), side, 9);
    packed.resize(packedSize);
    // Sizing the vector and then emptying it keeps the capacity, so the pushes below do not
    // reallocate. Each strip takes 8 bytes, 4 for its offset and 4 for its count, and the 128
    // cover the directory's 2 + 9 * 12 + 4 = 114 bytes.
    std::vector<uint8_t> file(8 + packed.size() + 8 * size_t(side) + 128);
    file.resize(0);
    // The little-endian mark, the version 42 and four zero bytes that hold the place of the
    // directory's offset.
    for (int byte : {int('I'), int('I'), 42, 0, 0, 0, 0, 0}) file.push_back(uint8_t(byte));
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
    };
    const auto put16 = [&](uint16_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
    const uint32_t strip = uint32_t(file.size());
    for (uint8_t byte : packed) file.push_back(byte);
    const uint32_t offsets = uint32_t(file.size());
    // Every strip gets the same offset, that of the one packed row, so a file of about 8 bytes per
    // row claims `side` pixels for each of them.
    for (uint32_t i = 0; i < side; ++i) put32(strip);
    const uint32_t counts = uint32_t(file.size());
    for (uint32_t i = 0; i < side; ++i) put32(uint32_t(packed.size()));
    const uint32_t ifd = uint32_t(file.size());
    // The arrays come before the directory, so its offset is known only now and is patched into
    // the header.
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(ifd >> (8 * i));
    // Each entry is tag, type, count and value, in the ascending tag order TIFF requires. For 273
    // and 279 the value is the offset of an array of `side` numbers, which holds for a `side` of
    // at least 2: a single long would have to sit in the entry itself.
    const uint32_t entries[][4] = {{256, TIFF_LONG, 1, side},     {257, TIFF_LONG, 1, side},
                                   {258, TIFF_SHORT, 1, 8},       {259, TIFF_SHORT, 1, COMPRESSION_ADOBE_DEFLATE},
                                   {262, TIFF_SHORT, 1, 1},       {273, TIFF_LONG, side, offsets},
                                   {277, TIFF_SHORT, 1, 1},       {278, TIFF_LONG, 1, 1},
                                   {279, TIFF_LONG, side, counts}};
    put16(uint16_t(std::size(entries)));
    for (const auto& e : entries) {
        put16(uint16_t(e[0])), put16(uint16_t(e[1])), put32(e[2]);
        // A short fills the first two bytes of the four-byte value field in a little-endian file,
        // and the other two are padding.
        if (e[1] == TIFF_SHORT)
            put16(uint16_t(e[3])), put16(0);
        else
            put32(e[3]);
    }
    // A next-directory offset of zero marks this page as the last.
    put32(0);
    return file;
}

TEST(TiffCodec, HostileFilesAreRefusedNamingTheFile) {
    const auto good = claimingSide(64, COMPRESSION_ADOBE_DEFLATE);
    // BigTIFF because its strip offset can be stored in 8 bytes, and uncompressed so that the
    // strip is exactly 64 * 64 = 4096 bytes long.
    const auto bigGood = claimingSide(64, COMPRESSION_NONE, true);
    const size_t goodStrip = findTag(good, TIFFTAG_STRIPOFFSETS).at;
    ASSERT_NE(goodStrip, 0u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A part of the message the refusal must contain, so that a file turned down for some
        // other reason does not pass.
        std::string why;
    };
    // The wrapping offset is 2^64 - 256: adding the strip's 4096 bytes overflows to 3840, which
    // lies inside the file, so a plain check of offset plus count against the file size would let
    // it through.
    const Case cases[] = {
        {"deflate-bomb.tif", claimingSide(14000, COMPRESSION_ADOBE_DEFLATE), "cannot hold 14000 x 14000 pixels"},
        {"lzw-bomb.tif", claimingSide(14000, COMPRESSION_LZW), "cannot hold 14000 x 14000 pixels"},
        {"raw-bomb.tif", claimingSide(2000, COMPRESSION_NONE), "damaged TIFF"},
        // 110 KB that would decode to 196 megapixels, every strip the same.
        {"overlapping-strips.tif", overlappingStrips(14000), "cannot hold 14000 x 14000 pixels"},
        {"strip-past-end.tif", withTag(good, TIFFTAG_STRIPOFFSETS, good.size() - 4), "lies past the end of the file"},
        {"count-past-end.tif", withTag(good, TIFFTAG_STRIPBYTECOUNTS, 1u << 30), "lies past the end of the file"},
        {"wrapping-offset.tif", withTag(bigGood, TIFFTAG_STRIPOFFSETS, ~uint64_t(0) - 255), "lies past the end of the file"},
        {"too-large.tif", claimingSide(60000, COMPRESSION_ADOBE_DEFLATE), "too large: 60000 x 60000 pixels"},
        {"no-directory.tif",
         [&] {
             auto b = good;
             // Points the header at a directory at 0x7FFFFFFF, far beyond the end, while the first
             // four bytes still identify a TIFF.
             b[4] = b[5] = b[6] = 0xff, b[7] = 0x7f;
             return b;
         }(),
         "TIFF"},
        {"header-only.tif", std::vector<uint8_t>(good.begin(), good.begin() + 8), "TIFF"},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        testing::writeFile(path, c.bytes);
        // The damage must leave the signature readable, so that the refusal comes from the TIFF
        // decoder and not from an unknown format.
        ASSERT_EQ(sniffFormat(c.bytes), ImageFormat::tiff);
        const auto decoded = decodeImageFile(path);
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.error().find(path + ": "), std::string::npos) << decoded.error();
        EXPECT_NE(decoded.error().find(c.why), std::string::npos) << decoded.error();
    }
    // The untouched files have to decode, which ties each refusal above to the one thing that was
    // changed.
    EXPECT_TRUE(decodeImageData(good, "good.tif").ok());
    // 64 strips sharing the same bytes are accepted, so overlap alone is no ground for refusal;
    // what counts is how many pixels the file claims for its size.
    const auto fewOverlapping = decodeImageData(overlappingStrips(64), "overlapping.tif");
    EXPECT_TRUE(fewOverlapping.ok()) << fewOverlapping.error();
    EXPECT_TRUE(decodeImageData(bigGood, "big.tif").ok());
}

TEST(TiffCodec, AnExportIsALosslessSrgbTiff) {
    const Bitmap photo = *test::photoLike(50, 30);
    const auto tiff = encodeTiff(photo);
    ASSERT_TRUE(tiff.ok()) << tiff.error();
    const auto decoded = decodeImageData(*tiff, "export.tif");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(test::sameBytes(*decoded->bitmap, photo));
    const Bitmap translucent = translucentGradient(20, 10);
    const auto withAlpha = decodeImageData(encodeTiff(testing::premultipliedCopy(translucent)).value(), "alpha.tif");
    ASSERT_TRUE(withAlpha.ok()) << withAlpha.error();
    // Both sides are premultiplied, the form encodeTiff is given and the decoder returns. The
    // translucent picture is held to a mean error instead of identical bytes.
    EXPECT_LT(meanAbsoluteError(*withAlpha->bitmap, testing::premultipliedCopy(translucent)), 0.6);
}

// A 16-bit render is written with unassociated alpha: each colour sample is
// the premultiplied value divided by its alpha, to the last 16-bit level in
// device RGB, and through the sRGB transfer and back in linear sRGB.
TEST(TiffCodec, ASixteenBitExportKeepsTheRenderAndItsAlpha) {
    struct Case {
        const char* name;
        WorkingSpace space;
        bool translucent;
        int tolerance;  // in 16-bit levels
    };
    const Case cases[] = {
        {"device RGB, opaque", WorkingSpace::deviceRGB, false, 1},
        {"device RGB, translucent", WorkingSpace::deviceRGB, true, 1},
        {"linear sRGB, opaque", WorkingSpace::linearSRGB, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An 8-bit premultiplied source, kept so that the expected 16-bit samples can be worked
        // out from it below.
        const Bitmap source =
            testing::premultipliedCopy(c.translucent ? translucentGradient(40, 24) : testing::gradientBitmap(40, 24));
        const Image image = Image::fromPicture(Picture(std::make_shared<Bitmap>(source)));
        ContextOptions options;
        options.workingSpace = c.space;
        options.tileSize = 16;  // several tiles, each writing its own rows
        const Bitmap16 rendered = renderBitmap16(Context(options), image, image.extent());
        ASSERT_EQ(rendered.width, 40);
        ASSERT_EQ(rendered.height, 24);
        // The flag decides the layout: an opaque render is written with three samples per pixel
        // and a translucent one with four.
        EXPECT_EQ(rendered.opaque, !c.translucent);
        PhotoMetadata metadata;
        metadata.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
        const auto bytes = encodeTiff16(rendered, &metadata);
        ASSERT_TRUE(bytes.ok()) << bytes.error();

        test::TempDir dir;
        const std::string path = dir.file("out.tif");
        testing::writeFile(path, *bytes);
        // Reads the file with libtiff itself, so the samples are checked as stored and a matching
        // mistake in the project's own decoder cannot hide one in the encoder.
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        uint16_t bits = 0, samples = 0, extraCount = 0;
        uint16_t* extra = nullptr;
        uint32_t xmpSize = 0;
        // This pointer and `extra` refer to memory owned by the open TIFF and are valid only until
        // TIFFClose.
        void* xmp = nullptr;
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(samples, c.translucent ? 4 : 3);
        if (c.translucent) {
            ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra));
            ASSERT_EQ(extraCount, 1);
            EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
        }
        ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_XMLPACKET, &xmpSize, &xmp));
        EXPECT_EQ(std::string(static_cast<const char*>(xmp), xmpSize), metadata.xmp);
        std::vector<uint16_t> row(size_t(40) * samples);
        int furthest = 0;
        for (int y = 0; y < 24; ++y) {
            ASSERT_GE(TIFFReadScanline(tiff, row.data(), uint32_t(y), 0), 0);
            for (int x = 0; x < 40; ++x) {
                const uint8_t* p = source.pixel(x, y);
                for (int s = 0; s < samples; ++s) {
                    // Alpha is scaled on its own and a colour is divided by it: a premultiplied 60
                    // under alpha 120 gives 0.5, or 32767.5 of 65535. The division is defined
                    // because the translucent source has an alpha of at least 64.
                    const double expected = s == 3 ? p[3] / 255.0 : double(p[s]) / double(p[3]);
                    // Keeps the largest deviation of any sample, so one wrong pixel fails the case
                    // where an average would absorb it.
                    furthest =
                        std::max(furthest, int(std::lround(std::abs(row[size_t(x) * samples + size_t(s)] - expected * 65535.0))));
                }
            }
        }
        TIFFClose(tiff);
        EXPECT_LE(furthest, c.tolerance);
    }
}

// A scaled decode reduces a page as its rows come (the page is never held)
// and must give exactly what reducing the whole decoded page gives: each
// usual layout, with a profile to convert through, with edge boxes that
// cover a part of a block and strips that do not line up with the boxes.
TEST(TiffCodec, AScaledDecodeIsTheWholePageReduced) {
    struct Case {
        const char* name;
        StoredLayout layout;
        bool profile = false;
    };
    const Case cases[] = {
        {"RGB 8-bit strips", {3, 8, false, COMPRESSION_NONE}},
        {"RGB 16-bit deflate", {3, 16, false, COMPRESSION_ADOBE_DEFLATE}},
        {"RGBA 16-bit LZW", {4, 16, false, COMPRESSION_LZW}},
        {"grey and alpha tiles", {2, 8, true, COMPRESSION_ADOBE_DEFLATE}},
        {"RGB tiles in Display P3", {3, 8, true, COMPRESSION_NONE}, true},
        {"RGBA in Display P3", {4, 8, false, COMPRESSION_NONE}, true},
        {"CMYK", {4, 8, false, COMPRESSION_LZW, true}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        // Neither side divides by the scales: at 1/8, 203 leaves 3 columns over and 157 leaves 5
        // rows, so the last boxes are partial both ways.
        TiffFixture f = fixtureOf(c.layout, 203, 157);
        if (c.profile) f.iccProfile = testing::rgbProfile(testing::displayP3);
        const std::vector<uint8_t> bytes = test::writeTiff(f);
        const std::string path = dir.file("scan.tif");
        testing::writeFile(path, bytes);
        const auto whole = decodeImageData(bytes, "scan.tif");
        ASSERT_TRUE(whole.ok()) << whole.error();
        for (int n : {2, 4, 8}) {
            SCOPED_TRACE(std::string(c.name) + " at 1/" + std::to_string(n));
            DecodeOptions options;
            options.scaleDenominator = n;
            // The reference has already been through any profile when it is reduced, so a decoder
            // that averaged first and converted afterwards would give other bytes.
            const Bitmap expected = codec::boxReduce(*whole->bitmap, n);
            // Decoding from a path and from memory are separate entry points and must both give
            // the same reduced picture.
            for (const auto& scaled : {decodeImageFile(path, options), decodeImageData(bytes, "scan.tif", options)}) {
                ASSERT_TRUE(scaled.ok()) << scaled.error();
                // The stored size stays that of the full page whatever the scale; only the bitmap
                // shrinks.
                EXPECT_EQ(scaled->storedWidth, 203);
                EXPECT_EQ(scaled->storedHeight, 157);
                EXPECT_TRUE(test::sameBytes(*scaled->bitmap, expected));
            }
        }
    }
}

}  // namespace
}  // namespace brimlux::imaging
