// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/Result.h"
#include "platform/imaging/codec/PngCodec.h"

namespace brimlux::imaging::codec {

// Camera raw files are developed by LibRaw as its own tools do by default
// (camera white balance, its demosaicing, highlights clipped, brightness set
// from the histogram) into 16-bit sRGB, then rounded to our 8-bit pixels. The
// pixels stay as the sensor stored them: the orientation LibRaw reads is
// reported, not applied, as for a JPEG.

/// What the file says without its pixels being developed.
struct RawHeader {
    StoredSize size;  // of the developed picture, as stored
    Orientation orientation = Orientation::up;
    /// LibRaw's own reading of the capture time, for files whose EXIF Exiv2
    /// does not find; the wall-clock reading counted as if it were UTC.
    std::optional<int64_t> captureTime;
};

/// Sizes beyond `maxPixels`, or beyond what the file's bytes can hold, are refused.
Result<RawHeader> readRawHeader(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels = ~uint64_t(0));

/// Whether open files can be handed to LibRaw and Exiv2 by their descriptor
/// (/proc is mounted); where not, raw files are read into memory whole.
bool rawFilesReadInPlace();

/// The same from an open file, reading only what the header needs.
Result<RawHeader> readRawHeaderFromFile(int fd, const std::string& name, uint64_t maxPixels = ~uint64_t(0));

/// Develops the raw data at 1/scaleDenominator size (1, 2, 4 or 8): LibRaw's
/// half-size develop for 2 and more (one pixel per colour-filter block, no
/// demosaicing), then box averaging; the result is ceil(w/n) x ceil(h/n).
/// Files claiming more pixels than `maxPixels`, or more than their bytes can
/// hold, are refused before LibRaw allocates for them.
Result<Bitmap> decodeRaw(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator);
/// The same from an open file, which LibRaw reads itself: the file's bytes
/// are never all in memory beside the develop (48 MB of a 24 MP DNG).
Result<Bitmap> decodeRawFromFile(int fd, const std::string& name, uint64_t maxPixels, int scaleDenominator);

/// The camera's own JPEG preview embedded in the file, decoded as small as
/// the DCT allows while its longer side stays at least `minSide`, in the
/// raw data's stored orientation. Nothing when the file has no JPEG preview
/// that large, or one shaped otherwise than the photo (a letterboxed or cropped view).
std::optional<Bitmap> decodeRawPreview(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int minSide);

struct RawPreview {
    Bitmap pixels;
    RawHeader header;
};
/// The same from an open file, reading its header and its preview's bytes
/// only: a grid of raw files never reads their raw data.
std::optional<RawPreview> decodeRawPreviewFromFile(int fd, const std::string& name, uint64_t maxPixels, int minSide);

}  // namespace brimlux::imaging::codec
