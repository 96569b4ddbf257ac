// SPDX-License-Identifier: MIT
#include "JpegCodec.h"

#include "ImageFile.h"

namespace brimlux::imaging::codec {

Result<StoredSize> readJpegSize(std::span<const uint8_t>, const std::string& name) {
    return Result<StoredSize>::failure(name + ": JPEG support is not built yet");
}

Result<Bitmap> decodeJpeg(std::span<const uint8_t>, const std::string& name, uint64_t, int) {
    return Result<Bitmap>::failure(name + ": JPEG support is not built yet");
}

}  // namespace brimlux::imaging::codec

namespace brimlux::imaging {

Result<std::vector<uint8_t>> encodeJpeg(const Bitmap&, const JpegEncodeOptions&) {
    return Result<std::vector<uint8_t>>::failure("JPEG support is not built yet");
}

}  // namespace brimlux::imaging
