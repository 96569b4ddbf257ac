// SPDX-License-Identifier: MIT
#include <algorithm>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/ExifMetadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    // The same bytes as a whole file (JPEG or PNG carrying EXIF) and as a bare
    // EXIF block (as HEIC carries it).
    auto metadata = imaging::codec::readPhotoMetadata(bytes, "fuzz.jpg");
    (void)imaging::codec::photoMetadataFromExif(bytes, "fuzz.exif");
    // What was read is written back into exports: it must survive the trip.
    if (metadata.ok() && !metadata->exif.empty()) {
        static const std::vector<uint8_t> jpeg = [] {
            imaging::Bitmap pixel(1, 1);
            std::fill(pixel.data(), pixel.data() + 4, uint8_t(255));
            return imaging::encodeJpeg(pixel).value();
        }();
        (void)imaging::codec::embedMetadata(jpeg, metadata.value(), metadata->orientation, 1, 1);
    }
    return 0;
}
