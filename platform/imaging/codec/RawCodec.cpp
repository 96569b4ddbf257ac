// SPDX-License-Identifier: MIT
#include "RawCodec.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "JpegCodec.h"
#include "PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

// Every raw coding cameras use spends at least one bit on a sample; a file
// claiming more pixels than eight a byte is lying about its size, and
// believing it would let a small file make LibRaw allocate hundreds of MB.
constexpr uint64_t kPixelsPerByte = 8;

struct ProcessedRelease {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

std::string failure(const std::string& name, int code) {
    return name + ": unreadable camera raw file (" + libraw_strerror(code) + ")";
}

/// LibRaw's flip (bit 2: transpose, then bit 1: vertical, bit 0: horizontal
/// mirror) as the EXIF orientation that undoes it.
Orientation orientationOfFlip(int flip) {
    static constexpr int exifOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return orientationFromExif(exifOfFlip[flip & 7]);
}

/// LibRaw reads the capture time as local wall-clock time; the project counts
/// the same reading as if it were UTC.
std::optional<int64_t> captureTimeOf(time_t timestamp) {
    if (timestamp <= 0) return std::nullopt;
    std::tm wallClock{};
    if (!localtime_r(&timestamp, &wallClock)) return std::nullopt;
    return int64_t(timegm(&wallClock));
}

/// The file opened and its sizes checked; nothing large is allocated yet.
/// LibRaw reads `bytes` in place, so they must outlive it.
Result<std::unique_ptr<LibRaw>> openRaw(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    using Opened = Result<std::unique_ptr<LibRaw>>;
    if (bytes.empty()) return Opened::failure(name + ": empty file, not an image");
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    const uint64_t pixelBound = std::min<uint64_t>(maxPixels, uint64_t(bytes.size()) * kPixelsPerByte);
    // LibRaw's own ceiling for the raw data, with room for four channels of 16 bits.
    raw->imgdata.params.max_raw_memory_mb = unsigned(std::min<uint64_t>(pixelBound * 8 / (1 << 20) + 1, 2048));
    const int opened = raw->open_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size());
    if (opened != LIBRAW_SUCCESS) return Opened::failure(failure(name, opened));
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const uint64_t sensor = uint64_t(sizes.raw_width) * sizes.raw_height;
    if (Status size = checkImageSize(name, sizes.width, sizes.height, maxPixels); !size) return Opened::failure(size.error());
    if (sensor == 0 || sensor > maxPixels)
        return Opened::failure(name + ": too large: sensor of " + std::to_string(sizes.raw_width) + " x " +
                               std::to_string(sizes.raw_height) + " pixels");
    if (sensor > pixelBound)
        return Opened::failure(name + ": damaged camera raw file (claims " + std::to_string(sizes.raw_width) + " x " +
                               std::to_string(sizes.raw_height) + " pixels in " + std::to_string(bytes.size()) + " bytes)");
    return raw;
}

/// The stored size of the developed picture: the crop LibRaw keeps, before
/// any turning (the pixel-aspect and diagonal-sensor corrections included).
StoredSize developedSize(LibRaw& raw) {
    raw.imgdata.params.user_flip = 0;
    raw.adjust_sizes_info_only();
    return {raw.imgdata.sizes.iwidth, raw.imgdata.sizes.iheight};
}

Bitmap toBitmap(const libraw_processed_image_t& image) {
    Bitmap bitmap(image.width, image.height);
    const auto* samples = reinterpret_cast<const uint16_t*>(image.data);
    const size_t colours = image.colors;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* out = bitmap.row(y);
        const uint16_t* in = samples + size_t(y) * image.width * colours;
        for (int x = 0; x < image.width; ++x, in += colours, out += 4) {
            for (int c = 0; c < 3; ++c) out[c] = uint8_t((uint32_t(in[colours == 3 ? c : 0]) * 255 + 32767) / 65535);
            out[3] = 255;
        }
    }
    return bitmap;
}

}  // namespace

Result<RawHeader> readRawHeader(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    auto raw = openRaw(bytes, name, maxPixels);
    if (!raw.ok()) return Result<RawHeader>::failure(raw.error());
    RawHeader header;
    header.orientation = orientationOfFlip(raw.value()->imgdata.sizes.flip);
    header.captureTime = captureTimeOf(raw.value()->imgdata.other.timestamp);
    header.size = developedSize(*raw.value());
    return header;
}

Result<Bitmap> decodeRaw(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    auto opened = openRaw(bytes, name, maxPixels);
    if (!opened.ok()) return Result<Bitmap>::failure(opened.error());
    LibRaw& raw = *opened.value();
    libraw_output_params_t& params = raw.imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1;  // sRGB
    params.output_bps = 16;
    params.gamm[0] = 1 / 2.4;  // the sRGB curve
    params.gamm[1] = 12.92;
    params.user_flip = 0;      // the orientation is reported, not applied
    params.half_size = scaleDenominator > 1;
    if (int code = raw.unpack(); code != LIBRAW_SUCCESS) return Result<Bitmap>::failure(failure(name, code));
    if (int code = raw.dcraw_process(); code != LIBRAW_SUCCESS) return Result<Bitmap>::failure(failure(name, code));
    int code = LIBRAW_SUCCESS;
    std::unique_ptr<libraw_processed_image_t, ProcessedRelease> image(raw.dcraw_make_mem_image(&code));
    if (!image || code != LIBRAW_SUCCESS) return Result<Bitmap>::failure(failure(name, code));
    if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 || (image->colors != 3 && image->colors != 1) ||
        image->width == 0 || image->height == 0)
        return Result<Bitmap>::failure(name + ": camera raw developer returned no usable pixels");
    raw.recycle();  // the raw data and LibRaw's working copy go before our copy is made
    Bitmap bitmap = toBitmap(*image);
    image.reset();
    return scaleDenominator > 2 ? boxReduce(bitmap, scaleDenominator / 2) : bitmap;
}

std::optional<Bitmap> decodeRawPreview(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int minSide) {
    auto opened = openRaw(bytes, name, maxPixels);
    if (!opened.ok()) return std::nullopt;
    LibRaw& raw = *opened.value();
    const libraw_thumbnail_t& thumbnail = raw.imgdata.thumbnail;
    if (thumbnail.tlength == 0 || thumbnail.tlength > bytes.size()) return std::nullopt;
    const StoredSize photo = developedSize(raw);
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !thumbnail.thumb)
        return std::nullopt;
    const std::span<const uint8_t> jpeg(reinterpret_cast<const uint8_t*>(thumbnail.thumb), thumbnail.tlength);
    auto size = readJpegSize(jpeg, name);
    if (!size.ok()) return std::nullopt;
    const int64_t longSide = std::max(size->width, size->height);
    if (longSide < minSide) return std::nullopt;
    // The same shape within 2 %, or the preview shows another view than the photo.
    const int64_t across = int64_t(size->width) * photo.height, down = int64_t(size->height) * photo.width;
    if (std::abs(across - down) * 50 > std::max(across, down)) return std::nullopt;
    int n = 8;
    while (n > 1 && (longSide + n - 1) / n < minSide) n /= 2;
    auto pixels = decodeJpeg(jpeg, name, maxPixels, n);
    if (!pixels.ok()) return std::nullopt;
    return std::move(pixels).value();
}

}  // namespace brimlux::imaging::codec
