// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/RawCodec.h"

// Tries one input as a raw photo through the header reader, the preview decoder and the raw
// decoder, the last with two settings, 1 and 4, so both are exercised on the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readRawHeader(bytes, "fuzz.dng", fuzz::kMaxPixels);
    (void)imaging::codec::decodeRawPreview(bytes, "fuzz.dng", fuzz::kMaxPixels, 1);
    (void)imaging::codec::decodeRaw(bytes, "fuzz.dng", fuzz::kMaxPixels, 1);
    (void)imaging::codec::decodeRaw(bytes, "fuzz.dng", fuzz::kMaxPixels, 4);
    return 0;
}
