// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/HeifCodec.h"

// Feeds one input to the HEIF size reader, Exif reader and decoder in turn; results are dropped,
// so a rejected input still reaches the next call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readHeifSize(bytes, "fuzz.heic");
    (void)imaging::codec::readHeifExif(bytes, "fuzz.heic");
    (void)imaging::codec::decodeHeif(bytes, "fuzz.heic", fuzz::kMaxPixels);
    return 0;
}
