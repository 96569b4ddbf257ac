// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readJpegSize(bytes, "fuzz.jpg");
    // The last byte picks the DCT scale, so the scaled decoders are reached too.
    const int scale = size ? 1 << (data[size - 1] % 4) : 1;
    (void)imaging::codec::decodeJpeg(bytes, "fuzz.jpg", fuzz::kMaxPixels, scale);
    return 0;
}
