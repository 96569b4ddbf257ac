// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imaging/codec/ImageFile.h"

namespace brimlux::imaging::codec {

/// Orientation, capture time and the EXIF block of a JPEG or PNG file.
/// Fails only when the metadata cannot be parsed at all (damaged or cut short).
Result<PhotoMetadata> readPhotoMetadata(std::span<const uint8_t> bytes, const std::string& name);
/// The same from an open file (a TIFF or WebP), reading only its metadata.
Result<PhotoMetadata> readPhotoMetadataFromFile(int fd, const std::string& name);

/// The same from a camera raw file, keeping of its EXIF only what describes
/// the photo and its taking (camera, exposure, time, place): not the layout
/// of the raw data and previews it holds, nor the maker's private notes,
/// which mean nothing beside an exported JPEG's pixels. Its orientation is
/// the file's EXIF tag; LibRaw's reading is the one to trust.
Result<PhotoMetadata> readCameraRawMetadata(std::span<const uint8_t> bytes, const std::string& name);
/// The same from an open file, reading only its metadata.
Result<PhotoMetadata> readCameraRawMetadataFromFile(int fd, const std::string& name);

/// The same from a bare EXIF block (TIFF header onwards), as HEIC files carry it.
Result<PhotoMetadata> photoMetadataFromExif(std::span<const uint8_t> block, const std::string& name);

/// Puts `metadata`'s EXIF and XMP into an encoded JPEG or WebP, with the orientation
/// tag set to `orientation`, the pixel dimensions to `width` x `height` and any
/// embedded thumbnail dropped (it would show the unedited photo); the XMP's own
/// copies of these are brought in line or dropped the same way. An XMP packet
/// that cannot be parsed is left out rather than copied unchecked.
Result<std::vector<uint8_t>> embedMetadata(std::span<const uint8_t> encoded, const PhotoMetadata& metadata,
                                           Orientation orientation, int width, int height);

/// The XMP packet with its modification and metadata dates set to
/// `secondsSinceEpoch`, for a new photo made from it; the dates of the
/// capture stay. An empty or unparsable packet gives an empty one.
std::string xmpModifiedAt(const std::string& xmp, int64_t secondsSinceEpoch);

/// "YYYY:MM:DD HH:MM:SS" as seconds since the epoch, reading the wall-clock
/// time as if it were UTC (EXIF carries no zone). Nothing for blank or malformed text.
std::optional<int64_t> parseExifDateTime(std::string_view text);
std::string formatExifDateTime(int64_t secondsSinceEpoch);

}  // namespace brimlux::imaging::codec
