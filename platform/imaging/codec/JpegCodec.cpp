// SPDX-License-Identifier: MIT
#include "platform/imaging/codec/JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/imaging/codec/ColourProfile.h"
#include "platform/imaging/codec/DataBudget.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging::codec {
namespace {

/// JPEG frame headers hold 16-bit sizes; anything beyond is a damaged header.
constexpr int maxJpegSide = 65535;

class TurboJpeg {
public:
    explicit TurboJpeg(tjhandle handle) : handle_(handle) {}
    ~TurboJpeg() {
        if (handle_) tjDestroy(handle_);
    }
    TurboJpeg(const TurboJpeg&) = delete;
    TurboJpeg& operator=(const TurboJpeg&) = delete;
    tjhandle get() const { return handle_; }
    std::string error() const { return tjGetErrorStr2(handle_); }

private:
    tjhandle handle_;
};

struct JpegHeader {
    int width = 0;
    int height = 0;
    int colourSpace = TJCS_YCbCr;
};

Result<JpegHeader> readHeader(const TurboJpeg& decoder, std::span<const uint8_t> bytes, const std::string& name) {
    if (!decoder.get()) return Result<JpegHeader>::failure(name + ": cannot start the JPEG decoder");
    JpegHeader header;
    int subsampling = 0;
    if (tjDecompressHeader3(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &header.width, &header.height,
                            &subsampling, &header.colourSpace) != 0)
        return Result<JpegHeader>::failure(name + ": unreadable JPEG header (" + decoder.error() + ")");
    // libjpeg meets the end of data before a frame header as a mere warning
    // and reports no size.
    if (header.width == 0 && header.height == 0) return Result<JpegHeader>::failure(name + ": truncated JPEG header");
    if (header.width <= 0 || header.height <= 0 || header.width > maxJpegSide || header.height > maxJpegSide)
        return Result<JpegHeader>::failure(name + ": invalid size: " + std::to_string(header.width) + " x " +
                                           std::to_string(header.height) + " pixels");
    return header;
}

/// Photoshop, which writes nearly every CMYK JPEG there is, stores the inks
/// inverted (255 = no ink), and libjpeg hands them over unchanged. This is the
/// naive conversion without a colour profile: enough to show the picture.
void invertedCmykToRgba(const uint8_t* cmyk, uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, cmyk += 4, rgba += 4) {
        const unsigned k = cmyk[3];
        for (int c = 0; c < 3; ++c) rgba[c] = uint8_t((cmyk[c] * k + 127) / 255);
        rgba[3] = 255;
    }
}

std::string decodeFailure(const TurboJpeg& decoder, const std::string& name) {
    // Any warning counts as failure: libjpeg "recovers" from missing or
    // corrupt data by painting grey or smeared blocks, which a user would
    // otherwise take for the photo itself.
    const std::string why = decoder.error();
    if (why.find("Premature end") != std::string::npos) return name + ": truncated JPEG";
    return name + ": damaged JPEG (" + why + ")";
}

}  // namespace

Result<StoredSize> readJpegSize(std::span<const uint8_t> bytes, const std::string& name) {
    TurboJpeg decoder(tjInitDecompress());
    auto header = readHeader(decoder, bytes, name);
    if (!header.ok()) return Result<StoredSize>::failure(header.error());
    return StoredSize{header->width, header->height};
}

Result<Bitmap> decodeJpeg(std::span<const uint8_t> bytes, const std::string& name, uint64_t maxPixels, int scaleDenominator) {
    TurboJpeg decoder(tjInitDecompress());
    auto header = readHeader(decoder, bytes, name);
    if (!header.ok()) return Result<Bitmap>::failure(header.error());
    if (Status size = checkImageSize(name, header->width, header->height, maxPixels); !size)
        return Result<Bitmap>::failure(size.error());
    if (Status data = checkJpegData(bytes, name, header->width, header->height); !data)
        return Result<Bitmap>::failure(data.error());

    const tjscalingfactor scale{1, scaleDenominator};
    Bitmap bitmap(TJSCALED(header->width, scale), TJSCALED(header->height, scale));
    const bool cmyk = header->colourSpace == TJCS_CMYK || header->colourSpace == TJCS_YCCK;
    // Pixel memory is committed only where it is written: stopping at the
    // first warning (data missing or damaged, an error to us anyway) instead
    // of painting the rest grey keeps a cut-off file from costing the whole
    // frame. The inks get the same untouched memory, not a zeroed vector.
    Bitmap inks(cmyk ? bitmap.width() : 0, cmyk ? bitmap.height() : 0);
    uint8_t* target = cmyk ? inks.data() : bitmap.data();
    if (tjDecompress2(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), target, bitmap.width(), 0,
                      bitmap.height(), cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_STOPONWARNING) != 0)
        return Result<Bitmap>::failure(decodeFailure(decoder, name));
    if (cmyk)
        invertedCmykToRgba(inks.data(), bitmap.data(), size_t(bitmap.width()) * size_t(bitmap.height()));
    else
        convertToSrgb(bitmap, jpegIccProfile(bytes));
    return bitmap;
}

}  // namespace brimlux::imaging::codec

namespace brimlux::imaging {

Result<std::vector<uint8_t>> encodeJpeg(const Bitmap& bitmap, const JpegEncodeOptions& options) {
    using Bytes = Result<std::vector<uint8_t>>;
    if (bitmap.empty()) return Bytes::failure("cannot encode an empty bitmap as JPEG");
    if (bitmap.width() > codec::maxJpegSide || bitmap.height() > codec::maxJpegSide)
        return Bytes::failure("cannot encode " + std::to_string(bitmap.width()) + " x " + std::to_string(bitmap.height()) +
                              " pixels as JPEG (at most 65535 per side)");
    codec::TurboJpeg encoder(tjInitCompress());
    if (!encoder.get()) return Bytes::failure("cannot start the JPEG encoder");

    // JPEG has no alpha: a transparent picture is laid on white, as a photo
    // on paper. Photos are opaque and unaffected.
    std::optional<Bitmap> onWhite;
    if (!bitmap.isOpaque()) {
        onWhite.emplace(bitmap.width(), bitmap.height());
        for (int y = 0; y < bitmap.height(); ++y) codec::overWhiteRow(bitmap.row(y), onWhite->row(y), bitmap.width());
    }
    const Bitmap& pixels = onWhite ? *onWhite : bitmap;
    unsigned char* compressed = nullptr;
    unsigned long compressedSize = 0;
    const int quality = std::clamp(options.quality, 1, 100);
    const int rc = tjCompress2(encoder.get(), pixels.data(), pixels.width(), 0, pixels.height(), TJPF_RGBA, &compressed,
                               &compressedSize, TJSAMP_420, quality, 0);
    std::vector<uint8_t> out;
    if (rc == 0) out.assign(compressed, compressed + compressedSize);
    tjFree(compressed);
    if (rc != 0) return Bytes::failure("JPEG encoder: " + encoder.error());

    return codec::withExif(std::move(out), options, bitmap.width(), bitmap.height());
}

Result<std::vector<uint8_t>> codec::withExif(std::vector<uint8_t> jpeg, const JpegEncodeOptions& options, int width, int height) {
    // Decoded photos are converted to sRGB, so every export is sRGB. The tag
    // goes in last: writing EXIF drops other segments.
    // Without camera metadata an orientation other than up still needs its tag.
    if (!options.metadata && options.orientation == Orientation::up) return taggedAsSrgb(std::move(jpeg));
    static const PhotoMetadata none;
    auto withMetadata =
        codec::embedMetadata(jpeg, options.metadata ? *options.metadata : none, options.orientation, width, height);
    if (!withMetadata.ok()) return withMetadata;
    return taggedAsSrgb(std::move(withMetadata).value());
}

}  // namespace brimlux::imaging
