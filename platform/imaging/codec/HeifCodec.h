// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

// libheif turns the primary image by the file's own rotation and mirror boxes
// while decoding, so what these return is already upright; the size is that of
// the upright picture, and a HEIC file's orientation is always reported as up
// (its EXIF orientation tag only repeats what those boxes say).

/// The size of the primary image, without decoding pixels.
Result<StoredSize> readHeifSize(std::span<const uint8_t> bytes, const std::string& name);

/// The EXIF block (TIFF header onwards) attached to the primary image, empty
/// when there is none. libheif finds it; Exiv2 0.27's own HEIF reader misreads
/// item locations in files written by libheif.
Result<std::vector<uint8_t>> readHeifExif(std::span<const uint8_t> bytes, const std::string& name);

/// The XMP packet attached to the primary image (an item of type "mime" and
/// content type application/rdf+xml), empty when there is none.
Result<std::string> readHeifXmp(std::span<const uint8_t> bytes, const std::string& name);

/// The size, EXIF block and XMP packet of the primary image of an open file
/// whose first bytes are `head`, read where they lie (the coded pixels are
/// not read). Metadata that cannot be read is left empty.
struct HeifHeader {
    StoredSize size;
    std::vector<uint8_t> exif;
    std::string xmp;
};
Result<HeifHeader> readHeifHeaderFromFile(int fd, std::span<const uint8_t> head, const std::string& name);

/// The primary image as premultiplied RGBA.
Result<Bitmap> decodeHeif(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels);

}  // namespace brimlux::imaging::codec
