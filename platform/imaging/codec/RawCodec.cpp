// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/RawCodec.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <libraw/libraw.h>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/JpegCodec.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

// Every raw coding cameras use spends at least one bit on a sample; a file
// claiming more pixels than eight a byte is lying about its size, and
// believing it would let a small file make LibRaw allocate hundreds of MB.
constexpr uint64_t kPixelsPerByte = 8;

/// LibRaw, able to let go of the raw data once it is developed: it would
/// otherwise be held beside the developed image and our copy of it (48 MB of
/// a 24 MP photo's peak).
class Developer : public LibRaw {
public:
    using LibRaw::LibRaw;
    void releaseRawData() {
        if (!imgdata.rawdata.raw_alloc) return;
        free(imgdata.rawdata.raw_alloc);  // LibRaw's own, which forgets it too
        imgdata.rawdata.raw_alloc = nullptr;
        imgdata.rawdata.raw_image = nullptr;
        imgdata.rawdata.color4_image = nullptr;
        imgdata.rawdata.color3_image = nullptr;
        imgdata.rawdata.float_image = nullptr;
        imgdata.rawdata.float3_image = nullptr;
        imgdata.rawdata.float4_image = nullptr;
    }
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

StoredSize developedSize(LibRaw& raw);

/// Where LibRaw reads a raw file from: bytes in memory, or an open file it
/// reads by itself, only the parts it needs (headers, a preview).
struct Source {
    std::span<const uint8_t> bytes;
    int fd = -1;
    uint64_t size() const {
        if (fd < 0) return bytes.size();
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? uint64_t(status.st_size) : 0;
    }
};

/// The file opened and its sizes checked; nothing large is allocated yet.
/// LibRaw reads the source in place, so it must outlive it.
Result<std::unique_ptr<Developer>> openRaw(const Source& source, const std::string& name, uint64_t maxPixels) {
    using Opened = Result<std::unique_ptr<Developer>>;
    const uint64_t fileSize = source.size();
    if (fileSize == 0) return Opened::failure(name + ": empty file, not an image");
    auto raw = std::make_unique<Developer>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    const uint64_t pixelBound = std::min<uint64_t>(maxPixels, fileSize * kPixelsPerByte);
    // LibRaw's own ceiling for the raw data, with room for four channels of 16 bits.
    raw->imgdata.params.max_raw_memory_mb = unsigned(std::min<uint64_t>(pixelBound * 8 / (1 << 20) + 1, 2048));
    // An open file is named by its descriptor, so LibRaw reads the very file
    // that was checked, whatever its name points to by now.
    const int opened = source.fd >= 0 ? raw->open_file(("/proc/self/fd/" + std::to_string(source.fd)).c_str())
                                      : raw->open_buffer(const_cast<uint8_t*>(source.bytes.data()), source.bytes.size());
    if (opened != LIBRAW_SUCCESS) return Opened::failure(failure(name, opened));
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const uint64_t sensor = uint64_t(sizes.raw_width) * sizes.raw_height;
    if (Status size = checkImageSize(name, sizes.width, sizes.height, maxPixels); !size) return Opened::failure(size.error());
    if (sensor == 0 || sensor > maxPixels)
        return Opened::failure(name + ": too large: sensor of " + std::to_string(sizes.raw_width) + " x " +
                               std::to_string(sizes.raw_height) + " pixels");
    if (sensor > pixelBound)
        return Opened::failure(name + ": damaged camera raw file (claims " + std::to_string(sizes.raw_width) + " x " +
                               std::to_string(sizes.raw_height) + " pixels in " + std::to_string(fileSize) + " bytes)");
    return raw;
}

RawHeader headerOf(Developer& raw) {
    RawHeader header;
    header.orientation = orientationOfFlip(raw.imgdata.sizes.flip);
    header.captureTime = captureTimeOf(raw.imgdata.other.timestamp);
    header.size = developedSize(raw);
    return header;
}

/// The stored size of the developed picture: the crop LibRaw keeps, before
/// any turning (the pixel-aspect and diagonal-sensor corrections included).
StoredSize developedSize(LibRaw& raw) {
    raw.imgdata.params.user_flip = 0;
    raw.adjust_sizes_info_only();
    return {raw.imgdata.sizes.iwidth, raw.imgdata.sizes.iheight};
}

/// The developed image through LibRaw's curve straight into our pixels: its
/// rows are written packed (RGB or grey) at the start of each of ours, then
/// spread to RGBA from the right, so no second copy of the photo is made.
Result<Bitmap> copyDeveloped(LibRaw& raw, const std::string& name) {
    int width = 0, height = 0, colours = 0, bits = 0;
    raw.get_mem_image_format(&width, &height, &colours, &bits);
    if (width <= 0 || height <= 0 || bits != 8 || (colours != 3 && colours != 1))
        return Result<Bitmap>::failure(name + ": camera raw developer returned no usable pixels");
    Bitmap bitmap(width, height);
    if (int code = raw.copy_mem_image(bitmap.data(), int(bitmap.stride()), 0); code != LIBRAW_SUCCESS)
        return Result<Bitmap>::failure(failure(name, code));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = width - 1; x >= 0; --x) {
            const uint8_t* in = row + size_t(x) * size_t(colours);
            const uint8_t r = in[0], g = in[colours == 3 ? 1 : 0], b = in[colours == 3 ? 2 : 0];
            uint8_t* out = row + size_t(x) * 4;
            out[0] = r, out[1] = g, out[2] = b, out[3] = 255;
        }
    }
    return bitmap;
}

/// Where the embedded preview lies in the file (offset, length), when it is
/// a JPEG stored whole. Read there rather than through LibRaw's unpack_thumb:
/// LibRaw 0.20 writes past its buffer in that on some damaged files.
std::optional<std::pair<uint64_t, uint64_t>> previewLocation(LibRaw& raw, uint64_t fileSize) {
    const int64_t offset = raw.get_internal_data_pointer()->internal_data.toffset;
    const uint64_t length = raw.imgdata.thumbnail.tlength;
    if (offset <= 0 || length < 4 || uint64_t(offset) > fileSize || length > fileSize - uint64_t(offset)) return std::nullopt;
    return std::pair{uint64_t(offset), length};
}

std::optional<Bitmap> decodePreview(std::span<const uint8_t> jpeg, StoredSize photo, const std::string& name, uint64_t maxPixels,
                                    int minSide) {
    if (jpeg.size() < 4 || jpeg[0] != 0xff || jpeg[1] != 0xd8) return std::nullopt;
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

}  // namespace

Result<RawHeader> readRawHeader(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    auto raw = openRaw({bytes}, name, maxPixels);
    if (!raw.ok()) return Result<RawHeader>::failure(raw.error());
    return headerOf(*raw.value());
}

bool rawFilesReadInPlace() {
    static const bool available = ::access("/proc/self/fd", R_OK) == 0;
    return available;
}

Result<RawHeader> readRawHeaderFromFile(int fd, const std::string& name, uint64_t maxPixels) {
    auto raw = openRaw({{}, fd}, name, maxPixels);
    if (!raw.ok()) return Result<RawHeader>::failure(raw.error());
    return headerOf(*raw.value());
}

namespace {

Result<Bitmap> develop(const Source& source, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    auto opened = openRaw(source, name, maxPixels);
    if (!opened.ok()) return Result<Bitmap>::failure(opened.error());
    Developer& raw = *opened.value();
    libraw_output_params_t& params = raw.imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1;  // sRGB
    // LibRaw develops in 16 bits and maps to 8 through its curve once, at the end.
    params.output_bps = 8;
    params.gamm[0] = 1 / 2.4;  // the sRGB curve
    params.gamm[1] = 12.92;
    params.user_flip = 0;  // the orientation is reported, not applied
    params.half_size = scaleDenominator > 1;
    if (int code = raw.unpack(); code != LIBRAW_SUCCESS) return Result<Bitmap>::failure(failure(name, code));
    // LibRaw goes on past damaged or missing data (a file cut short in a
    // copy) and fills the rest; as with a JPEG, that is an error, not a photo.
    if (raw.error_count() > 0) return Result<Bitmap>::failure(name + ": damaged camera raw file (its raw data does not decode)");
    if (int code = raw.dcraw_process(); code != LIBRAW_SUCCESS) return Result<Bitmap>::failure(failure(name, code));
    raw.releaseRawData();
    auto bitmap = copyDeveloped(raw, name);
    raw.recycle();
    if (!bitmap.ok() || scaleDenominator <= 2) return bitmap;
    return boxReduce(bitmap.value(), scaleDenominator / 2);
}

}  // namespace

Result<Bitmap> decodeRaw(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    return develop({bytes}, name, maxPixels, scaleDenominator);
}

Result<Bitmap> decodeRawFromFile(int fd, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    return develop({{}, fd}, name, maxPixels, scaleDenominator);
}

std::optional<Bitmap> decodeRawPreview(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int minSide) {
    auto opened = openRaw({bytes}, name, maxPixels);
    if (!opened.ok()) return std::nullopt;
    const auto at = previewLocation(*opened.value(), bytes.size());
    if (!at) return std::nullopt;
    return decodePreview(bytes.subspan(size_t(at->first), size_t(at->second)), developedSize(*opened.value()), name, maxPixels,
                         minSide);
}

std::optional<RawPreview> decodeRawPreviewFromFile(int fd, const std::string& name, uint64_t maxPixels, int minSide) {
    const Source source{{}, fd};
    auto opened = openRaw(source, name, maxPixels);
    if (!opened.ok()) return std::nullopt;
    const auto at = previewLocation(*opened.value(), source.size());
    if (!at) return std::nullopt;
    std::vector<uint8_t> jpeg(size_t(at->second));
    if (readAt(fd, uint64_t(at->first), jpeg.data(), jpeg.size()) != int64_t(jpeg.size())) return std::nullopt;
    RawHeader header = headerOf(*opened.value());
    auto pixels = decodePreview(jpeg, header.size, name, maxPixels, minSide);
    if (!pixels) return std::nullopt;
    return RawPreview{std::move(*pixels), header};
}

}  // namespace brimlux::imaging::codec
