// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/HeifCodec.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "platform/imaging/codec/AtomicFile.h"
#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/HeifReferences.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

struct ContextRelease {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsRelease {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using HeifContext = std::unique_ptr<heif_context, ContextRelease>;
using HeifHandle = std::unique_ptr<heif_image_handle, HandleRelease>;
using HeifImage = std::unique_ptr<heif_image, ImageRelease>;
using HeifOptions = std::unique_ptr<heif_decoding_options, OptionsRelease>;

std::string failure(const std::string& name, const heif_error& error, std::span<const uint8_t> bytes) {
    std::string why = error.message && *error.message ? error.message : "unknown error";
    while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
    return name + ": unreadable " + (sniffFormat(bytes) == ImageFormat::avif ? "AVIF" : "HEIC") + " (" + why + ")";
}

/// A file read in place by libheif, through pread: boxes and items are read
/// where they lie, the coded pixels only when decoded.
struct FileSource {
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;

    static int64_t positionOf(void* self) { return static_cast<FileSource*>(self)->position; }
    static int read(void* data, size_t count, void* self) {
        auto* file = static_cast<FileSource*>(self);
        // libheif asks only for what the file holds: less is an error.
        if (readAt(file->fd, uint64_t(file->position), data, count) != int64_t(count)) return 1;
        file->position += int64_t(count);
        return 0;
    }
    static int seek(int64_t position, void* self) {
        auto* file = static_cast<FileSource*>(self);
        if (position < 0 || position > file->size) return 1;
        file->position = position;
        return 0;
    }
    static heif_reader_grow_status waitForSize(int64_t size, void* self) {
        return size <= static_cast<FileSource*>(self)->size ? heif_reader_grow_status_size_reached
                                                            : heif_reader_grow_status_size_beyond_eof;
    }
    static const heif_reader* reader() {
        static const heif_reader r{1, positionOf, read, seek, waitForSize};
        return &r;
    }
};

/// The context and its primary image. The context reads `bytes` (or the file
/// of `source`) in place, so they must outlive it.
struct PrimaryImage {
    std::unique_ptr<FileSource> source;
    HeifContext context;
    HeifHandle handle;
};

/// `file` when set is read instead of `bytes`, which are then its first bytes.
Result<PrimaryImage> openPrimaryImage(std::span<const uint8_t> bytes, const std::string& name, const FileSource* file = nullptr) {
    PrimaryImage primary;
    primary.context.reset(heif_context_alloc());
    if (!primary.context) return Result<PrimaryImage>::failure(name + ": cannot start the HEIC decoder");
    heif_error error;
    if (file) {
        primary.source = std::make_unique<FileSource>(*file);
        error = heif_context_read_from_reader(primary.context.get(), FileSource::reader(), primary.source.get(), nullptr);
    } else {
        error = heif_context_read_from_memory_without_copy(primary.context.get(), bytes.data(), bytes.size(), nullptr);
    }
    if (error.code != heif_error_Ok) return Result<PrimaryImage>::failure(failure(name, error, bytes));
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(primary.context.get(), &handle);
    primary.handle.reset(handle);
    if (error.code != heif_error_Ok) return Result<PrimaryImage>::failure(failure(name, error, bytes));
    return primary;
}

/// The colour profile that numbers (primaries, transfer) describe, empty for
/// sRGB's own primaries or when they are unspecified. HDR transfers are read
/// with sRGB's curve: libheif has already cut them to 8 bits without tone mapping.
std::vector<uint8_t> nclxProfile(const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    // libheif may hand over the numbers and still report an error about them:
    // they are ours to free either way.
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> owner(nclx, heif_nclx_color_profile_free);
    if (error.code != heif_error_Ok || !nclx) return {};
    ToneCurve curve = ToneCurve::srgb;
    switch (nclx->transfer_characteristics) {
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_M: curve = ToneCurve::gamma22; break;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G: curve = ToneCurve::gamma28; break;
        case heif_transfer_characteristic_linear: curve = ToneCurve::linear; break;
        default: break;
    }
    const bool srgbPrimaries =
        nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 || nclx->color_primaries == heif_color_primaries_unspecified;
    if (srgbPrimaries && curve == ToneCurve::srgb) return {};
    if (nclx->color_primary_white_y <= 0 || nclx->color_primary_red_y <= 0 || nclx->color_primary_green_y <= 0 ||
        nclx->color_primary_blue_y <= 0)
        return {};
    return rgbProfile(
        {nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x, nclx->color_primary_green_y,
         nclx->color_primary_blue_x, nclx->color_primary_blue_y, nclx->color_primary_white_x, nclx->color_primary_white_y},
        curve);
}

/// The colour profile the file gives its primary image (an ICC profile, or
/// numbers), empty for sRGB or none.
std::vector<uint8_t> iccProfile(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_nclx) return nclxProfile(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
    if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
    return profile;
}

}  // namespace

Result<StoredSize> readHeifSize(std::span<const uint8_t> bytes, const std::string& name) {
    auto primary = openPrimaryImage(bytes, name);
    if (!primary.ok()) return Result<StoredSize>::failure(primary.error());
    const heif_image_handle* handle = primary->handle.get();
    return StoredSize{heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

namespace {

Result<std::vector<uint8_t>> exifOf(const heif_image_handle* handle, std::span<const uint8_t> bytes, const std::string& name) {
    using Block = Result<std::vector<uint8_t>>;
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return std::vector<uint8_t>{};
    std::vector<uint8_t> item(heif_image_handle_get_metadata_size(handle, id));
    const heif_error error = heif_image_handle_get_metadata(handle, id, item.data());
    if (error.code != heif_error_Ok) return Block::failure(failure(name, error, bytes));
    // The item starts with the distance from its 4-byte prefix to the TIFF header.
    if (item.size() < 4) return Block::failure(name + ": damaged EXIF in HEIC");
    const uint64_t skip = 4 + (uint64_t(item[0]) << 24 | uint64_t(item[1]) << 16 | uint64_t(item[2]) << 8 | item[3]);
    if (skip >= item.size()) return Block::failure(name + ": damaged EXIF in HEIC");
    return std::vector<uint8_t>(item.begin() + std::ptrdiff_t(skip), item.end());
}

Result<std::string> xmpOf(const heif_image_handle* handle, std::span<const uint8_t> bytes, const std::string& name) {
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
    if (count <= 0) return std::string();
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), count);
    for (heif_item_id id : ids) {
        const char* type = heif_image_handle_get_metadata_content_type(handle, id);
        if (!type || std::strcmp(type, "application/rdf+xml") != 0) continue;
        std::string packet(heif_image_handle_get_metadata_size(handle, id), '\0');
        const heif_error error = heif_image_handle_get_metadata(handle, id, packet.data());
        if (error.code != heif_error_Ok) return Result<std::string>::failure(failure(name, error, bytes));
        return packet;
    }
    return std::string();
}

}  // namespace

Result<std::vector<uint8_t>> readHeifExif(std::span<const uint8_t> bytes, const std::string& name) {
    auto primary = openPrimaryImage(bytes, name);
    if (!primary.ok()) return Result<std::vector<uint8_t>>::failure(primary.error());
    return exifOf(primary->handle.get(), bytes, name);
}

Result<std::string> readHeifXmp(std::span<const uint8_t> bytes, const std::string& name) {
    auto primary = openPrimaryImage(bytes, name);
    if (!primary.ok()) return Result<std::string>::failure(primary.error());
    return xmpOf(primary->handle.get(), bytes, name);
}

Result<HeifHeader> readHeifHeaderFromFile(int fd, std::span<const uint8_t> head, const std::string& name) {
    using Header = Result<HeifHeader>;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Header::failure(name + ": " + std::strerror(errno));
    const FileSource file{fd, int64_t(st.st_size), 0};
    auto primary = openPrimaryImage(head, name, &file);
    if (!primary.ok()) return Header::failure(primary.error());
    const heif_image_handle* handle = primary->handle.get();
    HeifHeader header;
    header.size = StoredSize{heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
    auto exif = exifOf(handle, head, name);
    if (exif.ok()) header.exif = std::move(exif).value();
    auto xmp = xmpOf(handle, head, name);
    if (xmp.ok()) header.xmp = std::move(xmp).value();
    return header;
}

Result<Bitmap> decodeHeif(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    auto primary = openPrimaryImage(bytes, name);
    if (!primary.ok()) return Result<Bitmap>::failure(primary.error());
    if (Status derived = checkHeifDerivations(bytes, name); !derived) return Result<Bitmap>::failure(derived.error());
    const heif_image_handle* handle = primary->handle.get();
    // The coded size (before rotation and cropping) is what the decoder
    // allocates; a file without the (mandatory) size property has only the other.
    const int codedWidth = heif_image_handle_get_ispe_width(handle);
    const int codedHeight = heif_image_handle_get_ispe_height(handle);
    if (codedWidth > 0 && codedHeight > 0)
        if (Status size = checkImageSize(name, codedWidth, codedHeight, maxPixels); !size)
            return Result<Bitmap>::failure(size.error());
    if (Status size = checkImageSize(name, heif_image_handle_get_width(handle), heif_image_handle_get_height(handle), maxPixels);
        !size)
        return Result<Bitmap>::failure(size.error());

    // A grid image takes its size from its own descriptor, not from the size
    // property checked above: 649 bytes claimed 26980 x 25966 pixels and made
    // libheif allocate gigabytes. libheif's own guard holds every image it
    // decodes to a side; a fifth above the square root of our pixel cap keeps
    // the panoramas of every camera (the widest near 16,000 pixels).
    heif_context_set_maximum_image_size_limit(primary->context.get(), int(std::min(32768.0, std::sqrt(double(maxPixels)) * 1.2)));
    HeifOptions options(heif_decoding_options_alloc());
    if (!options) return Result<Bitmap>::failure(name + ": cannot start the HEIC decoder");
    options->convert_hdr_to_8bit = 1;
    // An opaque picture comes as RGB: libheif's buffer is then a quarter
    // smaller, and alpha is filled in while copying.
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const size_t channels = hasAlpha ? 4 : 3;
    heif_image* decodedImage = nullptr;
    const heif_error error =
        heif_decode_image(handle, &decodedImage, heif_colorspace_RGB,
                          hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    HeifImage decoded(decodedImage);
    if (error.code != heif_error_Ok) return Result<Bitmap>::failure(failure(name, error, bytes));

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || size_t(stride) < size_t(width) * channels)
        return Result<Bitmap>::failure(name + ": HEIC decoder returned no usable pixels");

    Bitmap bitmap(width, height);
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        const uint8_t* source = plane + size_t(y) * size_t(stride);
        if (hasAlpha) {
            std::memcpy(row, source, size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x, row += 4, source += 3)
            row[0] = source[0], row[1] = source[1], row[2] = source[2], row[3] = 255;
    }
    if (!premultiplied) convertToSrgb(bitmap, iccProfile(handle));
    if (hasAlpha && !premultiplied)
        for (int y = 0; y < height; ++y) premultiplyRow(bitmap.row(y), width);
    return bitmap;
}

}  // namespace brimlux::imaging::codec
