// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/WebpCodec.h"

#include <cstring>
#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

// Reads the size of a WebP held in memory and decodes it to a premultiplied bitmap, converting to
// sRGB when its ICC profile calls for that. Both entry points start from the bitstream features.
// decodeWebp then checks the size limits before it allocates pixels, extracts the profile, and
// takes one of two paths: an animation yields its first composed frame, while a still image is
// decoded straight into the bitmap's memory. The profile decides the alpha form requested from
// libwebp, since colours are converted straight and premultiplied afterwards.
struct DemuxRelease {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimationRelease {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

std::string why(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "damaged data";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "suspended";
        case VP8_STATUS_USER_ABORT: return "aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "truncated";
        default: return "unknown error";
    }
}

// Truncation gets its own wording, and other statuses carry their reason in brackets, as in
// "a.webp: damaged WebP (unsupported feature)".
std::string failure(const std::string& name, VP8StatusCode status) {
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return name + ": truncated WebP";
    return name + ": damaged WebP (" + why(status) + ")";
}

// Parses only the headers, so success here does not mean that the pixels can be decoded.
Result<WebPBitstreamFeatures> readFeatures(std::span<const uint8_t> bytes, const std::string& name) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) return Result<WebPBitstreamFeatures>::failure(failure(name, status));
    return features;
}

/// The ICC profile of an extended WebP, empty when it has none.
std::vector<uint8_t> iccProfile(std::span<const uint8_t> bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPDemuxer, DemuxRelease> demux(WebPDemux(&data));
    // A file the demuxer cannot parse counts as having no profile; it is left to the decoding step
    // to report damage.
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return {};
    WebPChunkIterator chunk;
    // Chunk numbers start at 1 in libwebp, where 0 would ask for the last one.
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return {};
    // Copied because the chunk's bytes are only borrowed, while the profile is used after the
    // iterator and demuxer are gone.
    std::vector<uint8_t> profile(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

// A lossy frame codes every 16 x 16 macroblock's modes in the first
// partition; even a flat one costs a fraction of a bit there. A byte for
// 1024 of them is far below any real picture, and keeps a few hundred bytes
// from claiming a frame of gigabytes.
constexpr uint64_t macroblocksPerByte = 1024;

// Returns the first frame as composed on the full canvas, even when the frame itself covers only a
// part of it. The alpha is straight if colourManaged is set, and the caller must then convert and
// premultiply.
Result<Bitmap> firstFrame(std::span<const uint8_t> bytes, const std::string& name, bool colourManaged) {
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return Result<Bitmap>::failure(name + ": cannot start the WebP decoder");
    options.color_mode = colourManaged ? MODE_RGBA : MODE_rgbA;
    options.use_threads = 1;
    std::unique_ptr<WebPAnimDecoder, AnimationRelease> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) return Result<Bitmap>::failure(name + ": damaged WebP animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count == 0)
        return Result<Bitmap>::failure(name + ": damaged WebP animation (no frames)");
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return Result<Bitmap>::failure(name + ": damaged WebP animation (its first frame cannot be decoded)");
    Bitmap bitmap(int(info.canvas_width), int(info.canvas_height));
    // The canvas belongs to the decoder and dies with it, so it has to be copied before returning.
    // One memcpy suffices only while the bitmap's rows are packed at width x 4 bytes, as the
    // canvas's are.
    std::memcpy(bitmap.data(), canvas, bitmap.byteSize());
    return bitmap;
}

}  // namespace

Result<StoredSize> readWebpSize(std::span<const uint8_t> bytes, const std::string& name) {
    auto features = readFeatures(bytes, name);
    if (!features.ok()) return Result<StoredSize>::failure(features.error());
    return StoredSize{features->width, features->height};
}

Result<Bitmap> decodeWebp(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    auto features = readFeatures(bytes, name);
    if (!features.ok()) return Result<Bitmap>::failure(features.error());
    const int width = features->width, height = features->height;
    // The limit applies to the stored size, not the reduced one, so a large scaleDenominator does
    // not let a bigger picture through.
    if (Status size = checkImageSize(name, width, height, maxPixels); !size) return Result<Bitmap>::failure(size.error());
    // Sides round up to whole macroblocks: 16383 x 16383 gives 1024 x 1024 = 1048576, which needs
    // at least 1024 bytes of input; 1023 bytes cover only 1047552 and are refused. Format 1 is
    // lossy. Lossless data is exempt because flat areas can shrink far below this ratio.
    const uint64_t macroblocks = (uint64_t(width) + 15) / 16 * ((uint64_t(height) + 15) / 16);
    if (features->format == 1 && !features->has_animation && macroblocks > uint64_t(bytes.size()) * macroblocksPerByte)
        return Result<Bitmap>::failure(name + ": truncated WebP (" + std::to_string(bytes.size()) + " bytes cannot hold " +
                                       std::to_string(width) + " x " + std::to_string(height) + " pixels)");

    const std::vector<uint8_t> profile = iccProfile(bytes);
    const bool colourManaged = !leavesColoursAsStored(profile);
    if (features->has_animation) {
        auto decoded = firstFrame(bytes, name, colourManaged);
        if (!decoded.ok()) return decoded;
        Bitmap frame = std::move(decoded).value();
        if (colourManaged) {
            convertToSrgb(frame, profile);
            for (int y = 0; y < frame.height(); ++y) premultiplyRow(frame.row(y), frame.width());
        }
        // The animation decoder has no scaling option, so the canvas is held at full size and
        // reduced only here, after conversion and premultiplying.
        return scaleDenominator > 1 ? boxReduce(frame, scaleDenominator) : std::move(frame);
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Result<Bitmap>::failure(name + ": cannot start the WebP decoder");
    const int n = scaleDenominator;
    // Rounds up so that a partial block at the edge keeps a pixel: 1001 wide at n = 4 gives 251. n
    // divides here and must be at least 1.
    Bitmap bitmap((width + n - 1) / n, (height + n - 1) / n);
    // Filtering runs on a second thread beside the decoding of the next rows.
    config.options.use_threads = 1;
    if (n > 1) {
        config.options.use_scaling = 1;
        // Taken from the bitmap so that libwebp's output fits the memory handed to it below
        // exactly.
        config.options.scaled_width = bitmap.width();
        config.options.scaled_height = bitmap.height();
    }
    // Straight colour for the profile's conversion, premultiplied otherwise:
    // libwebp then writes what the bitmap holds directly.
    config.output.colorspace = colourManaged ? MODE_RGBA : MODE_rgbA;
    // libwebp writes into the bitmap's own memory and does not own it, so the WebPFreeDecBuffer
    // call below leaves the pixels in place.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap.data();
    config.output.u.RGBA.stride = int(bitmap.stride());
    config.output.u.RGBA.size = bitmap.byteSize();
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Comes before the status check so that a failed decode is cleaned up as well.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return Result<Bitmap>::failure(failure(name, status));
    if (colourManaged) {
        convertToSrgb(bitmap, profile);
        // Must follow the conversion, because the profile applies to straight colours; without a
        // conversion libwebp has already premultiplied, and doing it again would darken
        // translucent pixels.
        for (int y = 0; y < bitmap.height(); ++y) premultiplyRow(bitmap.row(y), bitmap.width());
    }
    return bitmap;
}

}  // namespace brimlux::imaging::codec
