// SPDX-License-Identifier: MIT
// Photos in every format Brimlux reads, made by each format's own encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::test {

/// Whether `name` is a command on PATH.
bool haveTool(const std::string& name);

struct FormatFixture {
    imaging::Bitmap straight;  // colour not premultiplied; opaque unless `alpha`
    bool alpha = false;
    int exifOrientation = 1;          // other values are written as an EXIF tag
    std::string dateTimeOriginal;     // EXIF "YYYY:MM:DD HH:MM:SS"; none when empty
    bool sixteenBits = false;         // 16-bit samples (each 8-bit value times 257)
    std::vector<uint8_t> iccProfile;  // none when empty
    std::string xmp;                  // an XMP packet (AVIF and TIFF only); none when empty
};

/// `fixture` as a `format` file made with the format's command-line encoder
/// (cwebp, avifenc, cjxl; libtiff for TIFF), from a PNG or, when it has EXIF,
/// a JPEG; empty with `whyNot` set when the tool is missing or fails.
std::vector<uint8_t> encodeFixture(imaging::ImageFormat format, const FormatFixture& fixture, std::string& whyNot);

/// The TIFF kinds a scanner or an editor writes, made with libtiff.
struct TiffFixture {
    imaging::Bitmap straight;
    int samples = 3;    // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA or CMYK
    bool cmyk = false;  // four samples are inks (0 = none): C, M, Y from 255 - R, G, B and no black
    int bits = 8;       // 8 or 16
    bool tiled = false;
    uint16_t compression = 1;  // COMPRESSION_*
    int orientation = 1;
    std::string dateTime;  // the TIFF DateTime tag; none when empty
    std::vector<uint8_t> iccProfile;
    std::string xmp;  // the XMLPacket tag; none when empty
    int pages = 1;    // further pages are 8 x 8 grey
};
std::vector<uint8_t> writeTiff(const TiffFixture& fixture);

/// Four flat quadrants, so a turn or a mirror is unmistakable after lossy coding.
imaging::Bitmap quadrants(int width, int height);

}  // namespace brimlux::test
