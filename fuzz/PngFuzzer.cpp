// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/PngCodec.h"

// Runs the PNG size reader and then the pixel-limited decoder on the same bytes, whatever the size
// reader returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readPngSize(bytes, "fuzz.png");
    (void)imaging::codec::decodePng(bytes, "fuzz.png", fuzz::kMaxPixels);
    return 0;
}
