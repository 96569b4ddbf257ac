// SPDX-License-Identifier: MIT
// A photo turned upright and written again with its metadata, as an export
// does: the decoders, the orientation and the EXIF writer on one input.
#include "fuzz/FuzzInput.h"
#include "platform/imaging/Orientation.h"
#include "platform/imaging/codec/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    imaging::DecodeOptions options;
    options.maxPixels = fuzz::kMaxPixels / 4;
    auto decoded = imaging::decodeImageData(fuzz::bytesOf(data, size), "fuzz", options);
    if (!decoded || !decoded->bitmap) return 0;
    // The last byte picks an orientation besides the file's own, so each is met.
    const imaging::Orientation turn = imaging::orientationFromExif(size ? 1 + data[size - 1] % 8 : 1);
    const imaging::Bitmap upright = imaging::applyOrientation(*decoded->bitmap, decoded->metadata.orientation);
    const imaging::Bitmap turned = imaging::applyOrientation(upright, turn);
    imaging::JpegEncodeOptions encode;
    encode.metadata = &decoded->metadata;
    encode.orientation = turn;
    auto jpeg = imaging::encodeJpeg(turned, encode);
    if (jpeg) (void)imaging::readImageInfoData({jpeg->data(), jpeg->size()}, "again");
    (void)imaging::encodePng(upright);
    return 0;
}
