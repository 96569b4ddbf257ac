// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/JxlCodec.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/parallel_runner.h>
#include <memory>
#include <mutex>
#include <tbb/task_arena.h>
#include <vector>

#include "platform/dispatch/Parallel.h"
#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

struct DecoderRelease {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderRelease>;

// Metadata boxes may be Brotli-compressed; what they inflate to is held to
// this, far above any camera's EXIF or any tool's XMP.
constexpr size_t maxBoxBytes = 16u << 20;

/// libjxl's groups run on the threads every other render and decode share:
/// a runner of its own would start a thread a core for each photo, several
/// photos at once while a grid fills. libjxl keeps scratch memory per thread
/// number, so each running group holds a number no other holds meanwhile.
JxlParallelRetCode runOnSharedThreads(void*, void* opaque, JxlParallelRunInit init, JxlParallelRunFunction run, uint32_t start,
                                      uint32_t end) {
    // One more than the pool's threads: the caller may be a thread outside it.
    const size_t threads = size_t(tbb::this_task_arena::max_concurrency()) + 1;
    if (const JxlParallelRetCode failed = init(opaque, threads); failed != 0) return failed;
    std::mutex lock;  // guards free below
    std::condition_variable released;
    std::vector<size_t> free(threads);
    for (size_t i = 0; i < threads; ++i) free[i] = i;
    dispatch::parallelFor(int(end - start), [&](int index) {
        size_t thread;
        {
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return !free.empty(); });
            thread = free.back();
            free.pop_back();
        }
        run(opaque, start + uint32_t(index), thread);
        {
            std::lock_guard guard(lock);
            free.push_back(thread);
        }
        released.notify_one();
    });
    return 0;
}

/// A decoder over all of `bytes` for `events`, orientation kept as stored.
Result<Decoder> startDecoder(std::span<const uint8_t> bytes, const std::string& name, int events) {
    Decoder decoder(JxlDecoderCreate(nullptr));
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        return Result<Decoder>::failure(name + ": cannot start the JPEG XL decoder");
    JxlDecoderCloseInput(decoder.get());
    return decoder;
}

std::string failure(const std::string& name, JxlDecoderStatus status) {
    if (status == JXL_DEC_NEED_MORE_INPUT) return name + ": truncated JPEG XL";
    return name + ": damaged JPEG XL";
}

Result<JxlBasicInfo> basicInfo(JxlDecoder* decoder, const std::string& name) {
    JxlBasicInfo info;
    if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS)
        return Result<JxlBasicInfo>::failure(name + ": damaged JPEG XL header");
    return info;
}

/// The profile of the decoded pixels, empty for sRGB or when the decoder
/// gives none. The ICC profile libjxl writes for sRGB is not quite
/// LittleCMS's own, so sRGB told by numbers is taken as it is.
std::vector<uint8_t> dataProfile(const JxlDecoder* decoder) {
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS &&
        encoding.white_point == JXL_WHITE_POINT_D65 && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
        (encoding.color_space == JXL_COLOR_SPACE_GRAY ||
         (encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB)))
        return {};
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0)
        return {};
    std::vector<uint8_t> profile(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(), size) != JXL_DEC_SUCCESS)
        return {};
    return profile;
}

}  // namespace

Result<StoredSize> readJxlSize(std::span<const uint8_t> bytes, const std::string& name) {
    auto decoder = startDecoder(bytes, name, JXL_DEC_BASIC_INFO);
    if (!decoder.ok()) return Result<StoredSize>::failure(decoder.error());
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder->get());
    if (status != JXL_DEC_BASIC_INFO) return Result<StoredSize>::failure(failure(name, status));
    auto info = basicInfo(decoder->get(), name);
    if (!info.ok()) return Result<StoredSize>::failure(info.error());
    if (info->xsize > 0x7fffffff || info->ysize > 0x7fffffff)
        return Result<StoredSize>::failure(name + ": invalid size in JPEG XL header");
    return StoredSize{int(info->xsize), int(info->ysize)};
}

Result<JxlMetadata> readJxlMetadata(std::span<const uint8_t> bytes, const std::string& name) {
    using Metadata = Result<JxlMetadata>;
    auto decoder = startDecoder(bytes, name, JXL_DEC_BASIC_INFO | JXL_DEC_BOX);
    if (!decoder.ok()) return Metadata::failure(decoder.error());
    JxlDecoder* d = decoder->get();
    JxlDecoderSetDecompressBoxes(d, JXL_TRUE);
    JxlMetadata metadata;
    std::vector<uint8_t> box;
    std::string type;  // of the box being read into `box`
    bool seenInfo = false;
    // The box being read is complete when the next one starts or the file ends.
    const auto finishBox = [&] {
        if (type.empty()) return;
        box.resize(box.size() - JxlDecoderReleaseBoxBuffer(d));
        if (type == "Exif" && box.size() > 4) {
            // It starts with the distance from its 4-byte prefix to the TIFF header.
            const uint64_t skip = 4 + (uint64_t(box[0]) << 24 | uint64_t(box[1]) << 16 | uint64_t(box[2]) << 8 | box[3]);
            if (skip < box.size()) metadata.exif.assign(box.begin() + std::ptrdiff_t(skip), box.end());
        } else if (type == "xml ") {
            metadata.xmp.assign(box.begin(), box.end());
        }
        type.clear();
    };
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(d);
        if (status == JXL_DEC_BASIC_INFO) {
            auto info = basicInfo(d, name);
            if (!info.ok()) return Metadata::failure(info.error());
            metadata.orientation = orientationFromExif(int(info->orientation));
            seenInfo = true;
        } else if (status == JXL_DEC_BOX) {
            finishBox();
            JxlBoxType boxType;
            if (JxlDecoderGetBoxType(d, boxType, JXL_TRUE) != JXL_DEC_SUCCESS)
                return Metadata::failure(name + ": damaged JPEG XL box");
            const std::string found(boxType, 4);
            if (found == "Exif" || found == "xml ") {
                type = found;
                box.assign(4096, 0);
                JxlDecoderSetBoxBuffer(d, box.data(), box.size());
            }
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            const size_t unused = JxlDecoderReleaseBoxBuffer(d);
            const size_t filled = box.size() - unused;
            if (box.size() * 2 > maxBoxBytes)
                return Metadata::failure(name + ": refused: a JPEG XL metadata box of more than 16 MB");
            box.resize(box.size() * 2);
            JxlDecoderSetBoxBuffer(d, box.data() + filled, box.size() - filled);
        } else if (status == JXL_DEC_SUCCESS) {
            finishBox();
            return metadata;
        } else if (status == JXL_DEC_NEED_MORE_INPUT && seenInfo) {
            // Boxes after the codestream may be cut off; what came is kept.
            finishBox();
            return metadata;
        } else {
            return Metadata::failure(failure(name, status));
        }
    }
}

Result<Bitmap> decodeJxl(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels) {
    auto started = startDecoder(bytes, name, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
    if (!started.ok()) return Result<Bitmap>::failure(started.error());
    JxlDecoder* d = started->get();
    if (JxlDecoderSetParallelRunner(d, runOnSharedThreads, nullptr) != JXL_DEC_SUCCESS)
        return Result<Bitmap>::failure(name + ": cannot start the JPEG XL decoder");
    JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Bitmap bitmap;
    std::vector<uint8_t> profile;
    bool hasAlpha = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(d);
        switch (status) {
            case JXL_DEC_BASIC_INFO: {
                auto info = basicInfo(d, name);
                if (!info.ok()) return Result<Bitmap>::failure(info.error());
                if (Status size = checkImageSize(name, int64_t(info->xsize), int64_t(info->ysize), maxPixels); !size)
                    return Result<Bitmap>::failure(size.error());
                hasAlpha = info->alpha_bits > 0;
                bitmap = Bitmap(int(info->xsize), int(info->ysize));
                break;
            }
            case JXL_DEC_COLOR_ENCODING: profile = dataProfile(d); break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                size_t needed = 0;
                if (bitmap.empty() || JxlDecoderImageOutBufferSize(d, &format, &needed) != JXL_DEC_SUCCESS ||
                    needed != bitmap.byteSize() ||
                    JxlDecoderSetImageOutBuffer(d, &format, bitmap.data(), bitmap.byteSize()) != JXL_DEC_SUCCESS)
                    return Result<Bitmap>::failure(name + ": damaged JPEG XL (unexpected picture layout)");
                break;
            }
            case JXL_DEC_FULL_IMAGE: {
                // The first frame is the photo; an animation's others are not read.
                convertToSrgb(bitmap, profile);
                if (hasAlpha)
                    for (int y = 0; y < bitmap.height(); ++y) premultiplyRow(bitmap.row(y), bitmap.width());
                return bitmap;
            }
            default: return Result<Bitmap>::failure(failure(name, status));
        }
    }
}

}  // namespace brimlux::imaging::codec
