// SPDX-License-Identifier: MIT
#include <algorithm>
#include <vector>
#include <webp/encode.h>

#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/ImageFile.h"
#include "platform/imaging/codec/PixelRows.h"

namespace brimlux::imaging {

// Encodes a bitmap as a lossy WebP in memory and, on request, adds metadata to the finished bytes.
// The pixels pass from the bitmap, through an unpremultiplied copy unless it is opaque, into
// libwebp's picture, and from there into a growing memory writer. A step that fails returns a
// failure with a message. Picture and writer belong to one local owner, so each return after its
// creation frees both.
Result<std::vector<uint8_t>> encodeWebp(const Bitmap& bitmap, const WebpEncodeOptions& options) {
    using Bytes = Result<std::vector<uint8_t>>;
    if (bitmap.empty()) return Bytes::failure("cannot encode an empty bitmap as WebP");
    if (bitmap.width() > WEBP_MAX_DIMENSION || bitmap.height() > WEBP_MAX_DIMENSION)
        return Bytes::failure("cannot encode " + std::to_string(bitmap.width()) + " x " + std::to_string(bitmap.height()) +
                              " pixels as WebP (at most " + std::to_string(WEBP_MAX_DIMENSION) + " per side)");
    WebPConfig config;
    // Quality is brought into 1 to 100 first, so 0 becomes 1 and 250 becomes 100.
    if (!WebPConfigPreset(&config, WEBP_PRESET_PHOTO, float(std::clamp(options.quality, 1, 100))) || !WebPValidateConfig(&config))
        return Bytes::failure("cannot start the WebP encoder");
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Bytes::failure("cannot start the WebP encoder");
    picture.width = bitmap.width();
    picture.height = bitmap.height();
    // With use_argb at 0 the import below converts to YUV planes, the form lossy coding uses, so
    // this must be set before the import.
    picture.use_argb = 0;
    struct Owner {
        WebPPicture& p;
        WebPMemoryWriter writer;
        ~Owner() {
            WebPPictureFree(&p);
            WebPMemoryWriterClear(&writer);
        }
    } owner{picture, {}};
    WebPMemoryWriterInit(&owner.writer);

    // libwebp takes straight colour; a row at a time keeps the copy small.
    const bool opaque = bitmap.isOpaque();
    std::vector<uint8_t> straight(opaque ? 0 : bitmap.byteSize());
    if (!opaque)
        for (int y = 0; y < bitmap.height(); ++y)
            codec::unpremultiplyRow(bitmap.row(y), straight.data() + size_t(y) * bitmap.stride(), bitmap.width());
    // RGBX ignores the fourth byte, so an opaque picture gets no alpha plane.
    const int imported = opaque ? WebPPictureImportRGBX(&picture, bitmap.data(), int(bitmap.stride()))
                                : WebPPictureImportRGBA(&picture, straight.data(), int(bitmap.stride()));
    if (!imported) return Bytes::failure("WebP encoder: out of memory");
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &owner.writer;
    if (!WebPEncode(&config, &picture)) return Bytes::failure("WebP encoder: error " + std::to_string(int(picture.error_code)));
    // The bytes are copied out because the owner frees the writer's buffer on return.
    std::vector<uint8_t> out(owner.writer.mem, owner.writer.mem + owner.writer.size);
    if (!options.metadata) return out;
    return codec::embedMetadata(out, *options.metadata, Orientation::up, bitmap.width(), bitmap.height());
}

}  // namespace brimlux::imaging
