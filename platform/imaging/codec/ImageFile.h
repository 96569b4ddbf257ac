// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/Result.h"

namespace brimlux::imaging {

enum class ImageFormat { unknown, jpeg, png, heic, avif, webp, jxl, tiff, raw };

/// What a file says about itself besides its pixels.
struct PhotoMetadata {
    /// How the stored pixels must be turned to be upright. Always up for HEIC
    /// and AVIF: libheif already applies the file's rotation and mirroring when
    /// decoding. JPEG XL's comes from its codestream, not its EXIF.
    Orientation orientation = Orientation::up;
    /// The camera's capture time (EXIF DateTimeOriginal, else DateTime): the
    /// wall-clock reading, counted in seconds since the epoch as if it were UTC
    /// (EXIF has no time zone); absent when the file has none or it is blank.
    std::optional<int64_t> captureTime;
    /// The whole EXIF block as the file carries it (TIFF header onwards), empty if none.
    /// Handed to the encoder so an exported photo keeps the camera's metadata.
    std::vector<uint8_t> exif;
    /// The XMP packet as the file carries it (ratings, keywords, captions,
    /// edits of other tools), empty if none; exports keep it.
    std::string xmp;
};

struct DecodeOptions {
    /// 1, 2, 4 or 8: decode at 1/n size. JPEG scales in the DCT (fast), a WebP
    /// still while decoding, a TIFF's usual layouts by box averaging its rows
    /// as they are decoded; other formats decode whole and are then reduced
    /// by box averaging.
    int scaleDenominator = 1;
    /// Files claiming more pixels than this are refused before any pixel memory
    /// is allocated.
    uint64_t maxPixels = 200'000'000;
    /// When positive, a camera raw file may answer with its embedded preview
    /// JPEG instead of developing its raw data, if that preview's longer side
    /// is at least this many pixels (it then comes at that size or larger,
    /// whatever the scale asks). Grids ask for it; edits and exports do not.
    int rawPreviewMinSide = 0;
};

/// A decoded photo: pixels as stored (not yet turned upright) and its metadata.
struct DecodedImage {
    BitmapPtr bitmap;
    ImageFormat format = ImageFormat::unknown;
    /// Size of the full image as stored, before any scaled decode (for HEIC
    /// and AVIF, the size after the file's own rotation).
    int storedWidth = 0;
    int storedHeight = 0;
    PhotoMetadata metadata;
    /// The pixels are a camera raw file's embedded preview, not developed from its data.
    bool embeddedPreview = false;
};

/// The format from the first bytes, whatever the file is called.
ImageFormat sniffFormat(std::span<const uint8_t> head);

/// Decodes a JPEG, PNG, HEIC, AVIF, WebP, JPEG XL, TIFF or camera raw file into premultiplied RGBA (PNG alpha is
/// premultiplied on decode and divided out again on encode). Errors name the file and say why
/// ("not an image", "truncated", "too large: 50000 x 50000 pixels", ...). Damaged
/// JPEG data is an error even where libjpeg would only warn. Metadata that cannot
/// be parsed does not fail the decode: the photo then comes with default metadata.
/// Safe to call from several threads at once.
Result<DecodedImage> decodeImageFile(const std::string& path, const DecodeOptions& options = {});
Result<DecodedImage> decodeImageData(std::span<const uint8_t> bytes, const std::string& nameForErrors,
                                     const DecodeOptions& options = {});

/// Reads only the header and metadata (size, orientation, capture date), cheaply:
/// a JPEG is usually answered from its first 256 KB; a TIFF, WebP, HEIC, AVIF or
/// raw file is read in the parts its header and metadata take. A JPEG XL past
/// 256 KB is still read whole.
struct ImageInfo {
    ImageFormat format = ImageFormat::unknown;
    int storedWidth = 0;
    int storedHeight = 0;
    PhotoMetadata metadata;
};
Result<ImageInfo> readImageInfo(const std::string& path);
/// The same from a file already in memory.
Result<ImageInfo> readImageInfoData(std::span<const uint8_t> bytes, const std::string& nameForErrors);

struct JpegEncodeOptions {
    int quality = 92;  // 1..100
    /// Camera metadata to carry over (from the source photo). Its orientation tag
    /// is set to `orientation` and its pixel dimensions to the encoded size.
    const PhotoMetadata* metadata = nullptr;
    Orientation orientation = Orientation::up;
};

/// Encodes to JPEG bytes (4:2:0, like a camera), with EXIF when metadata is given or
/// the orientation is not up. Translucent pixels are written as composited over black.
Result<std::vector<uint8_t>> encodeJpeg(const Bitmap& bitmap, const JpegEncodeOptions& options = {});
/// Encodes to PNG bytes (8-bit RGBA, or RGB when opaque).
Result<std::vector<uint8_t>> encodePng(const Bitmap& bitmap);
struct WebpEncodeOptions {
    int quality = 92;  // 1..100, lossy
    /// Camera metadata to carry over, its orientation set to up (the pixels are upright).
    const PhotoMetadata* metadata = nullptr;
};
/// Encodes to lossy WebP bytes (with alpha when the bitmap has transparency).
Result<std::vector<uint8_t>> encodeWebp(const Bitmap& bitmap, const WebpEncodeOptions& options = {});
/// Encodes to an 8-bit RGB (RGBA when translucent) deflate-compressed TIFF tagged as sRGB.
Result<std::vector<uint8_t>> encodeTiff(const Bitmap& bitmap);
struct Bitmap16;
/// Encodes 16 bits a sample the same way (RGB, or RGBA with unassociated alpha
/// when not opaque), keeping the XMP packet of `metadata` when given.
Result<std::vector<uint8_t>> encodeTiff16(const Bitmap16& bitmap, const PhotoMetadata* metadata = nullptr);
/// Encodes `width` × `height` grey bytes (rows top first) as an 8-bit grey PNG.
Result<std::vector<uint8_t>> encodeGreyPng(int width, int height, std::span<const uint8_t> values);

}  // namespace brimlux::imaging
