// SPDX-License-Identifier: MIT
// What a library scan reads of every file: its format, size and metadata
// from the first bytes.
#include "fuzz/FuzzInput.h"
#include "platform/imaging/codec/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brimlux;
    (void)imaging::readImageInfoData(fuzz::bytesOf(data, size), "fuzz");
    return 0;
}
