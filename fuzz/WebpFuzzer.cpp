// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/ExifMetadata.h"
#include "platform/imaging/codec/WebpCodec.h"

// Gives one input to the WebP size reader, the decoder at settings 1 and 4, and the metadata
// reader; no result is checked, so a failed decode does not cut the run short.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readWebpSize(bytes, "fuzz.webp");
    (void)imaging::codec::decodeWebp(bytes, "fuzz.webp", fuzz::kMaxPixels, 1);
    (void)imaging::codec::decodeWebp(bytes, "fuzz.webp", fuzz::kMaxPixels, 4);
    (void)imaging::codec::readPhotoMetadata(bytes, "fuzz.webp");
    return 0;
}
