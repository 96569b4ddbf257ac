// SPDX-License-Identifier: MIT
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/JxlCodec.h"

// Passes the same bytes to the JPEG XL size reader, metadata reader and pixel decoder, none of
// which depends on another's result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    const auto bytes = fuzz::bytesOf(data, size);
    (void)imaging::codec::readJxlSize(bytes, "fuzz.jxl");
    (void)imaging::codec::readJxlMetadata(bytes, "fuzz.jxl");
    (void)imaging::codec::decodeJxl(bytes, "fuzz.jxl", fuzz::kMaxPixels);
    return 0;
}
